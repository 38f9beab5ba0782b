#pragma once
// What a headless window shows: its pixels as 0x00RRGGBB, read from the
// window's store (0 where the store does not reach).
#include <cstdint>
#include <vector>

#include "platform/RKSysWindow.h"

inline uint32_t RKTestWindowPixel(RKSysHWND window, int32_t x, int32_t y)
{
    uint32_t p = 0;
    RKSysWindowAccess::With(window, [&](RKSysWindow& w) {
        if (x >= 0 && y >= 0 && x < w.storeWidth && y < w.storeHeight)
            p = w.store[size_t(y) * size_t(w.storeWidth) + size_t(x)] & 0xFFFFFFu;
    });
    return p;
}

// The top-left width x height pixels, row by row.
inline std::vector<uint32_t> RKTestWindowPixels(RKSysHWND window, int32_t width, int32_t height)
{
    std::vector<uint32_t> out(size_t(width) * size_t(height));
    RKSysWindowAccess::With(window, [&](RKSysWindow& w) {
        for (int32_t y = 0; y < height && y < w.storeHeight; ++y)
            for (int32_t x = 0; x < width && x < w.storeWidth; ++x)
                out[size_t(y) * size_t(width) + size_t(x)] =
                    w.store[size_t(y) * size_t(w.storeWidth) + size_t(x)] & 0xFFFFFFu;
    });
    return out;
}
