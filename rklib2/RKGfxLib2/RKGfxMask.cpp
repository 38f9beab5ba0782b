#include "rklib2/RKGfxLib2/RKGfxMask.h"

#include <cstring>

#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"

namespace {

inline bool GetBit(const RKGfxPixelBuffer* m, int32_t x, int32_t y)
{
    int32_t bit;
    const uint8_t* p = m->GetBitAddress(x, y, &bit);
    return (*p >> bit) & 1;
}

inline void PutBit(const RKGfxPixelBuffer* m, int32_t x, int32_t y, bool on)
{
    int32_t bit;
    uint8_t* p = m->GetBitAddress(x, y, &bit);
    if (on)
        *p = uint8_t(*p | (1u << bit));
    else
        *p = uint8_t(*p & ~(1u << bit));
}

inline bool AtByteStart(const RKGfxPixelBuffer* m, int32_t x)
{
    return ((x - m->rect.left) & 7) == 0;
}

inline uint32_t LoadWord(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Rows of S and D in step; f(sx, sy, dx, dy) per pixel.
template <class F>
void InStep(const RKRect& S, const RKRect& D, F f)
{
    int32_t w = D.right - D.left, h = D.bottom - D.top;
    for (int32_t i = 0; i < h; ++i)
        for (int32_t j = 0; j < w; ++j)
            f(S.left + j, S.top + i, D.left + j, D.top + i);
}

template <class F>
void Scaled(const RKRect& S, const RKRect& D, F f)
{
    int64_t dw = D.right - D.left, dh = D.bottom - D.top;
    if (dw <= 0 || dh <= 0)
        return;
    int64_t xstep = (int64_t(65536) * (S.right - S.left)) / dw;
    int64_t ystep = (int64_t(65536) * (S.bottom - S.top)) / dh;
    int64_t sy = int64_t(S.top) * 65536;
    for (int32_t y = D.top; y < D.bottom; ++y, sy += ystep) {
        int64_t sx = int64_t(S.left) * 65536;
        for (int32_t x = D.left; x < D.right; ++x, sx += xstep)
            f(int32_t(sx >> 16), int32_t(sy >> 16), x, y);
    }
}

} // namespace

bool IsMaskUniform(const RKGfxPixelBuffer* mask, const RKRect& r, uint32_t value)
{
    uint8_t v = uint8_t(value);
    if (mask->format.bitsPerPixel == 1) {
        if (v != 0 && v != 255)
            return false;
        const uint8_t byte = v ? 0xFF : 0;
        const uint32_t word = v ? 0xFFFFFFFFu : 0;
        for (int32_t y = r.top; y < r.bottom; ++y) {
            int32_t x = r.left;
            while (x < r.right) {
                int32_t left = r.right - x;
                if (AtByteStart(mask, x) && left >= 8) {
                    const uint8_t* p = mask->GetPixelAddress(x, y);
                    for (; left > 31; left -= 32, x += 32, p += 4)
                        if (LoadWord(p) != word)
                            return false;
                    for (; left > 7; left -= 8, x += 8, ++p)
                        if (*p != byte)
                            return false;
                    continue;
                }
                if (GetBit(mask, x, y) != (v != 0))
                    return false;
                ++x;
            }
        }
        return true;
    }
    int32_t n = r.right - r.left;
    for (int32_t y = r.top; y < r.bottom && n > 0; ++y) {
        const uint8_t* p = mask->GetPixelAddress(r.left, y);
        for (int32_t i = 0; i < n; ++i)
            if (p[i] != v)
                return false;
    }
    return true;
}

bool MaskOverlapsBytesBits(const RKGfxPixelBuffer* plane, const RKGfxPixelBuffer* mask, const RKRect& r)
{
    for (int32_t y = r.top; y < r.bottom; ++y) {
        int32_t x = r.left;
        while (x < r.right) {
            if (AtByteStart(mask, x) && r.right - x >= 32 && LoadWord(mask->GetPixelAddress(x, y)) == 0) {
                x += 32;
                continue;
            }
            if (GetBit(mask, x, y) && *plane->GetPixelAddress(x, y))
                return true;
            ++x;
        }
    }
    return false;
}

bool MaskOverlapsBits(const RKGfxPixelBuffer* a, const RKGfxPixelBuffer* b, const RKRect& r)
{
    for (int32_t y = r.top; y < r.bottom; ++y) {
        int32_t x = r.left;
        while (x < r.right) {
            if (r.right - x >= 32 && ((AtByteStart(a, x) && LoadWord(a->GetPixelAddress(x, y)) == 0) ||
                                      (AtByteStart(b, x) && LoadWord(b->GetPixelAddress(x, y)) == 0))) {
                x += 32;
                continue;
            }
            if (GetBit(a, x, y) && GetBit(b, x, y))
                return true;
            ++x;
        }
    }
    return false;
}

void MaskBitsToBytes(const RKGfxPixelBuffer* src, const RKGfxPixelBuffer* dst, const RKRect& S, const RKRect& D)
{
    InStep(S, D, [&](int32_t sx, int32_t sy, int32_t dx, int32_t dy) {
        if (GetBit(src, sx, sy))
            *dst->GetPixelAddress(dx, dy) = 255;
    });
}

void MaskBytesToBits(const RKGfxPixelBuffer* src, const RKGfxPixelBuffer* dst, const RKRect& S, const RKRect& D)
{
    InStep(S, D, [&](int32_t sx, int32_t sy, int32_t dx, int32_t dy) {
        if (*src->GetPixelAddress(sx, sy))
            PutBit(dst, dx, dy, true);
    });
}

void MaskOrBits(const RKGfxPixelBuffer* src, const RKGfxPixelBuffer* dst, const RKRect& S, const RKRect& D)
{
    InStep(S, D, [&](int32_t sx, int32_t sy, int32_t dx, int32_t dy) {
        if (GetBit(src, sx, sy))
            PutBit(dst, dx, dy, true);
    });
}

void MaskCombineBytes(const RKGfxPixelBuffer* src, const RKGfxPixelBuffer* dst, const RKRect& S, const RKRect& D)
{
    InStep(S, D, [&](int32_t sx, int32_t sy, int32_t dx, int32_t dy) {
        uint32_t s = *src->GetPixelAddress(sx, sy);
        uint8_t* d = dst->GetPixelAddress(dx, dy);
        if (s == 0)
            return;
        *d = *d == 0 ? uint8_t(s) : uint8_t((s * *d) >> 8);
    });
}

namespace {

template <class F>
void Bytes(const RKGfxPixelBuffer* src, const RKGfxPixelBuffer* dst, const RKRect& r, int32_t srcBytes, F f)
{
    int32_t n = r.right - r.left;
    for (int32_t y = r.top; y < r.bottom && n > 0; ++y) {
        const uint8_t* s = src->GetPixelAddress(r.left, y);
        uint8_t* d = dst->GetPixelAddress(r.left, y);
        for (int32_t i = 0; i < n; ++i)
            f(s + i * srcBytes, d + i);
    }
}

} // namespace

void MaskMultiplyBytes(const RKGfxPixelBuffer* src, const RKGfxPixelBuffer* dst, const RKRect& r)
{
    Bytes(src, dst, r, 1, [](const uint8_t* s, uint8_t* d) {
        if (!(*s == 255 && *d == 255))
            *d = uint8_t((uint32_t(*s) * *d) >> 8);
    });
}

void MaskAndBitsIntoBytes(const RKGfxPixelBuffer* src, const RKGfxPixelBuffer* dst, const RKRect& r)
{
    for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x)
            if (!GetBit(src, x, y))
                *dst->GetPixelAddress(x, y) = 0;
}

void MaskAndBits(const RKGfxPixelBuffer* src, const RKGfxPixelBuffer* dst, const RKRect& r)
{
    for (int32_t y = r.top; y < r.bottom; ++y) {
        int32_t x = r.left;
        while (x < r.right) {
            if (AtByteStart(src, x) && AtByteStart(dst, x) && r.right - x > 31) {
                const uint8_t* s = src->GetPixelAddress(x, y);
                uint8_t* d = dst->GetPixelAddress(x, y);
                uint32_t w = LoadWord(d) & LoadWord(s);
                std::memcpy(d, &w, 4);
                x += 32;
                continue;
            }
            if (!GetBit(src, x, y))
                PutBit(dst, x, y, false);
            ++x;
        }
    }
}

void MaskMultiplyFromGrey24(const RKGfxPixelBuffer* src, const RKGfxPixelBuffer* dst, const RKRect& r)
{
    Bytes(src, dst, r, 3, [](const uint8_t* s, uint8_t* d) {
        uint32_t g = s[0];
        if (*d == 0)
            *d = uint8_t(g);
        else if (*d != 255)
            *d = uint8_t((g * *d) >> 8);
    });
}

void MaskMergeInverseGrey24(const RKGfxPixelBuffer* src, const RKGfxPixelBuffer* dst, const RKRect& r)
{
    Bytes(src, dst, r, 3, [](const uint8_t* s, uint8_t* d) {
        int32_t g = s[0];
        if (*d == 0)
            *d = uint8_t(255 - g);
        else if (*d != 255)
            *d = uint8_t((*d - g + 255) / 2);
    });
}

void MaskClearWhereOpaque(const RKGfxPixelBuffer* src, const RKGfxPixelBuffer* dst, const RKRect& r)
{
    Bytes(src, dst, r, 1, [](const uint8_t* s, uint8_t* d) {
        if (*d != 0 && *s == 255)
            *d = 0;
    });
}

void MaskScaleBits(const RKGfxPixelBuffer* src, const RKGfxPixelBuffer* dst, const RKRect& S, const RKRect& D)
{
    Scaled(S, D, [&](int32_t sx, int32_t sy, int32_t dx, int32_t dy) { PutBit(dst, dx, dy, GetBit(src, sx, sy)); });
}

void MaskScaleAndBits(const RKGfxPixelBuffer* src, const RKGfxPixelBuffer* dst, const RKRect& S, const RKRect& D)
{
    Scaled(S, D, [&](int32_t sx, int32_t sy, int32_t dx, int32_t dy) {
        if (!GetBit(src, sx, sy))
            PutBit(dst, dx, dy, false);
    });
}

void MaskScaleMultiplyBytes(const RKGfxPixelBuffer* src, const RKGfxPixelBuffer* dst, const RKRect& S,
                            const RKRect& D)
{
    Scaled(S, D, [&](int32_t sx, int32_t sy, int32_t dx, int32_t dy) {
        uint32_t s = *src->GetPixelAddress(sx, sy);
        uint8_t* d = dst->GetPixelAddress(dx, dy);
        if (!(s == 255 && *d == 255))
            *d = uint8_t((s * *d) >> 8);
    });
}
