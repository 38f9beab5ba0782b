#include "platform/RKSysGuid.h"

#include <sys/random.h>

#include <cerrno>
#include <cstddef>

bool RKSysCreateGuid(RKSysGUID& guid)
{
    uint8_t bytes[16];
    size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            guid = RKSysGUID{};
            return false;
        }
        got += size_t(n);
    }
    guid.Data1 = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
    guid.Data2 = uint16_t(bytes[4] << 8 | bytes[5]);
    // Version 4 in the top nibble of the third group; the RFC 4122 variant
    // in the top two bits of the fourth.
    guid.Data3 = uint16_t(((bytes[6] & 0x0F) | 0x40) << 8 | bytes[7]);
    guid.Data4[0] = uint8_t((bytes[8] & 0x3F) | 0x80);
    for (int i = 1; i < 8; ++i)
        guid.Data4[i] = bytes[8 + i];
    return true;
}
