#include "rklib2/RKUtil2/RKStringHash.h"

uint32_t RKStringHash(const char* text)
{
    uint32_t h = 0;
    if (text)
        for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
            h = 2 * h + *p;
    return h;
}

uint32_t RKStringHash(const void* bytes, size_t count)
{
    uint32_t h = 0;
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < count; ++i)
        h = 2 * h + p[i];
    return h;
}

uint32_t RKStringHashKey(uint32_t key)
{
    uint32_t h = 0;
    for (int i = 0; i < 4; ++i)
        h = 2 * h + ((key >> (8 * i)) & 0xFF);
    return h;
}
