#pragma once
// A small texture with its alpha plane and a one-line destination with its
// alpha row, wired into a span context, for the texture span tests.
#include <cstdint>
#include <cstring>
#include <vector>

#include "rklib2/RKGfxLib2/RKGfxSpanContext.h"

// A texture and a one-line destination with their alpha planes.
struct SpanRig {
    int depth;
    int bpp;
    int texW = 16, texH = 4;
    std::vector<uint8_t> tex, texAlpha, dest, destAlpha, coverage;
    RKGfxSpanContext ctx{};
    std::vector<RKGfxSpan> spans;

    explicit SpanRig(int d, int destWidth = 64) : depth(d), bpp(d == 15 || d == 16 ? 2 : d / 8)
    {
        tex.assign(size_t(texW) * texH * bpp, 0);
        texAlpha.assign(size_t(texW) * texH, 255);
        dest.assign(size_t(destWidth) * bpp + 16, 0);
        destAlpha.assign(size_t(destWidth), 0);
        coverage.assign(size_t(destWidth), 0);
        ctx.clamp = RKRect(0, 0, texW - 1, texH - 1);
        ctx.destRow = dest.data();
        ctx.destAlphaRow = destAlpha.data();
        ctx.sourceOrigin = tex.data();
        ctx.sourceAlphaOrigin = texAlpha.data();
        ctx.sourcePitch = texW * bpp;
        ctx.sourceAlphaPitch = texW;
    }
    void SetTexel(int x, int y, uint32_t v) { std::memcpy(&tex[(size_t(y) * texW + x) * bpp], &v, bpp); }
    void FillTexture(uint32_t v)
    {
        for (int y = 0; y < texH; ++y)
            for (int x = 0; x < texW; ++x)
                SetTexel(x, y, v);
    }
    void FillDest(uint32_t v)
    {
        for (size_t x = 0; x * bpp + bpp <= dest.size() - 16; ++x)
            std::memcpy(&dest[x * bpp], &v, bpp);
    }
    uint32_t Dest(int x) const
    {
        uint32_t v = 0;
        std::memcpy(&v, &dest[size_t(x) * bpp], bpp);
        return v;
    }
    void Run(RKGfxSpanRoutine r, float u, float v, float du, float dv)
    {
        RKGfxSpanLine line{coverage.data(), 0, spans.data(), int32_t(spans.size()), 0};
        if (!r)
            return;
        r(&ctx, &line, u, v, &du, &dv);
    }
};

