#include "PLXCommon/Publication/PLXPublicationRegistryKey.h"

#include <cstdio>

#include "PLXCommon/Publication/PLXPublication.h"

RKString PLXPublicationRegistryKey::FromGuid(const uint8_t g[16])
{
    // The first three fields are stored little-endian.
    const unsigned data1 = unsigned(g[0]) | unsigned(g[1]) << 8 | unsigned(g[2]) << 16 | unsigned(g[3]) << 24;
    const unsigned data2 = unsigned(g[4]) | unsigned(g[5]) << 8;
    const unsigned data3 = unsigned(g[6]) | unsigned(g[7]) << 8;
    char text[128];
    std::snprintf(text, sizeof text,
                  "Software\\Brenvale\\Quelo Publication Data\\%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", data1,
                  data2, data3, g[8], g[9], g[10], g[11], g[12], g[13], g[14], g[15]);
    return RKString(text);
}

RKString PLXPublicationRegistryKey::Of(const PLXPublication& publication)
{
    uint8_t guid[16];
    publication.GetGuid(guid);
    return FromGuid(guid);
}
