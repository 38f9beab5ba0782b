#pragma once
// Pixel buffers over owned memory for the routine tests: any depth, any
// owner-coordinate origin, top-down or bottom-up rows, padded pitch and a
// start that need not be aligned.
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"

struct TestBuffer {
    // depth 15, 16, 24, 32 or 8 (plane), 1 (mask); misalign shifts the start.
    // A tight buffer has no byte to spare before its first row or after its
    // last, so the address sanitizer sees any access outside it.
    TestBuffer(int32_t depth, RKRect rect, bool bottomUp = false, int32_t misalign = 0, int32_t pad = 4,
               bool tight = false)
    {
        if (depth == 15 || depth == 16)
            format.SetDepth(16, depth == 16);
        else
            format.SetDepth(depth, false);
        int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
        rowBytes = int32_t((int64_t(w) * format.bitsPerPixel + 7) / 8) + (tight ? 0 : pad);
        memory.assign(size_t(rowBytes) * h + (tight ? size_t(misalign) : 64), 0);
        uint8_t* base = memory.data() + (tight ? 0 : 16) + misalign;
        int32_t pitch = rowBytes;
        if (bottomUp) {
            base += size_t(rowBytes) * (h - 1);
            pitch = -rowBytes;
        }
        buffer = RKGfxPixelBuffer(format, rect, pitch, base);
    }
    TestBuffer(const TestBuffer& o) : format(o.format), rowBytes(o.rowBytes), memory(o.memory), buffer(o.buffer)
    {
        buffer.bits = memory.data() + (o.buffer.bits - o.memory.data());
    }
    TestBuffer& operator=(const TestBuffer&) = delete;

    void Randomise(std::mt19937& rng)
    {
        for (auto& b : memory)
            b = uint8_t(rng());
    }
    // Alpha-like bytes: mostly 0 or 255 in runs, some values in between.
    void RandomiseAlpha(std::mt19937& rng)
    {
        uint8_t run = 0;
        for (size_t i = 0; i < memory.size(); ++i) {
            uint32_t k = rng() % 16;
            if (k < 2)
                run = 0;
            else if (k < 4)
                run = 255;
            else if (k < 7)
                run = uint8_t(rng());
            memory[i] = (k < 7 || k > 12) ? run : uint8_t(rng() % 3 == 0 ? (rng() % 2) * 255 : rng());
        }
    }
    uint8_t* At(int32_t x, int32_t y) const { return buffer.GetPixelAddress(x, y); }
    uint32_t Pixel(int32_t x, int32_t y) const
    {
        uint32_t v = 0;
        std::memcpy(&v, At(x, y), size_t(format.bitsPerPixel / 8));
        return v;
    }
    void SetPixelValue(int32_t x, int32_t y, uint32_t v) { std::memcpy(At(x, y), &v, size_t(format.bitsPerPixel / 8)); }

    RKGfxPixelFormat format;
    int32_t rowBytes = 0;
    std::vector<uint8_t> memory;
    RKGfxPixelBuffer buffer;
};
