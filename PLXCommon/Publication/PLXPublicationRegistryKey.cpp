#include "PLXCommon/Publication/PLXPublicationRegistryKey.h"

#include <cstdio>
#include <cstring>

#include "PLXCommon/Publication/PLXPublication.h"

RKString PLXPublicationRegistryKey::FromGuid(const uint8_t g[16])
{
    // The first three fields are stored little-endian and written most
    // significant byte first; the rest byte by byte, in lower-case hex.
    static const char kPrefix[] = "Software\\Brenvale\\Quelo Publication Data\\";
    static const uint8_t kOrder[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    static const char kDigits[] = "0123456789abcdef";
    char text[sizeof kPrefix + 36];
    std::memcpy(text, kPrefix, sizeof kPrefix - 1);
    char* out = text + sizeof kPrefix - 1;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            *out++ = '-';
        const uint8_t byte = g[kOrder[i]];
        *out++ = kDigits[byte >> 4];
        *out++ = kDigits[byte & 15];
    }
    return RKString(text, int32_t(out - text));
}

RKString PLXPublicationRegistryKey::Of(const PLXPublication& publication)
{
    uint8_t guid[16];
    publication.GetGuid(guid);
    return FromGuid(guid);
}
