// The SSE2 over-alpha routines give the bytes of the MMX set's forms.
#include <gtest/gtest.h>

#include <random>

#include "rklib2/RKGfxLib2/RKGfxBlitParams.h"
#include "rklib2/RKGfxLib2/RKGfxBlitRoutines.h"
#include "rklib2/RKGfxLib2/tests/GfxTestBuffers.h"

namespace {

struct OverScene {
    OverScene(int w, int h, int misalign, int alphaMisalign)
        : src(32, RKRect(0, 0, w, h), false, misalign), dst(32, RKRect(0, 0, w, h), true, (misalign + 1) % 4),
          srcA(8, RKRect(0, 0, w, h), false, alphaMisalign), dstA(8, RKRect(0, 0, w, h), false, 3 - alphaMisalign)
    {
        Point(p);
    }
    OverScene(const OverScene& o) : src(o.src), dst(o.dst), srcA(o.srcA), dstA(o.dstA), p(o.p) { Point(p); }
    void Point(RKGfxBlitParams& q)
    {
        q.source = &src.buffer;
        q.destination = &dst.buffer;
        q.sourceAlpha = &srcA.buffer;
        q.destinationAlpha = &dstA.buffer;
    }
    TestBuffer src, dst, srcA, dstA;
    RKGfxBlitParams p;
};

struct OverRoutinePair {
    RKGfxBlitRoutine sse2, mmx;
    bool fade;
};
const OverRoutinePair kPairs[] = {{BlitAlphaOnAlpha32Sse2, BlitAlphaOnAlpha32Mmx, false},
                       {BlitAlphaFadeOnAlpha32Sse2, BlitAlphaFadeOnAlpha32Mmx, true}};

void ExpectSame(const OverScene& scene)
{
    for (const OverRoutinePair& pair : kPairs) {
        OverScene a(scene), b(scene);
        pair.sse2(&a.p);
        pair.mmx(&b.p);
        ASSERT_EQ(a.dst.memory, b.dst.memory) << (pair.fade ? "fade" : "opaque") << " at " << 255 - scene.p.transparency;
        ASSERT_EQ(a.dstA.memory, b.dstA.memory) << (pair.fade ? "fade" : "opaque");
    }
}

} // namespace

// Every pair of source and destination alpha, at opacities across the range
// (255 included, which the fading walk treats as scale 256).
TEST(BlitOverAlphaSse2, EveryAlphaPairMatchesTheMmxForm)
{
    std::mt19937 rng(7);
    OverScene scene(256, 256, 1, 2);
    scene.src.Randomise(rng);
    scene.dst.Randomise(rng);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            scene.srcA.At(x, y)[0] = uint8_t(x);
            scene.dstA.At(x, y)[0] = uint8_t(y);
        }
    scene.p.sourceRect = scene.p.placeRect = scene.p.clipRect = RKRect(0, 0, 256, 256);
    for (int opacity : {255, 254, 200, 128, 97, 1, 0}) {
        scene.p.transparency = 255 - opacity;
        ExpectSame(scene);
    }
}

// Widths up to 47 (the sixteen- and eight-pixel steps and their ends), clips that start at
// unaligned columns and sources placed elsewhere than the destination.
TEST(BlitOverAlphaSse2, OddWidthsAndUnalignedStartsMatchTheMmxForm)
{
    std::mt19937 rng(11);
    for (int iter = 0; iter < 200; ++iter) {
        int w = 1 + int(rng() % 47), h = 1 + int(rng() % 3);
        OverScene scene(w + 4, h + 2, int(rng() % 4), int(rng() % 4));
        scene.src.Randomise(rng);
        scene.dst.Randomise(rng);
        scene.srcA.RandomiseAlpha(rng);
        scene.dstA.RandomiseAlpha(rng);
        int cx = int(rng() % 4), cy = int(rng() % 2), sx = int(rng() % 4), sy = int(rng() % 2);
        scene.p.clipRect = RKRect(cx, cy, cx + w, cy + h);
        scene.p.placeRect = RKRect(cx, cy, cx + w, cy + h);
        scene.p.sourceRect = RKRect(sx, sy, sx + w, sy + h);
        scene.p.transparency = int32_t(rng() % 3 == 0 ? 0 : rng() % 256);
        ExpectSame(scene);
    }
}
