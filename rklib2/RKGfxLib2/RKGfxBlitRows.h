#pragma once
// Shared by the routine units: pixel layouts per depth, the row walk over
// a blit record, the channel blend and the guard against overlapping
// source and destination memory.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "rklib2/RKGfxLib2/RKGfxBlitParams.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"

namespace RKGfxBlit {

template <int Depth>
struct Px;

template <>
struct Px<15> {
    static constexpr int bytes = 2;
    static constexpr uint32_t mb = 0x001F, mg = 0x03E0, mr = 0x7C00;
};
template <>
struct Px<16> {
    static constexpr int bytes = 2;
    static constexpr uint32_t mb = 0x001F, mg = 0x07E0, mr = 0xF800;
};
template <>
struct Px<24> {
    static constexpr int bytes = 3;
    static constexpr uint32_t mb = 0xFF, mg = 0xFF00, mr = 0xFF0000;
};
template <>
struct Px<32> {
    static constexpr int bytes = 4;
    static constexpr uint32_t mb = 0xFF, mg = 0xFF00, mr = 0xFF0000;
};

template <int Depth>
inline uint32_t Load(const uint8_t* p)
{
    if constexpr (Depth == 24) {
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    } else if constexpr (Depth == 32) {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    } else {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
}

template <int Depth>
inline void Store(uint8_t* p, uint32_t v)
{
    if constexpr (Depth == 24) {
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
        p[2] = uint8_t(v >> 16);
    } else if constexpr (Depth == 32) {
        std::memcpy(p, &v, 4);
    } else {
        uint16_t w = uint16_t(v);
        std::memcpy(p, &w, 2);
    }
}

template <int Depth>
inline void CopyPixel(uint8_t* d, const uint8_t* s)
{
    std::memcpy(d, s, Px<Depth>::bytes);
}

inline uint32_t LoadAlpha4(const uint8_t* a)
{
    uint32_t v;
    std::memcpy(&v, a, 4);
    return v;
}

// floor((s w + d (256 - w)) / 256) for one channel kept at its bit position.
inline uint32_t BlendChannel(uint32_t S, uint32_t D, uint32_t w, uint32_t m)
{
    uint32_t s = S & m, d = D & m;
    return ((d * 256u + (s - d) * w) & (m << 8)) >> 8;
}

template <int Depth>
inline uint32_t Blend(uint32_t S, uint32_t D, uint32_t w)
{
    using P = Px<Depth>;
    return BlendChannel(S, D, w, P::mb) | BlendChannel(S, D, w, P::mg) | BlendChannel(S, D, w, P::mr);
}

// Same, leaving the destination's fourth byte (32 bits) in place.
inline uint32_t Blend32KeepTop(uint32_t S, uint32_t D, uint32_t w)
{
    return Blend<32>(S, D, w) | (D & 0xFF000000u);
}

// floor((s a + d (255 - a)) / 256) per channel.
template <int Depth>
inline uint32_t Blend255(uint32_t S, uint32_t D, uint32_t a)
{
    using P = Px<Depth>;
    uint32_t out = 0;
    for (uint32_t m : {P::mb, P::mg, P::mr}) {
        uint32_t s = S & m, d = D & m;
        out |= ((s * a + d * (255 - a)) & (m << 8)) >> 8;
    }
    return out;
}

struct Row {
    uint8_t* d;
    const uint8_t* s;
    const uint8_t* sa;
    uint8_t* da;
    int32_t n;
};

template <class F>
inline void ForEachRow(const RKGfxBlitParams* p, F&& f)
{
    const RKRect& c = p->clipRect;
    int32_t n = c.right - c.left;
    if (n <= 0 || c.bottom <= c.top)
        return;
    int32_t dx = p->sourceRect.left - p->placeRect.left;
    int32_t dy = p->sourceRect.top - p->placeRect.top;
    for (int32_t y = c.top; y < c.bottom; ++y) {
        Row r;
        r.d = p->destination->GetPixelAddress(c.left, y);
        r.s = p->source->GetPixelAddress(c.left + dx, y + dy);
        r.sa = p->sourceAlpha ? p->sourceAlpha->GetPixelAddress(c.left + dx, y + dy) : nullptr;
        r.da = p->destinationAlpha ? p->destinationAlpha->GetPixelAddress(c.left, y) : nullptr;
        r.n = n;
        f(r);
    }
}

// The scalar step of the alpha blends, with which every set also finishes
// the pixels its wide steps leave: an opaque pixel is copied, the others
// take blend(S, D, a); with kSkipClear a transparent one is left as it is.
template <int Depth, bool kSkipClear, class BlendFn>
inline void AlphaPixel(const Row& r, int32_t i, BlendFn&& blend)
{
    constexpr int B = Px<Depth>::bytes;
    const uint32_t a = r.sa[i];
    if (kSkipClear && a == 0)
        return;
    if (a == 255)
        CopyPixel<Depth>(r.d + i * B, r.s + i * B);
    else
        Store<Depth>(r.d + i * B, blend(Load<Depth>(r.s + i * B), Load<Depth>(r.d + i * B), a));
}

// The same for the pixels of a row from the first one given.
template <int Depth, bool kSkipClear, class BlendFn>
inline void AlphaPixels(const Row& r, int32_t from, BlendFn&& blend)
{
    for (int32_t i = from; i < r.n; ++i)
        AlphaPixel<Depth, kSkipClear>(r, i, blend);
}

// The scalar step of the faded alpha blends: a transparent pixel stays, the
// others take blend(S, D, e) with e = a (op + 1) / 256, scale being op + 1.
template <int Depth, class BlendFn>
inline void AlphaFadePixel(const Row& r, int32_t i, uint32_t scale, BlendFn&& blend)
{
    constexpr int B = Px<Depth>::bytes;
    const uint32_t a = r.sa[i];
    if (a == 0)
        return;
    Store<Depth>(r.d + i * B, blend(Load<Depth>(r.s + i * B), Load<Depth>(r.d + i * B), (a * scale) >> 8));
}

// The opacity of a record: 255 - transparency, 8 bits.
inline uint32_t Opacity(const RKGfxBlitParams* p)
{
    return uint32_t(255 - p->transparency) & 0xFF;
}

// The walk of BlitAlphaFadeOnAlpha, the same in every set: a pixel whose
// source alpha a is 0 stays; the others take e = a (op + 1) / 256 and are
// copied, with e as the new alpha, over a destination alpha of 0, else go
// through the set's own over step Over(d, s, da, e).
template <int Depth, auto Over>
void AlphaFadeOnAlphaWalk(const RKGfxBlitParams* p)
{
    constexpr int B = Px<Depth>::bytes;
    uint32_t scale = Opacity(p) + 1;
    ForEachRow(p, [scale](const Row& r) {
        for (int32_t i = 0; i < r.n; ++i) {
            uint32_t a = r.sa[i];
            if (a == 0)
                continue;
            uint32_t e = (a * scale) >> 8;
            if (r.da[i] == 0) {
                CopyPixel<Depth>(r.d + i * B, r.s + i * B);
                r.da[i] = uint8_t(e);
            } else {
                Over(r.d + i * B, r.s + i * B, r.da + i, e);
            }
        }
    });
}

// What a routine reads and writes: the depth of its source and destination
// (as RKGfxPixelFormat::GetDepth reports it) and the alpha planes it uses.
struct Needs {
    int32_t depth;
    bool sourceAlpha;
    bool destinationAlpha;
};

// Runs the kernel on the record when the buffers are what the routine is
// for (a record with other depths, or without the planes it uses, changes
// nothing), first copying the source (and its alpha plane) aside when they
// share memory with what the kernel writes.
void RunGuarded(RKGfxBlitRoutine kernel, const RKGfxBlitParams* p, const Needs& needs);
// Whether the record's buffers are those the routine is for.
bool Fits(const RKGfxBlitParams* p, const Needs& needs);

// Whether rows pixels by n of a from (ax, ay) and of b from (bx, by) share
// any memory (false when either buffer is missing).
bool SharesRows(const RKGfxPixelBuffer* a, int32_t ax, int32_t ay, const RKGfxPixelBuffer* b, int32_t bx, int32_t by,
                int32_t rows, int32_t n);
// A packed copy of those pixels of b in store, as a read-only buffer that
// answers the same coordinates.
RKGfxPixelBuffer CopyRowsAside(const RKGfxPixelBuffer* b, int32_t x, int32_t y, int32_t rows, int32_t n,
                               std::vector<uint8_t>& store);

} // namespace RKGfxBlit
