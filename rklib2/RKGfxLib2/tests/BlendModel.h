#pragma once
// Expected results of the blend families, pixel by pixel, written from the
// rules of each table set: which pixels a routine takes in groups and which
// singly, and the weight and rounding of each path.
#include <cstdint>
#include <cstring>
#include <vector>

#include "rklib2/RKGfxLib2/RKGfxBlitParams.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"

namespace model {

enum Family { kAlpha, kFade, kAlphaFade, kAlphaOnAlpha, kAlphaFadeOnAlpha, kFadeOnAlpha };
enum Set { kPlain, kMmx, kSse2 };

inline int Bytes(int depth) { return depth == 32 ? 4 : depth == 24 ? 3 : 2; }
inline void Masks(int depth, uint32_t m[3])
{
    if (depth == 15) {
        m[0] = 0x1F, m[1] = 0x3E0, m[2] = 0x7C00;
    } else if (depth == 16) {
        m[0] = 0x1F, m[1] = 0x7E0, m[2] = 0xF800;
    } else {
        m[0] = 0xFF, m[1] = 0xFF00, m[2] = 0xFF0000;
    }
}
inline uint32_t Get(const uint8_t* p, int depth)
{
    uint32_t v = 0;
    std::memcpy(&v, p, size_t(Bytes(depth)));
    return v;
}
inline void Put(uint8_t* p, int depth, uint32_t v) { std::memcpy(p, &v, size_t(Bytes(depth))); }

// Channel c (0 blue, 1 green, 2 red) as a number at its own precision.
inline uint32_t Ch(uint32_t P, int depth, int c)
{
    uint32_t m[3];
    Masks(depth, m);
    uint32_t v = P & m[c];
    while (!(m[c] & 1)) {
        m[c] >>= 1;
        v >>= 1;
    }
    return v;
}
inline uint32_t Compose(int depth, uint32_t b, uint32_t g, uint32_t r)
{
    if (depth == 15)
        return b | g << 5 | r << 10;
    if (depth == 16)
        return b | g << 5 | r << 11;
    return b | g << 8 | r << 16;
}
// floor((s w + d (256 - w)) / 256) per channel; fourth byte / bit 15 zero.
inline uint32_t Blend(uint32_t S, uint32_t D, uint32_t w, int depth)
{
    uint32_t c[3];
    for (int k = 0; k < 3; ++k)
        c[k] = (Ch(S, depth, k) * w + Ch(D, depth, k) * (256 - w)) / 256;
    return Compose(depth, c[0], c[1], c[2]);
}
inline uint32_t Blend255(uint32_t S, uint32_t D, uint32_t a, int depth)
{
    uint32_t c[3];
    for (int k = 0; k < 3; ++k)
        c[k] = (Ch(S, depth, k) * a + Ch(D, depth, k) * (255 - a)) / 256;
    return Compose(depth, c[0], c[1], c[2]);
}
inline uint32_t KeepTop(uint32_t v, uint32_t D) { return v | (D & 0xFF000000u); }

inline uint32_t Recip(uint32_t n) { return n < 2 ? 65535 : 65536 / n; }

// The plain over step, in the channel's position as the rule states it.
inline void OverPlain(uint8_t* d, const uint8_t* s, uint8_t* da, uint32_t x, int depth)
{
    uint32_t A = *da, ix = 255 - x;
    uint32_t newA = (ix * A + 255) / 256 + x;
    uint32_t S = Get(s, depth), D = Get(d, depth), m[3], out = 0;
    Masks(depth, m);
    for (int k = 0; k < 3; ++k) {
        uint64_t N = uint64_t(x) * (S & m[k]) + uint64_t(ix) * (((D & m[k]) * uint64_t(A)) / 256);
        if (newA == 255)
            out |= uint32_t((N & (uint64_t(m[k]) << 8)) >> 8);
        else if (k < 2)
            out |= uint32_t((N * Recip(newA)) >> 16) & m[k];
        else
            out |= uint32_t((N >> 16) * Recip(newA)) & m[k];
    }
    Put(d, depth, out);
    *da = uint8_t(newA);
}

// The over step of the MMX set on channels widened to bytes.
inline void OverMmx(uint8_t* d, const uint8_t* s, uint8_t* da, uint32_t x, int depth)
{
    uint32_t A = *da;
    uint32_t newA = 255 - ((255 - x) * (255 - A)) / 256;
    uint32_t S = Get(s, depth), D = Get(d, depth), c[3];
    for (int k = 0; k < 3; ++k) {
        int widen = depth >= 24 ? 0 : (depth == 16 && k == 1) ? 2 : 3;
        uint32_t sv = Ch(S, depth, k) << widen, dv = Ch(D, depth, k) << widen;
        uint32_t C = (x * sv + (255 - x) * ((A * dv) / 256)) / 256;
        if (newA != 255)
            C = (C * Recip(newA) / 256) & 0xFF;
        c[k] = C >> widen;
    }
    Put(d, depth, Compose(depth, c[0], c[1], c[2]));
    *da = uint8_t(newA);
}

inline uint32_t Word(const uint8_t* a)
{
    uint32_t v;
    std::memcpy(&v, a, 4);
    return v;
}

// One row: n pixels from d, s, sa, da; op the opacity.
inline void Row(Family f, Set set, int depth, uint8_t* d, const uint8_t* s, const uint8_t* sa, uint8_t* da, int n,
                uint32_t op)
{
    const int B = Bytes(depth);
    auto px = [&](int i) { return d + i * B; };
    auto sp = [&](int i) { return s + i * B; };
    auto copy = [&](int i) { std::memcpy(px(i), sp(i), size_t(B)); };
    auto blendAt = [&](int i, uint32_t w) { Put(px(i), depth, Blend(Get(sp(i), depth), Get(px(i), depth), w, depth)); };
    auto blendKeep = [&](int i, uint32_t w) {
        uint32_t D = Get(px(i), depth);
        Put(px(i), depth, KeepTop(Blend(Get(sp(i), depth), D, w, depth), D));
    };
    auto e = [&](int i) { return (sa[i] * (op + 1)) >> 8; };

    if (f == kFadeOnAlpha || set == kPlain) {
        // The plain 24- and 32-bit alpha fade skips transparent groups of four
        // while more than four pixels remain; the next four are blended.
        std::vector<bool> skip(size_t(n), false);
        if (f == kAlphaFade && depth >= 24) {
            int i = 0;
            while (i < n) {
                while (n - i > 4 && Word(sa + i) == 0) {
                    for (int k = i; k < i + 4; ++k)
                        skip[size_t(k)] = true;
                    i += 4;
                }
                i += 4;
            }
        }
        for (int i = 0; i < n; ++i) {
            uint32_t a = sa ? sa[i] : 0;
            switch (f) {
            case kAlpha:
                // 24 bits: skipped groups and copies leave the same bytes.
                if (depth <= 16 && a == 0)
                    break;
                if (a == 255)
                    copy(i);
                else
                    blendAt(i, a);
                break;
            case kFade:
                blendAt(i, depth >= 24 ? op + 1 : op);
                break;
            case kAlphaFade:
                if (depth <= 16 && a == 0)
                    break;
                if (skip[size_t(i)])
                    break;
                blendAt(i, e(i));
                break;
            case kAlphaOnAlpha:
                if (a == 0)
                    break;
                if (a == 255) {
                    copy(i);
                    da[i] = 255;
                } else {
                    OverPlain(px(i), sp(i), da + i, a, depth);
                }
                break;
            case kAlphaFadeOnAlpha:
                if (a == 0)
                    break;
                if (da[i] == 0) {
                    copy(i);
                    da[i] = uint8_t(e(i));
                } else {
                    OverPlain(px(i), sp(i), da + i, e(i), depth);
                }
                break;
            case kFadeOnAlpha:
                if (da[i] == 0) {
                    copy(i);
                    da[i] = uint8_t(op + 1);
                } else {
                    OverPlain(px(i), sp(i), da + i, op + 1, depth);
                }
                break;
            }
        }
        return;
    }

    if (f == kAlphaOnAlpha || f == kAlphaFadeOnAlpha) {
        for (int i = 0; i < n; ++i) {
            uint32_t a = sa[i];
            if (a == 0)
                continue;
            uint32_t x = f == kAlphaOnAlpha ? a : e(i);
            if ((f == kAlphaOnAlpha && a == 255) || da[i] == 0) {
                copy(i);
                da[i] = uint8_t(x);
            } else {
                OverMmx(px(i), sp(i), da + i, x, depth);
            }
        }
        return;
    }

    if (depth == 32) {
        int i = 0;
        if (f == kFade) {
            for (; i < n; ++i)
                blendKeep(i, op);
            return;
        }
        auto single = [&](int k) {
            uint32_t a = sa[k];
            if (a == 0)
                return;
            if (f == kAlpha && a == 255)
                copy(k);
            else
                blendKeep(k, f == kAlpha ? a : e(k));
        };
        if (f == kAlpha && set == kSse2) {
            for (; n - i >= 8; i += 8) {
                uint32_t lo = Word(sa + i), hi = Word(sa + i + 4);
                if (lo == 0 && hi == 0)
                    continue;
                for (int k = i; k < i + 8; ++k) {
                    if (lo == 0xFFFFFFFFu && hi == 0xFFFFFFFFu)
                        copy(k);
                    else
                        blendKeep(k, sa[k]);
                }
            }
        } else {
            for (; n - i >= 4; i += 4) {
                uint32_t w4 = Word(sa + i);
                if (w4 == 0)
                    continue;
                for (int k = i; k < i + 4; ++k) {
                    if (f == kAlpha && w4 == 0xFFFFFFFFu)
                        copy(k);
                    else if (f == kAlpha)
                        blendKeep(k, sa[k] == 255 ? 256 : sa[k]);
                    else
                        blendKeep(k, e(k));
                }
            }
        }
        for (; i < n; ++i)
            single(i);
        return;
    }

    if (depth == 24 && f == kFade) {
        for (int i = 0; i < n; ++i)
            blendAt(i, op + 1);
        return;
    }

    auto single = [&](int i) {
        uint32_t a = sa ? sa[i] : 0;
        switch (f) {
        case kAlpha:
            if (a == 0)
                return;
            if (a == 255)
                copy(i);
            else if (depth == 24)
                Put(px(i), depth, Blend255(Get(sp(i), depth), Get(px(i), depth), a, depth));
            else
                blendAt(i, a + 1);
            return;
        case kFade:
            if (op == 0)
                return;
            if (op == 255)
                copy(i);
            else
                blendAt(i, op + 1);
            return;
        default: // kAlphaFade
            if (a == 0)
                return;
            blendAt(i, depth == 24 ? e(i) + 1 : e(i));
            return;
        }
    };
    auto group = [&](int i) {
        uint32_t w4 = sa ? Word(sa + i) : 1;
        if (f != kFade && w4 == 0)
            return;
        if (f == kAlpha && w4 == 0xFFFFFFFFu) {
            for (int k = i; k < i + 4; ++k)
                copy(k);
            return;
        }
        if (f == kAlphaFade && depth == 24 && e(i) == 255 && e(i + 1) == 255 && e(i + 2) == 255 && e(i + 3) == 255) {
            for (int k = i; k < i + 4; ++k)
                copy(k);
            return;
        }
        for (int k = i; k < i + 4; ++k) {
            uint32_t w = f == kFade ? op : f == kAlphaFade ? e(k) : sa[k];
            if (f == kAlpha && w == 255 && depth != 15)
                w = 256;
            blendAt(k, w);
        }
    };
    bool atLeast = f == kAlphaFade && depth == 24;
    int i = 0;
    while (i < n) {
        int left = n - i;
        if ((reinterpret_cast<uintptr_t>(px(i)) & 7) == 0 && (atLeast ? left >= 4 : left > 4)) {
            for (; n - i >= 4; i += 4)
                group(i);
            for (; i < n; ++i)
                single(i);
            return;
        }
        single(i);
        ++i;
    }
}

// The whole record, row by row, as the iteration rule walks it.
inline void Run(Family f, Set set, int depth, const RKGfxBlitParams& p)
{
    const RKRect& c = p.clipRect;
    int n = c.right - c.left;
    if (n <= 0)
        return;
    int dx = p.sourceRect.left - p.placeRect.left, dy = p.sourceRect.top - p.placeRect.top;
    uint32_t op = uint32_t(255 - p.transparency);
    for (int y = c.top; y < c.bottom; ++y) {
        Row(f, set, depth, p.destination->GetPixelAddress(c.left, y),
            p.source->GetPixelAddress(c.left + dx, y + dy),
            p.sourceAlpha ? p.sourceAlpha->GetPixelAddress(c.left + dx, y + dy) : nullptr,
            p.destinationAlpha ? p.destinationAlpha->GetPixelAddress(c.left, y) : nullptr, n, op);
    }
}

} // namespace model
