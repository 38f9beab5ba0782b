#pragma once
// The Windows RECT layout used by the device-context layer: four signed
// 32-bit edges, right and bottom exclusive.
#include <cstdint>

struct RKSysRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};
static_assert(sizeof(RKSysRect) == 16, "RECT is 16 bytes");

inline bool operator==(const RKSysRect& a, const RKSysRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
