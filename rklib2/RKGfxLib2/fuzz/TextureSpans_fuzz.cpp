// Fuzz target: texture span routines of every family (the bilinear members
// by name), kind, depth and path
// on textures, alpha planes and destinations allocated to their exact sizes,
// with coordinates and steps taken raw from the input (NaN, infinite, huge).
// The clamp rectangle always lies inside the texture, as the fills ensure.
#include <cstdint>
#include <cstring>
#include <vector>

#include "rklib2/RKGfxLib2/RKGfxSpanContext.h"
#include "rklib2/RKGfxLib2/spans/RKTextureSpans.h"

namespace {

struct Reader {
    const uint8_t* p;
    size_t n;
    uint32_t Byte()
    {
        if (!n)
            return 0;
        --n;
        return *p++;
    }
    uint32_t Word() { return Byte() | Byte() << 8 | Byte() << 16 | Byte() << 24; }
    float Float()
    {
        uint32_t w = Word();
        float f;
        std::memcpy(&f, &w, 4);
        return f;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader in{data, size};
    const int depths[4] = {15, 16, 24, 32};
    int depth = depths[in.Byte() & 3];
    int bpp = depth == 15 || depth == 16 ? 2 : depth / 8;
    // 0-3 texture families, 4 alpha effect, 5 bump map; the top bytes pick
    // the bilinear members, opaque (6) or translucent (7).
    const uint32_t which = in.Byte();
    int selector = which >= 240 ? 6 + int(which & 1) : int(which % 6);
    int kind = int(in.Byte() % 5);
    int path = int(in.Byte() & 3);
    RKGfxSpanRoutine routine = nullptr;
    if (selector >= 6) {
        routine = RKTextureSpans::BilinearMember(path == 3 && (which & 2) ? 4 : path, selector == 7, kind, depth);
    } else if (selector < 4) {
        routine = RKTextureSpans::Routine(path, selector, kind, depth);
    } else if (selector == 4) {
        const RKGfxSpanRoutine effects[4] = {RKSpanAlphaEffect, RKSpanAlphaEffect_MMX, RKSpanAlphaEffect_3DNow,
                                             RKSpanAlphaEffect_SSE};
        routine = effects[path];
    } else {
        const RKGfxSpanRoutine bumps[4] = {RKSpanBumpMap_15, RKSpanBumpMap_16, RKSpanBumpMap_24, RKSpanBumpMap_32};
        routine = bumps[depth == 15 ? 0 : depth == 16 ? 1 : depth == 24 ? 2 : 3]; // by format
    }
    if (!routine)
        return 0;

    int texW = 1 + int(in.Byte() % 40), texH = 1 + int(in.Byte() % 12);
    int pitch = texW * bpp + int(in.Byte() % 4);
    int alphaPitch = texW + int(in.Byte() % 4);
    bool bottomUp = in.Byte() & 1;
    std::vector<uint8_t> tex(size_t(pitch) * size_t(texH));
    std::vector<uint8_t> texAlpha(size_t(alphaPitch) * size_t(texH));
    for (auto& b : tex)
        b = uint8_t(in.Byte());
    for (auto& b : texAlpha)
        b = uint8_t(in.Byte() * 37);
    int destW = 1 + int(in.Byte() % 80);
    const size_t destCount = static_cast<size_t>(destW);
    std::vector<uint8_t> dest(destCount * static_cast<size_t>(bpp)), destAlpha(destCount), coverage(destCount);
    for (auto& b : dest)
        b = uint8_t(in.Byte());
    for (auto& b : destAlpha)
        b = uint8_t(in.Byte() * 91);
    for (auto& b : coverage)
        b = uint8_t(in.Byte() % 3 == 0 ? 0 : in.Byte());

    RKGfxSpanContext ctx{};
    int l = int(in.Byte() % uint32_t(texW)), t = int(in.Byte() % uint32_t(texH));
    int r = l + int(in.Byte() % uint32_t(texW - l)), b = t + int(in.Byte() % uint32_t(texH - t));
    ctx.clamp = RKRect(l, t, r, b);
    ctx.transparency = uint8_t(in.Byte());
    ctx.originX = int32_t(in.Word());
    ctx.destRow = dest.data();
    ctx.destAlphaRow = destAlpha.data();
    ctx.sourceOrigin = tex.data() + (bottomUp ? size_t(pitch) * size_t(texH - 1) : 0);
    ctx.sourceAlphaOrigin = texAlpha.data() + (bottomUp ? size_t(alphaPitch) * size_t(texH - 1) : 0);
    ctx.sourcePitch = bottomUp ? -pitch : pitch;
    ctx.sourceAlphaPitch = bottomUp ? -alphaPitch : alphaPitch;
    float strength = in.Float();
    ctx.params = &strength;

    std::vector<RKGfxSpan> spans;
    int count = int(in.Byte() % 6);
    for (int i = 0; i < count; ++i) {
        int x0 = int(in.Byte() % uint32_t(destW));
        int x1 = x0 + int(in.Byte() % uint32_t(destW - x0 + 1));
        if (in.Byte() & 1)
            x1 = x0 - int(in.Byte() % 3); // empty or inverted
        spans.push_back({x0, x1, int32_t(in.Byte() % 4)});
    }
    float u = in.Float(), v = in.Float(), du = in.Float(), dv = in.Float();
    RKGfxSpanLine line{coverage.data(), 0, spans.data(), int32_t(spans.size()), 0};
    routine(&ctx, &line, u, v, &du, &dv);
    return 0;
}
