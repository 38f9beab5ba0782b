#pragma once
// New GUIDs (CoCreateGuid): random version-4 UUIDs from the kernel's
// generator, in the system's GUID layout.
#include <cstdint>

struct RKSysGUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
static_assert(sizeof(RKSysGUID) == 16, "a GUID is 16 bytes");

// False (and the GUID all zero) only when the kernel gives no random bytes.
bool RKSysCreateGuid(RKSysGUID& guid);
