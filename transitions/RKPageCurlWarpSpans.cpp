#include "transitions/RKPageCurlWarpSpans.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <utility>

#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"

namespace RKPageCurlWarpSpansLocal {

// Channel masks of each depth, top channel (red) first.
template <int Depth>
struct Format;
template <>
struct Format<0> {
    static constexpr int kBytes = 2;
    static constexpr uint32_t kMasks[3] = {0x7C00, 0x03E0, 0x001F};
    static uint32_t Load(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
    static void Store(uint8_t* p, uint32_t v) { p[0] = uint8_t(v), p[1] = uint8_t(v >> 8); }
};
template <>
struct Format<1> {
    static constexpr int kBytes = 2;
    static constexpr uint32_t kMasks[3] = {0xF800, 0x07E0, 0x001F};
    static uint32_t Load(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
    static void Store(uint8_t* p, uint32_t v) { p[0] = uint8_t(v), p[1] = uint8_t(v >> 8); }
};
template <>
struct Format<2> {
    static constexpr int kBytes = 3;
    static constexpr uint32_t kMasks[3] = {0xFF0000, 0x00FF00, 0x0000FF};
    static uint32_t Load(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16; }
    static void Store(uint8_t* p, uint32_t v) { p[0] = uint8_t(v), p[1] = uint8_t(v >> 8), p[2] = uint8_t(v >> 16); }
};
template <>
struct Format<3> {
    static constexpr int kBytes = 4;
    static constexpr uint32_t kMasks[3] = {0xFF0000, 0x00FF00, 0x0000FF};
    static uint32_t Load(const uint8_t* p)
    {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    static void Store(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
};

// 65536 / n, with 65535 for 0 and 1.
struct Reciprocals {
    std::array<uint32_t, 256> r{};
    constexpr Reciprocals()
    {
        r[0] = r[1] = 65535;
        for (uint32_t n = 2; n < 256; ++n)
            r[n] = 65536 / n;
    }
};
constexpr Reciprocals kReciprocals;

// s over d at alpha a, each channel in place.
template <int Depth>
inline uint32_t Blend(uint32_t s, uint32_t d, uint32_t a)
{
    uint32_t out = 0;
    for (uint32_t m : Format<Depth>::kMasks) {
        const int64_t sc = s & m, dc = d & m;
        out |= uint32_t((sc * 256 + int64_t(255 - a) * (dc - sc)) >> 8) & m;
    }
    return out;
}

// s at alpha a over d whose plane holds coverage c, into coverage n.
template <int Depth>
inline uint32_t Composite(uint32_t s, uint32_t d, uint32_t a, uint32_t c, uint32_t n)
{
    uint32_t out = 0;
    const uint64_t r = kReciprocals.r[n];
    bool top = true;
    for (uint32_t m : Format<Depth>::kMasks) {
        const uint64_t sum = uint64_t(s & m) * a + uint64_t(255 - a) * ((uint64_t(d & m) * c) >> 8);
        uint64_t v;
        if (n == 255)
            v = sum >> 8;
        else if (top)
            v = (sum >> 16) * r;
        else
            v = (sum * r) >> 16;
        out |= uint32_t(v) & m;
        top = false;
    }
    return out;
}

template <int Depth>
inline uint32_t Shade(uint32_t v, RKPageCurlShade shade)
{
    const uint32_t a = shade >> 24;
    const bool white = (shade & 0xFFFFFF) != 0;
    if constexpr (Depth >= 2) {
        // Red and blue together, then green: (c x (256 - a) + a x k) >> 8
        // per channel, no product reaching the next channel.
        const uint32_t keep = 256 - a;
        const uint32_t rb = ((v & 0xFF00FF) * keep + (white ? a * 0xFF00FF : 0)) >> 8;
        const uint32_t g = ((v & 0x00FF00) * keep + (white ? a * 0x00FF00 : 0)) >> 8;
        return (rb & 0xFF00FF) | (g & 0x00FF00);
    } else {
        uint32_t out = 0;
        for (uint32_t m : Format<Depth>::kMasks) {
            const int64_t c = v & m, k = white ? m : 0;
            out |= uint32_t((c * 256 + int64_t(a) * (k - c)) >> 8) & m;
        }
        return out;
    }
}

// One picture pixel over one target pixel.
template <int Depth, bool Translucent, bool PictureAlpha, bool TargetAlpha, bool Shaded>
inline void Put(const uint8_t* s, const uint8_t* sa, uint8_t* d, uint8_t* da, uint32_t opacity,
                RKPageCurlShade shade)
{
    using F = Format<Depth>;
    const uint32_t src = F::Load(s);
    uint32_t a = 255;
    if constexpr (Translucent && PictureAlpha)
        a = (opacity * *sa) >> 8;
    else if constexpr (Translucent)
        a = opacity;
    else if constexpr (PictureAlpha)
        a = *sa;
    uint32_t out;
    if constexpr (!TargetAlpha) {
        out = a == 255 ? src : Blend<Depth>(src, F::Load(d), a);
        if constexpr (Shaded)
            out = Shade<Depth>(out, shade);
    } else {
        const uint32_t c = *da;
        if (c == 0 || a == 255) {
            out = src;
            *da = uint8_t(a);
        } else if (c == 255) {
            out = Blend<Depth>(src, F::Load(d), a);
        } else {
            const uint32_t n = a + (((255 - a) * c + 255) >> 8);
            out = Composite<Depth>(src, F::Load(d), a, c, n);
            *da = uint8_t(n);
        }
    }
    F::Store(d, out);
}

inline bool Inside(const RKRect& r, int32_t x, int32_t y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

template <int Depth, bool Translucent, bool PictureAlpha, bool TargetAlpha>
int32_t Copy(int32_t pictureX, int32_t pictureY, int32_t targetX, int32_t targetY, int32_t count,
             const RKPageCurlSpanContext& c)
{
    constexpr int kBytes = Format<Depth>::kBytes;
    const uint8_t* s = c.picture->GetPixelAddress(pictureX, pictureY);
    uint8_t* d = c.target->GetPixelAddress(targetX, targetY);
    if constexpr (!Translucent && !PictureAlpha && !TargetAlpha) {
        // Every pixel is written as it is read.
        if (count > 0)
            std::memmove(d, s, size_t(count) * kBytes);
        return 0;
    }
    const uint8_t* sa = PictureAlpha ? c.pictureAlpha->GetPixelAddress(pictureX, pictureY) : nullptr;
    uint8_t* da = TargetAlpha ? c.targetAlpha->GetPixelAddress(targetX, targetY) : nullptr;
    for (int32_t k = 0; k < count; ++k) {
        Put<Depth, Translucent, PictureAlpha, TargetAlpha, false>(s + k * kBytes, PictureAlpha ? sa + k : nullptr,
                                                                  d + k * kBytes, TargetAlpha ? da + k : nullptr,
                                                                  c.opacity, 0);
    }
    return 0;
}

template <int Depth, bool Translucent, bool PictureAlpha, bool TargetAlpha, bool Shaded>
int32_t Curl(const RKPageCurlMap& map, int32_t baseX, int32_t baseY, int32_t targetX, int32_t targetY,
             const RKPageCurlSpanContext& c, int32_t first, int32_t count, int32_t byteStep)
{
    constexpr int kBytes = Format<Depth>::kBytes;
    const int32_t step = byteStep < 0 ? -1 : 1;
    const int32_t end = first + count;
    if (first < 0 || end > map.count || size_t(end) > map.xOffsets.size() || size_t(end) > map.yOffsets.size() ||
        (Shaded && size_t(end) > map.shades.size()))
        return count;
    int32_t skipped = 0;
    ptrdiff_t d = 0, da = 0;
    uint8_t* target = c.target->GetPixelAddress(targetX, targetY);
    uint8_t* targetAlpha = TargetAlpha ? c.targetAlpha->GetPixelAddress(targetX, targetY) : nullptr;
    const RKRect& clamp = c.clamp;
    const uint8_t* corner = c.picture->GetPixelAddress(clamp.left, clamp.top);
    const uint8_t* cornerAlpha = PictureAlpha ? c.pictureAlpha->GetPixelAddress(clamp.left, clamp.top) : nullptr;
    const ptrdiff_t pitch = c.picture->GetPitch(), alphaPitch = PictureAlpha ? c.pictureAlpha->GetPitch() : 0;
    const int32_t* xs = map.xOffsets.data();
    const int32_t* ys = map.yOffsets.data();
    const RKPageCurlShade* shades = Shaded ? map.shades.data() : nullptr;
    const int32_t left = clamp.left, top = clamp.top;
    const uint32_t width = uint32_t(clamp.Width()), height = uint32_t(clamp.Height());
    const uint8_t opacity = c.opacity;
    for (int32_t p = first; p < end; ++p, d += byteStep, da += step) {
        // Unsigned compares test both edges at once.
        const uint32_t x = uint32_t(baseX + p + xs[p] - left), y = uint32_t(baseY + ys[p] - top);
        if (x >= width || y >= height) {
            ++skipped;
            continue;
        }
        Put<Depth, Translucent, PictureAlpha, TargetAlpha, Shaded>(
            corner + ptrdiff_t(y) * pitch + ptrdiff_t(x) * kBytes,
            PictureAlpha ? cornerAlpha + ptrdiff_t(y) * alphaPitch + x : nullptr, target + d,
            TargetAlpha ? targetAlpha + da : nullptr, opacity, Shaded ? shades[p] : 0);
    }
    return skipped;
}

template <int Depth, bool Translucent, bool PictureAlpha, bool TargetAlpha, bool Shaded>
int32_t Flap(const RKPageCurlWalk& walk, int32_t pictureX, int32_t pictureY, int32_t targetX, int32_t targetY,
             const RKPageCurlSpanContext& c, int32_t count, int32_t byteStep)
{
    if (count <= 0)
        return 0;
    constexpr int kBytes = Format<Depth>::kBytes;
    if (count > walk.length || size_t(count) > walk.stepX.size() || size_t(count) > walk.stepY.size() ||
        (Shaded && size_t(count) > walk.shades.size()))
        count = 0;
    const int32_t step = byteStep < 0 ? -1 : 1;
    const RKRect& clamp = c.clamp;
    const bool rowInside = targetY >= c.targetClamp.top && targetY < c.targetClamp.bottom;
    // The picture is followed by offsets from the clamp's corner, so that no
    // address outside the buffer is ever formed.
    const uint8_t* corner = c.picture->GetPixelAddress(clamp.left, clamp.top);
    const uint8_t* cornerAlpha = PictureAlpha ? c.pictureAlpha->GetPixelAddress(clamp.left, clamp.top) : nullptr;
    const ptrdiff_t pitch = c.picture->GetPitch();
    const ptrdiff_t alphaPitch = PictureAlpha ? c.pictureAlpha->GetPitch() : 0;
    ptrdiff_t s = ptrdiff_t(pictureY - clamp.top) * pitch + ptrdiff_t(pictureX - clamp.left) * kBytes;
    ptrdiff_t sa = PictureAlpha ? ptrdiff_t(pictureY - clamp.top) * alphaPitch + (pictureX - clamp.left) : 0;
    int32_t x = pictureX, y = pictureY, tx = targetX;
    int32_t drawn = 0;
    for (int32_t k = 0; k < count; ++k) {
        if (rowInside && Inside(clamp, x, y) && tx >= c.targetClamp.left && tx < c.targetClamp.right) {
            Put<Depth, Translucent, PictureAlpha, TargetAlpha, Shaded>(
                corner + s, PictureAlpha ? cornerAlpha + sa : nullptr, c.target->GetPixelAddress(tx, targetY),
                TargetAlpha ? c.targetAlpha->GetPixelAddress(tx, targetY) : nullptr, c.opacity,
                Shaded ? walk.shades[size_t(k)] : 0);
            ++drawn;
        }
        const int32_t dx = walk.stepX[size_t(k)], dy = walk.stepY[size_t(k)];
        x += dx, y += dy;
        s += dx * kBytes + dy * pitch;
        if constexpr (PictureAlpha)
            sa += dx + dy * alphaPitch;
        tx += step;
    }
    return drawn;
}

constexpr int kDepth(size_t i) { return int(i % 4); }
constexpr bool kPictureAlpha(size_t i) { return (i / 4) & 1; }
constexpr bool kTargetAlpha(size_t i) { return (i / 8) & 1; }
constexpr bool kTranslucent(size_t i) { return (i / 16) & 1; }

template <size_t... I>
constexpr std::array<RKPageCurlCopySpan, 32> CopyTable(std::index_sequence<I...>)
{
    return {&Copy<kDepth(I), kTranslucent(I), kPictureAlpha(I), kTargetAlpha(I)>...};
}
template <bool Shaded, size_t... I>
constexpr std::array<RKPageCurlCurlSpan, 32> CurlTable(std::index_sequence<I...>)
{
    return {&Curl<kDepth(I), kTranslucent(I), kPictureAlpha(I), kTargetAlpha(I), Shaded>...};
}
template <bool Shaded, size_t... I>
constexpr std::array<RKPageCurlFlapSpan, 32> FlapTable(std::index_sequence<I...>)
{
    return {&Flap<kDepth(I), kTranslucent(I), kPictureAlpha(I), kTargetAlpha(I), Shaded>...};
}

constexpr auto kCopy = CopyTable(std::make_index_sequence<32>());
constexpr auto kPlainCurl = CurlTable<false>(std::make_index_sequence<32>());
constexpr auto kShadedCurl = CurlTable<true>(std::make_index_sequence<32>());
constexpr auto kPlainFlap = FlapTable<false>(std::make_index_sequence<32>());
constexpr auto kShadedFlap = FlapTable<true>(std::make_index_sequence<32>());

} // namespace RKPageCurlWarpSpansLocal

const RKPageCurlSpanTables& RKGetPageCurlSpanTables()
{
    namespace L = RKPageCurlWarpSpansLocal;
    static const RKPageCurlSpanTables tables{L::kCopy.data(), L::kPlainCurl.data(), L::kShadedCurl.data(),
                                             L::kPlainFlap.data(), L::kShadedFlap.data()};
    return tables;
}

int32_t RKPageCurlSpanIndex(bool translucent, bool pictureAlpha, bool targetAlpha, int32_t depth)
{
    int32_t d;
    switch (depth) {
    case 15: d = 0; break;
    case 16: d = 1; break;
    case 24: d = 2; break;
    case 32: d = 3; break;
    default: return -1;
    }
    return 16 * int32_t(translucent) + 4 * (int32_t(pictureAlpha) + 2 * int32_t(targetAlpha)) + d;
}
