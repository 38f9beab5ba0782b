#include "rklib2/RKGfxObject/RKBlurJob.h"

#include <algorithm>

#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKUtil2/RKWorkerPool.h"

namespace RKBlurJobLocal {

constexpr auto MakeTable()
{
    struct T {
        uint32_t v[256];
    } t{};
    t.v[0] = 65535;
    t.v[1] = 65535;
    for (uint32_t i = 2; i < 256; ++i)
        t.v[i] = 65536u / i;
    return t;
}
constexpr auto kTable = MakeTable();

// The pixel layouts: load to three 8-bit channels (bytes 0, 1, 2) and store.
struct Layout32 {
    static constexpr int kBytes = 4;
    static void Load(const uint8_t* p, uint32_t c[3]) { c[0] = p[0], c[1] = p[1], c[2] = p[2]; }
    static void Store(uint8_t* p, const uint32_t c[3])
    {
        p[0] = uint8_t(c[0]), p[1] = uint8_t(c[1]), p[2] = uint8_t(c[2]);
    }
};
struct Layout24 {
    static constexpr int kBytes = 3;
    static void Load(const uint8_t* p, uint32_t c[3]) { c[0] = p[0], c[1] = p[1], c[2] = p[2]; }
    static void Store(uint8_t* p, const uint32_t c[3])
    {
        p[0] = uint8_t(c[0]), p[1] = uint8_t(c[1]), p[2] = uint8_t(c[2]);
    }
};
struct Layout16 {
    static constexpr int kBytes = 2;
    static void Load(const uint8_t* p, uint32_t c[3])
    {
        const uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8;
        c[0] = (v & 0x1F) << 3;
        c[1] = (v & 0x7E0) >> 3;
        c[2] = (v & 0xF800) >> 8;
    }
    static void Store(uint8_t* p, const uint32_t c[3])
    {
        const uint32_t v = ((c[0] >> 3) & 0x1F) | ((c[1] << 3) & 0x7E0) | ((c[2] << 8) & 0xF800);
        p[0] = uint8_t(v), p[1] = uint8_t(v >> 8);
    }
};

// One line of the filter: n pixels along the direction starting at (x0, y0),
// stepping by (dx, dy); positions are absolute surface coordinates.
template <class L>
void BlurLine(const RKGfxPixelBuffer* sp, const RKGfxPixelBuffer* sa, RKGfxPixelBuffer* dp, RKGfxPixelBuffer* da,
              int32_t first, int32_t last, int32_t fixed, bool columns, int32_t h)
{
    const int32_t n = 2 * h + 1;
    const uint32_t c = kTable.v[n];
    auto at = [&](int32_t u, int32_t& x, int32_t& y) {
        x = columns ? fixed : u;
        y = columns ? u : fixed;
    };
    uint32_t s[3] = {0, 0, 0};
    uint32_t a = 0;
    auto contribution = [&](int32_t u, int32_t sign) {
        if (u < first || u >= last)
            return;
        int32_t x, y;
        at(u, x, y);
        const uint32_t m = sa ? *sa->GetPixelAddress(x, y) : 255u;
        if (m == 0)
            return;
        uint32_t ch[3];
        L::Load(sp->GetPixelAddress(x, y), ch);
        if (m != 255)
            for (uint32_t& v : ch)
                v = (v * m) >> 8;
        for (int i = 0; i < 3; ++i)
            s[i] = sign > 0 ? s[i] + ch[i] : s[i] - ch[i];
        a = sign > 0 ? a + m : a - m;
    };
    for (int32_t u = first; u < last; ++u) {
        if (u == first) {
            for (int32_t k = u - h; k <= u + h; ++k)
                contribution(k, 1);
        } else {
            if (a != 0)
                contribution(u - h - 1, -1);
            contribution(u + h, 1);
        }
        int32_t x, y;
        at(u, x, y);
        // A window of opaque pixels stays opaque with their exact average:
        // the reciprocal alone would give 254 and drift further each pass.
        const bool opaque = a == 255u * uint32_t(n);
        uint32_t out = opaque ? 255u : uint32_t((uint64_t(a) * c) >> 16);
        if (out == 0) {
            if (da)
                *da->GetPixelAddress(x, y) = 0;
            continue;
        }
        out = std::min<uint32_t>(out, 255);
        uint32_t ch[3];
        for (int i = 0; i < 3; ++i) {
            const uint32_t v = opaque ? s[i] / uint32_t(n) : uint32_t((uint64_t(s[i]) * c) >> 16);
            ch[i] = out == 255 ? std::min<uint32_t>(v, 255)
                               : std::min<uint32_t>(uint32_t((uint64_t(v) * kTable.v[out]) >> 8), 255);
        }
        L::Store(dp->GetPixelAddress(x, y), ch);
        if (da)
            *da->GetPixelAddress(x, y) = uint8_t(out);
    }
}

template <class L, bool Columns>
void Kernel(const RKGfxPixelBuffer* sp, const RKGfxPixelBuffer* sa, RKGfxPixelBuffer* dp, RKGfxPixelBuffer* da,
            const RKRect* r, int32_t size)
{
    if (!sp || !dp || !r || r->IsEmpty())
        return;
    // Windows beyond the table's reach are limited to 255 pixels.
    const int32_t h = std::clamp(size / 2, 0, 127);
    if (Columns) {
        for (int32_t x = r->left; x < r->right; ++x)
            BlurLine<L>(sp, sa, dp, da, r->top, r->bottom, x, true, h);
    } else {
        for (int32_t y = r->top; y < r->bottom; ++y)
            BlurLine<L>(sp, sa, dp, da, r->left, r->right, y, false, h);
    }
}

} // namespace RKBlurJobLocal

const uint32_t RKBlurReciprocalTable[256] = {
#define RK_T(i) RKBlurJobLocal::kTable.v[i]
#define RK_T8(i) RK_T(i), RK_T(i + 1), RK_T(i + 2), RK_T(i + 3), RK_T(i + 4), RK_T(i + 5), RK_T(i + 6), RK_T(i + 7)
#define RK_T64(i) RK_T8(i), RK_T8(i + 8), RK_T8(i + 16), RK_T8(i + 24), RK_T8(i + 32), RK_T8(i + 40), RK_T8(i + 48), RK_T8(i + 56)
    RK_T64(0), RK_T64(64), RK_T64(128), RK_T64(192)
#undef RK_T64
#undef RK_T8
#undef RK_T
};

void RKBlurRow32(const RKGfxPixelBuffer* a, const RKGfxPixelBuffer* b, RKGfxPixelBuffer* c, RKGfxPixelBuffer* d,
                 const RKRect* r, int32_t s)
{
    RKBlurJobLocal::Kernel<RKBlurJobLocal::Layout32, false>(a, b, c, d, r, s);
}
void RKBlurRow24(const RKGfxPixelBuffer* a, const RKGfxPixelBuffer* b, RKGfxPixelBuffer* c, RKGfxPixelBuffer* d,
                 const RKRect* r, int32_t s)
{
    RKBlurJobLocal::Kernel<RKBlurJobLocal::Layout24, false>(a, b, c, d, r, s);
}
void RKBlurRow16(const RKGfxPixelBuffer* a, const RKGfxPixelBuffer* b, RKGfxPixelBuffer* c, RKGfxPixelBuffer* d,
                 const RKRect* r, int32_t s)
{
    RKBlurJobLocal::Kernel<RKBlurJobLocal::Layout16, false>(a, b, c, d, r, s);
}
void RKBlurColumn32(const RKGfxPixelBuffer* a, const RKGfxPixelBuffer* b, RKGfxPixelBuffer* c, RKGfxPixelBuffer* d,
                    const RKRect* r, int32_t s)
{
    RKBlurJobLocal::Kernel<RKBlurJobLocal::Layout32, true>(a, b, c, d, r, s);
}
void RKBlurColumn24(const RKGfxPixelBuffer* a, const RKGfxPixelBuffer* b, RKGfxPixelBuffer* c, RKGfxPixelBuffer* d,
                    const RKRect* r, int32_t s)
{
    RKBlurJobLocal::Kernel<RKBlurJobLocal::Layout24, true>(a, b, c, d, r, s);
}
void RKBlurColumn16(const RKGfxPixelBuffer* a, const RKGfxPixelBuffer* b, RKGfxPixelBuffer* c, RKGfxPixelBuffer* d,
                    const RKRect* r, int32_t s)
{
    RKBlurJobLocal::Kernel<RKBlurJobLocal::Layout16, true>(a, b, c, d, r, s);
}

RKBlurKernel RKBlurKernelFor(int32_t bitsPerPixel, bool columns)
{
    switch (bitsPerPixel) {
    case 32: return columns ? RKBlurColumn32 : RKBlurRow32;
    case 24: return columns ? RKBlurColumn24 : RKBlurRow24;
    case 16: return columns ? RKBlurColumn16 : RKBlurRow16;
    default: return nullptr;
    }
}

int32_t RKBlurRunJob(void* job, int32_t)
{
    auto* j = static_cast<RKBlurJob*>(job);
    if (j && j->kernel)
        j->kernel(j->srcPixels, j->srcAlpha, j->dstPixels, j->dstAlpha, &j->rect, j->size);
    return 0;
}

void RKBlurInStrips(const RKGfxPixelBuffer* srcPixels, const RKGfxPixelBuffer* srcAlpha,
                    RKGfxPixelBuffer* dstPixels, RKGfxPixelBuffer* dstAlpha, const RKRect& r, int32_t size,
                    RKBlurKernel kernel, bool columns)
{
    if (!kernel)
        return;
    RKBlurJob jobs[4];
    const int32_t length = columns ? r.Width() / 4 : r.Height() / 4;
    int32_t from = columns ? r.left : r.top;
    for (int i = 0; i < 4; ++i) {
        RKBlurJob& j = jobs[i];
        j = RKBlurJob{srcPixels, srcAlpha, dstPixels, dstAlpha, r, size, kernel};
        const int32_t to = i == 3 ? (columns ? r.right : r.bottom) : from + length;
        if (columns)
            j.rect.left = from, j.rect.right = to;
        else
            j.rect.top = from, j.rect.bottom = to;
        from = to;
    }
    // Each handle waits for its run when it goes out of scope.
    RKParallelJob handles[4];
    for (int i = 0; i < 4; ++i)
        handles[i].Run(RKBlurRunJob, &jobs[i], 0);
}
