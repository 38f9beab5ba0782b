// The block base, the simple block, the masked-reveal base and the blur
// kernels, each on their worked cases.
#include <cstring>

#include "rklib2/RKGfxLib2/IRKAlphaSurface.h"
#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKDibLockScope.h"
#include "rklib2/RKGfxUtil/RKGfxRegion.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxLib2/RKGfxPixelFormat.h"
#include "rklib2/RKGfxObject/RKBlurJob.h"
#include "transitions/RKMaskedRevealTransitionBlock.h"
#include "transitions/RKRevealTransitionBlock.h"
#include "transitions/RKSimpleTransitionBlock.h"
#include "transitions/RKZoomTransitionBlock.h"
#include "transitions/tests/TransitionTestSupport.h"

namespace {

class CountingBlock : public RKTransitionBlock {
public:
    void Draw(IRKGfxSurface*, IRKGfxSurface*, IRKGfxDrawTarget*, const RKGfxRegion&, bool) override {}
    bool Update(uint32_t elapsed) override
    {
        updates.push_back(elapsed);
        return true;
    }
    std::vector<uint32_t> updates;
};

// A masked-reveal block whose pattern is a fixed left half.
class HalfMaskBlock : public RKMaskedRevealTransitionBlock {
public:
    bool Update(uint32_t) override
    {
        if (m_mask) {
            m_mask->FillRect(m_newArea, 0);
            RKRect left = m_newArea;
            left.right = left.left + left.Width() / 2;
            m_mask->FillRect(left, 255);
        }
        return true;
    }
};

struct Buffer {
    Buffer(int32_t w, int32_t h, int32_t bpp)
        : pixels(size_t(w * h * ((bpp + 7) / 8))), alpha(size_t(w * h), 255)
    {
        px.format.bitsPerPixel = bpp;
        px.rect = RKRect(0, 0, w, h);
        px.pitch = w * ((bpp + 7) / 8);
        px.bits = pixels.data();
        al.format.bitsPerPixel = 8;
        al.rect = px.rect;
        al.pitch = w;
        al.bits = alpha.data();
    }
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> alpha;
    RKGfxPixelBuffer px, al;
};

} // namespace

using Blocks = TransitionTest;

TEST_F(Blocks, BaseTimesAndAreasArePerMille)
{
    RKInterfacePtr<CountingBlock> b;
    b.Attach(new CountingBlock);
    b->SetArea(RKRect(500, 0, 1000, 1000));
    b->SetStart(250);
    b->SetEnd(750);
    auto s = StartDetached({b.Get()}, 1000, RKRect(10, 20, 110, 70), 8);
    EXPECT_EQ(b->GetStartTime(), 250);
    EXPECT_EQ(b->GetEndTime(), 750);
    EXPECT_EQ(b->GetCurrentTime(), 250);
    EXPECT_EQ(b->updates, std::vector<uint32_t>{250}); // Begin steps once
    EXPECT_EQ(b->GetNewArea(), RKRect(60, 20, 110, 70));
    EXPECT_EQ(b->GetOldArea(), RKRect(60, 20, 110, 70));
    EXPECT_TRUE(b->IsReversed()); // kind 8 reverses the base
    struct Row {
        RKRect area, rect, placed;
    } rows[] = {{{0, 0, 1000, 1000}, {10, 20, 110, 70}, {10, 20, 110, 70}},
                {{0, 0, 333, 333}, {0, 0, 100, 100}, {0, 0, 33, 33}},
                {{-500, 0, 1500, 1000}, {0, 0, 100, 10}, {-50, 0, 150, 10}}};
    for (const Row& r : rows)
        EXPECT_EQ(RKTransitionBlock::PlacePerMille(r.area, r.rect), r.placed);
    s->End();
}

TEST_F(Blocks, SimpleBlockRunsAndEnds)
{
    RKInterfacePtr<RKSimpleTransitionBlock> b;
    b.Attach(new RKSimpleTransitionBlock);
    b->SetArea(RKRect(0, 0, 1000, 1000));
    b->SetStart(0);
    b->SetEnd(1000);
    b->SetStartRect(RKRect(0, 0, 0, 1000));
    b->SetOpacity(256, 0, 1);
    auto s = StartDetached({b.Get()}, 1000, RKRect(0, 0, 200, 100));
    EXPECT_TRUE(b->Update(500));
    EXPECT_EQ(b->GetCurrentRect(), RKRect(0, 0, 100, 100));
    EXPECT_EQ(b->GetOpacityValue(), 256 - 256 / 4); // square curve at half
    EXPECT_TRUE(b->Update(1000));
    EXPECT_TRUE(b->Update(1016)); // shows the end state once more
    EXPECT_FALSE(b->Update(1032));
    EXPECT_TRUE(b->IsFinished());
    s->End();
    // A zero span answers false without finishing.
    RKInterfacePtr<RKSimpleTransitionBlock> z;
    z.Attach(new RKSimpleTransitionBlock);
    z->SetArea(RKRect(0, 0, 1000, 1000));
    z->SetStart(400);
    z->SetEnd(400);
    auto t = StartDetached({z.Get()}, 1000, RKRect(0, 0, 200, 100));
    EXPECT_FALSE(z->Update(400));
    EXPECT_FALSE(z->IsFinished());
    t->End();
}

TEST_F(Blocks, ReversedKindsRunTheValuesBackAndSwapTheRevealRectangles)
{
    RKInterfacePtr<RKRevealTransitionBlock> b;
    b.Attach(new RKRevealTransitionBlock);
    b->SetArea(RKRect(0, 0, 1000, 1000));
    b->SetStart(0);
    b->SetEnd(1000);
    b->SetStartRect(RKRect(0, 0, 0, 1000));
    b->SetBlurX(0, 8, 0);
    auto s = StartDetached({b.Get()}, 1000, RKRect(0, 0, 100, 100), 2);
    EXPECT_EQ(b->GetStartRect(), RKRect(0, 0, 1000, 1000));
    EXPECT_EQ(b->GetEndRect(), RKRect(0, 0, 0, 1000));
    b->Update(250);
    EXPECT_EQ(b->GetCurrentRect(), RKRect(0, 0, 75, 100)); // shrinking
    EXPECT_EQ(b->GetBlurXValue(), 6);                      // from the end value back
    // A second Prepare with the flag set swaps them back.
    b->SetKind(2);
    EXPECT_EQ(b->GetStartRect(), RKRect(0, 0, 0, 1000));
    s->End();
}

TEST_F(Blocks, ZoomScalesTheWholePictureIntoTheCurrentRectangle)
{
    RKInterfacePtr<RKZoomTransitionBlock> b;
    b.Attach(new RKZoomTransitionBlock);
    b->SetArea(RKRect(0, 0, 1000, 1000));
    b->SetStart(0);
    b->SetEnd(1000);
    b->SetStartRect(RKRect(500, 500, 500, 500));
    auto s = StartDetached({b.Get()}, 1000, RKRect(0, 0, 200, 100));
    b->Update(500);
    EXPECT_EQ(b->GetCurrentRect(), RKRect(50, 25, 150, 75));
    EXPECT_EQ(b->GetCurrentSourceRect(), RKRect(0, 0, 200, 100));
    s->End();
}

TEST_F(Blocks, MaskedRevealInvertsByPassAndKind)
{

    const RKRect r(0, 0, 8, 4);
    RKInterfacePtr<HalfMaskBlock> b;
    b.Attach(new HalfMaskBlock);
    b->SetArea(RKRect(0, 0, 1000, 1000));
    b->SetStart(0);
    b->SetEnd(1000);
    for (int32_t kind : {1, 2}) {
        auto s = StartDetached({b.Get()}, 1000, r, kind);
        ASSERT_NE(b->GetMask(), nullptr);
        auto make = [&](uint32_t colour) {
            RKInterfacePtr<RKDIBSurface> p;
            p.Attach(new RKDIBSurface(nullptr, nullptr));
            EXPECT_TRUE(p->CreateWithDepth(r, 32));
            p->FillRect(r, colour);
            return p;
        };
        auto target = make(0x000000), picture = make(0x0000FF);
        b->Update(10);
        b->Draw(picture.Get(), nullptr, static_cast<IRKGfxDrawTarget*>(target.Get()), RKGfxRegion(r), false);
        RKDibLockScope lock(target.Get(), r, 1);
        const uint32_t left = lock.GetBuffer()->GetPixel(1, 1), right = lock.GetBuffer()->GetPixel(6, 1);
        // The second pass shows the picture where the mask is set (kind 1),
        // where it is clear for the reversed kinds.
        EXPECT_EQ(left, kind == 1 ? 0x0000FFu : 0u) << kind;
        EXPECT_EQ(right, kind == 1 ? 0u : 0x0000FFu) << kind;
        s->End();
    }
    // A second Begin with a larger area resizes the same mask.
    IRKAlphaSurface* mask = b->GetMask();
    auto s = StartDetached({b.Get()}, 1000, RKRect(0, 0, 40, 40));
    EXPECT_EQ(b->GetMask(), mask);
    EXPECT_EQ(b->GetMaskRect(), RKRect(0, 0, 40, 40));
    s->End();
}

TEST(BlurKernels, OpaqueAreasStayOpaqueWithTheirColourAndEdgesFade)
{
    for (int32_t bpp : {16, 24, 32}) {
        Buffer src(20, 6, bpp), dst(20, 6, bpp);
        // One colour everywhere: 16-bit 0x7BEF, else (0x40, 0x80, 0xC0).
        for (int32_t i = 0; i < 20 * 6; ++i) {
            uint8_t* p = src.pixels.data() + i * (bpp / 8);
            if (bpp == 16)
                p[0] = 0xEF, p[1] = 0x7B;
            else
                p[0] = 0x40, p[1] = 0x80, p[2] = 0xC0;
        }
        const RKRect r(0, 0, 20, 6);
        RKBlurInStrips(&src.px, &src.al, &dst.px, &dst.al, r, 5, RKBlurKernelFor(bpp, false), false);
        EXPECT_EQ(dst.alpha[2 * 20 + 10], 255) << bpp;
        EXPECT_LT(dst.alpha[2 * 20 + 0], 255) << bpp; // pixels outside count as clear
        const uint8_t* mid = dst.pixels.data() + (2 * 20 + 10) * (bpp / 8);
        const uint8_t* edge = dst.pixels.data() + (2 * 20 + 0) * (bpp / 8);
        if (bpp == 16) {
            // Expanded to 8 bits and packed again, the colour comes back.
            const uint32_t v = uint32_t(mid[0] | mid[1] << 8);
            EXPECT_NEAR(int32_t(v & 0x1F), 0x0F, 1);
            EXPECT_NEAR(int32_t((v >> 5) & 0x3F), 0x1F, 1);
            EXPECT_NEAR(int32_t(v >> 11), 0x0F, 1);
        } else {
            EXPECT_EQ(mid[0], 0x40);
            EXPECT_EQ(mid[2], 0xC0);
            EXPECT_NEAR(edge[2], 0xC0, 2); // the hue survives the fading alpha
        }
    }
}

TEST(BlurKernels, WindowsAndStrips)
{
    // One opaque pixel in a clear row: the window size decides how far it
    // spreads (sizes 0, 1 give 1 pixel; 2, 3 give 3; 4, 5 give 5).
    struct Row {
        int32_t size, spread;
    } rows[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}};
    for (const Row& row : rows) {
        Buffer src(11, 1, 32), dst(11, 1, 32);
        std::fill(src.alpha.begin(), src.alpha.end(), 0);
        src.alpha[5] = 255;
        src.pixels[5 * 4 + 2] = 200;
        RKBlurRow32(&src.px, &src.al, &dst.px, &dst.al, &src.px.rect, row.size);
        int32_t lit = 0;
        for (int32_t x = 0; x < 11; ++x)
            lit += dst.alpha[size_t(x)] != 0;
        EXPECT_EQ(lit, 2 * row.spread + 1) << row.size;
        EXPECT_NEAR(dst.pixels[5 * 4 + 2], 200, 2) << row.size; // divided by its own alpha again
    }
    // Four strips give what one call over the whole area gives, columns too.
    Buffer src(13, 10, 24), a(13, 10, 24), b(13, 10, 24);
    for (size_t i = 0; i < src.pixels.size(); ++i)
        src.pixels[i] = uint8_t(i * 37 + 11);
    for (size_t i = 0; i < src.alpha.size(); ++i)
        src.alpha[i] = uint8_t(i * 53);
    const RKRect r(0, 0, 13, 10);
    for (bool columns : {false, true}) {
        RKBlurInStrips(&src.px, &src.al, &a.px, &a.al, r, 3, RKBlurKernelFor(24, columns), columns);
        RKBlurKernelFor(24, columns)(&src.px, &src.al, &b.px, &b.al, &r, 3);
        EXPECT_EQ(a.pixels, b.pixels);
        EXPECT_EQ(a.alpha, b.alpha);
    }
    EXPECT_EQ(RKBlurKernelFor(8, false), nullptr);
    EXPECT_EQ(RKBlurReciprocalTable[0], 65535u);
    EXPECT_EQ(RKBlurReciprocalTable[3], 21845u);
}
