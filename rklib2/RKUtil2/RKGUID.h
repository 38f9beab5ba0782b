#pragma once
// 16-byte ids of interfaces and classes. Compared byte for byte; stored as
// the first three fields little-endian and the last eight bytes in order.
#include <cstdint>
#include <string>

struct RKGUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];

    constexpr bool operator==(const RKGUID& o) const
    {
        if (Data1 != o.Data1 || Data2 != o.Data2 || Data3 != o.Data3)
            return false;
        for (int i = 0; i < 8; ++i)
            if (Data4[i] != o.Data4[i])
                return false;
        return true;
    }
};
static_assert(sizeof(RKGUID) == 16, "a GUID is 16 bytes");

using RKREFIID = const RKGUID&;
using RKREFCLSID = const RKGUID&;

constexpr bool IsEqualGUID(const RKGUID& a, const RKGUID& b)
{
    return a == b;
}

namespace RKGUIDDetail {
constexpr uint32_t Hex(char c)
{
    return (c >= '0' && c <= '9') ? static_cast<uint32_t>(c - '0')
           : (c >= 'a' && c <= 'f') ? static_cast<uint32_t>(c - 'a' + 10)
           : (c >= 'A' && c <= 'F') ? static_cast<uint32_t>(c - 'A' + 10)
                                    : throw "not a hexadecimal digit";
}
constexpr uint32_t Field(const char* s, int start, int digits)
{
    uint32_t v = 0;
    for (int i = 0; i < digits; ++i)
        v = v * 16 + Hex(s[start + i]);
    return v;
}
}

// From the registry form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (braces
// optional), at compile time.
constexpr RKGUID RKMakeGUID(const char* text)
{
    const char* s = text[0] == '{' ? text + 1 : text;
    RKGUID g{};
    g.Data1 = RKGUIDDetail::Field(s, 0, 8);
    g.Data2 = static_cast<uint16_t>(RKGUIDDetail::Field(s, 9, 4));
    g.Data3 = static_cast<uint16_t>(RKGUIDDetail::Field(s, 14, 4));
    g.Data4[0] = static_cast<uint8_t>(RKGUIDDetail::Field(s, 19, 2));
    g.Data4[1] = static_cast<uint8_t>(RKGUIDDetail::Field(s, 21, 2));
    for (int i = 0; i < 6; ++i)
        g.Data4[2 + i] = static_cast<uint8_t>(RKGUIDDetail::Field(s, 24 + 2 * i, 2));
    return g;
}

// The 16 stored bytes, and back.
void RKGUIDToBytes(const RKGUID& guid, uint8_t bytes[16]);
RKGUID RKGUIDFromBytes(const uint8_t bytes[16]);
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case.
std::string RKGUIDToString(const RKGUID& guid);
