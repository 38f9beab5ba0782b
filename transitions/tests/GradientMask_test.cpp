// The gradient-mask reveal: thresholds and masks against the independent
// model on both ramp paths, the picture stretched over the area as grey,
// and frames of every kind, the feathered edge against pixman's masked OVER.
#include <pixman.h>

#include <string>
#include <vector>

#include "rklib2/RKGfxLib2/IRKGradientMaskRevealTransitionBlock.h"
#include "rklib2/RKGfxLib2/RKDibLockScope.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxLib2/RKGfxSurfaceLock.h"
#include "rklib2/RKUtil2/RKCpuFeatures.h"
#include "transitions/RKGradientMaskRevealTransitionBlock.h"
#include "transitions/tests/TransitionModelRunner.h"
#include "transitions/tests/TransitionTreeTest.h"

namespace {

using GradientBlock = RKGradientMaskRevealTransitionBlock;

// Restores the processor word a test narrows.
struct MmxChoice {
    explicit MmxChoice(bool on) : saved(RKCpuGetFeatures() & RK_CPU_MMX)
    {
        if (on)
            RKCpuSetFeatures(RK_CPU_MMX);
        else
            RKCpuClearFeatures(RK_CPU_MMX);
    }
    ~MmxChoice()
    {
        RKCpuClearFeatures(RK_CPU_MMX);
        RKCpuSetFeatures(saved);
    }
    uint32_t saved;
};

class GradientMask : public TransitionTreeTest {
protected:
    RKInterfacePtr<GradientBlock> Make(int32_t feather, IRKGfxSurface* picture, int32_t start = 0, int32_t end = 1000)
    {
        RKInterfacePtr<IRKGradientMaskRevealTransitionBlock> block;
        EXPECT_TRUE(app.CreateInstance(CLSID_RKGradientMaskRevealTransitionBlock,
                                       IID_IRKGradientMaskRevealTransitionBlock, block));
        RKInterfacePtr<IRKTransitionBlock> base;
        EXPECT_TRUE(block.QueryInto(IID_IRKTransitionBlock, base));
        base->SetArea(RKRect(0, 0, 1000, 1000));
        base->SetStart(start);
        base->SetEnd(end);
        block->SetFeather(feather);
        block->SetGradient(picture);
        return RKInterfacePtr<GradientBlock>(dynamic_cast<GradientBlock*>(base.Get()));
    }
    // A 32-bit picture over r whose grey at (x, y) is (7x + 29y) mod 256,
    // counted from r's corner.
    RKInterfacePtr<RKDIBSurface> Ramp(const RKRect& r)
    {
        auto p = Picture(r, 0);
        RKDibLockScope lock(p.Get(), r, 0);
        EXPECT_TRUE(lock.GetBuffer());
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x) {
                const uint32_t g = uint32_t(7 * (x - r.left) + 29 * (y - r.top)) % 256;
                lock.GetBuffer()->SetPixel(x, y, g | g << 8 | g << 16);
            }
        return p;
    }
    RKInterfacePtr<IRKTransitionSession> Start(IRKTransitionBlock* b, const RKRect& area, int32_t kind = 1,
                                               IRKGfxDrawContextGroup* group = nullptr, IRKGfxSurface* old = nullptr)
    {
        auto s = MakeSession();
        s->AddBlock(b);
        s->Start(group, old, 1000, kind, nullptr, -1, &area, true, false, 1);
        return s;
    }
};

std::string MaskText(GradientBlock* b)
{
    IRKAlphaSurface* mask = b->GetMask();
    if (!mask)
        return "";
    const RKRect r = b->GetMaskRect();
    RKGfxSurfaceLock lock(mask, r, 1, 0);
    if (!lock.GetBits())
        return "";
    std::string out;
    for (int32_t y = r.top; y < r.bottom; ++y) {
        if (y > r.top)
            out += '/';
        for (int32_t x = r.left; x < r.right; ++x)
            out += (x > r.left ? " " : "") + std::to_string(*lock.GetBits()->GetPixelAddress(x, y));
    }
    return out;
}

} // namespace

TEST_F(GradientMask, ThresholdsOfTheWorkedCasesAndTheModel)
{
    struct Case {
        int32_t feather;
        uint32_t e, span;
        bool reversed, mmx;
        int32_t low, high;
    } cases[] = {
        {0, 500, 1000, false, false, 128, 128},   // half-way, hard edge
        {32, 500, 1000, false, true, 112, 144},   // half-way, feathered
        {32, 0, 1000, false, false, -32, 0},      // start: nothing, not even 0
        {32, 1000, 1000, false, false, 255, 255}, // end: 255 stays hidden
        {7, 1000, 1000, true, true, -7, 0},       // reversed explicit: played backwards
        {-1, 1000, 1000, true, true, 1, 1},       // automatic, MMX, reversed end
        {-1, 500, 1000, false, false, 128, 128},  // automatic without MMX
        {-1, 500, 1000, false, true, 123, 133},   // automatic with MMX: 10 wide
        {-1, 0, 1000, true, true, 256, 256},      // automatic reversed start
        {0x7FFFFFFF, 999, 1000, false, false, -65536, 255}, // wide: kept in range
        {-1000, 500, 1000, false, false, 255, -1},           // no band: nothing shown
    };
    for (const Case& c : cases) {
        const auto t = GradientBlock::ComputeThresholds(c.feather, c.e, c.span, c.reversed, c.mmx);
        EXPECT_EQ(t.low, c.low) << "feather " << c.feather << " at " << c.e;
        EXPECT_EQ(t.high, c.high) << "feather " << c.feather << " at " << c.e;
    }
    // The model over a grid of feathers, times and flags (thresholds in the
    // byte range and the ramp's reach, where the model's are exact).
    std::vector<std::string> commands;
    struct Args {
        int32_t f;
        uint32_t e, span;
        bool r, m;
    };
    std::vector<Args> args;
    for (int32_t f : {-1, 0, 1, 10, 32, 255, 300, -5})
        for (uint32_t e : {0u, 1u, 333u, 500u, 999u, 1000u})
            for (int flags = 0; flags < 4; ++flags) {
                args.push_back({f, e, 1000, (flags & 1) != 0, (flags & 2) != 0});
                commands.push_back("gradient " + std::to_string(f) + " " + std::to_string(e) + " 1000 " +
                                   std::to_string(flags & 1) + " " + std::to_string((flags & 2) >> 1));
            }
    const auto model = RunTransitionModel(commands);
    if (model.size() != commands.size())
        GTEST_SKIP() << "no python3 model";
    for (size_t i = 0; i < args.size(); ++i) {
        const auto t = GradientBlock::ComputeThresholds(args[i].f, args[i].e, args[i].span, args[i].r, args[i].m);
        EXPECT_EQ(std::to_string(t.low) + " " + std::to_string(t.high), model[i]) << commands[i];
    }
}

TEST_F(GradientMask, MasksMatchTheModelOnBothRampPaths)
{
    const RKRect area(3, 5, 40, 16); // 37 x 11: rows cut groups of four
    auto picture = Ramp(area);
    struct Case {
        int32_t feather, kind;
    } cases[] = {{10, 1}, {0, 1}, {32, 2}, {-1, 1}, {-1, 8}, {64, 16}};
    const uint32_t times[] = {0, 250, 500, 777, 1000};
    for (bool mmx : {false, true}) {
        MmxChoice choice(mmx);
        std::vector<std::string> commands;
        for (const Case& c : cases)
            for (uint32_t t : times)
                commands.push_back("gmask 37 11 " + std::to_string(c.feather) + " " + std::to_string(t) + " 1000 " +
                                   std::to_string(c.kind != 1 ? 1 : 0) + " " + std::to_string(mmx ? 1 : 0));
        const auto model = RunTransitionModel(commands);
        if (model.size() != commands.size())
            GTEST_SKIP() << "no python3 model";
        size_t k = 0;
        for (const Case& c : cases) {
            auto b = Make(c.feather, picture.Get());
            auto s = Start(b.Get(), area, c.kind);
            for (uint32_t t : times) {
                EXPECT_TRUE(b->Update(t));
                EXPECT_EQ(MaskText(b.Get()), model[k++]) << "feather " << c.feather << " kind " << c.kind << " at "
                                                         << t << (mmx ? " mmx" : " plain");
            }
            EXPECT_TRUE(b->Update(1100));
            EXPECT_FALSE(b->Update(1200));
            EXPECT_TRUE(b->IsFinished());
            s->End();
        }
    }
    // Feather 10 half-way: the value 5 under high ramps to 128 plainly and
    // to 127 on the four-lane path (g = 128 lies at (10, 2)).
    for (bool mmx : {false, true}) {
        MmxChoice choice(mmx);
        auto b = Make(10, picture.Get());
        auto s = Start(b.Get(), area);
        b->Update(500);
        EXPECT_EQ(b->GetHighThreshold(), 133);
        EXPECT_EQ(b->GetMask()->GetAlphaAt(RKPoint(13, 7)), mmx ? 127 : 128);
        s->End();
    }
}

TEST_F(GradientMask, PicturesAreStretchedAsGreyAndSpansEndAtOnce)
{
    // A 2 x 1 picture, dark blue-green on the left and white on the right,
    // over a 40 x 6 area: each half takes its colour's nearest grey.
    auto picture = Picture(RKRect(0, 0, 2, 1), 0);
    {
        RKDibLockScope lock(picture.Get(), RKRect(0, 0, 2, 1), 0);
        lock.GetBuffer()->SetPixel(0, 0, 0x00306090);
        lock.GetBuffer()->SetPixel(1, 0, 0x00FFFFFF);
    }
    const RKRect area(10, 10, 50, 16);
    auto b = Make(0, picture.Get());
    auto s = Start(b.Get(), area);
    IRKAlphaSurface* g = b->GetGradientSurface();
    ASSERT_TRUE(g);
    EXPECT_EQ(g->GetRect(), area);
    for (int32_t y = 10; y < 16; ++y) {
        EXPECT_EQ(g->GetAlphaAt(RKPoint(10, y)), 0x60);
        EXPECT_EQ(g->GetAlphaAt(RKPoint(29, y)), 0x60);
        EXPECT_EQ(g->GetAlphaAt(RKPoint(30, y)), 255);
        EXPECT_EQ(g->GetAlphaAt(RKPoint(49, y)), 255);
    }
    b->Update(500); // 128: the left half shown, the right not
    EXPECT_EQ(b->GetMask()->GetAlphaAt(RKPoint(12, 12)), 255);
    EXPECT_EQ(b->GetMask()->GetAlphaAt(RKPoint(40, 12)), 0);
    s->End();
    // No duration: the end state at once, finished at the next step.
    auto z = Make(32, picture.Get(), 300, 300);
    auto sz = Start(z.Get(), area);
    EXPECT_TRUE(z->Update(300));
    EXPECT_EQ(z->GetLowThreshold(), 255);
    EXPECT_EQ(z->GetMask()->GetAlphaAt(RKPoint(12, 12)), 255);
    EXPECT_TRUE(z->Update(310));
    EXPECT_FALSE(z->Update(320));
    sz->End();
    // Without a picture the cleared plane is revealed first and whole.
    auto n = Make(0, nullptr);
    auto sn = Start(n.Get(), area);
    n->Update(10);
    EXPECT_EQ(n->GetMask()->GetAlphaAt(RKPoint(30, 12)), 255);
    sn->End();
}

namespace {
class GradientFrames : public GradientMask, public ::testing::WithParamInterface<int32_t> {};
} // namespace

// Frames in a compositing tree: with a hard edge each pixel is wholly the
// incoming or the outgoing picture as the mask and the kind say; with a
// feather the band is pixman's OVER of the incoming picture through the
// mask onto the outgoing one (within the masked copy's rounding).
TEST_P(GradientFrames, FramesComposeThroughTheMask)
{
    const int32_t depth = GetParam();
    const RKRect area(0, 0, 48, 20);
    auto picture = Ramp(area);
    for (int32_t kind : {1, 2, 8, 16}) {
        for (int32_t feather : {0, 40}) {
            if (feather && (depth != 32 || kind != 1))
                continue;
            auto [root, group, leaf] = MakeScene(area, depth, 9);
            auto old = Picture(area, 0x204060, depth);
            auto b = Make(feather, picture.Get());
            auto s = Start(b.Get(), area, kind, group.Get(), old.Get());
            for (uint32_t t : {0u, 400u, 650u}) {
                s->Update(t);
                root->RenderBuffer();
                auto frame = SurfaceOf(root.Get());
                auto incoming = SurfaceOf(group.Get());
                ASSERT_TRUE(frame && incoming);
                RKDibLockScope f(frame.Get(), area, 1), n(incoming.Get(), area, 1), o(old.Get(), area, 1);
                ASSERT_TRUE(f.GetBuffer() && n.GetBuffer() && o.GetBuffer());
                const RKGfxPixelBuffer* first = kind == 16 ? n.GetBuffer() : o.GetBuffer();
                const RKGfxPixelBuffer* second = kind == 16 ? o.GetBuffer() : n.GetBuffer();
                int32_t wrong = 0;
                if (feather == 0) {
                    for (int32_t y = 0; y < 20; ++y)
                        for (int32_t x = 0; x < 48; ++x) {
                            const bool set = b->GetMask()->GetAlphaAt(RKPoint(x, y)) == 255;
                            const bool showsSecond = kind == 8 ? !set : set;
                            wrong += f.GetBuffer()->GetPixel(x, y) !=
                                     (showsSecond ? second : first)->GetPixel(x, y);
                        }
                    EXPECT_EQ(wrong, 0) << "kind " << kind << " depth " << depth << " at " << t;
                    continue;
                }
                // pixman: x8r8g8b8 incoming OVER the outgoing through an a8 mask.
                std::vector<uint32_t> src(48 * 20), dst(48 * 20);
                std::vector<uint8_t> mask(48 * 20);
                for (int32_t y = 0; y < 20; ++y)
                    for (int32_t x = 0; x < 48; ++x) {
                        src[size_t(y * 48 + x)] = second->GetPixel(x, y);
                        dst[size_t(y * 48 + x)] = first->GetPixel(x, y);
                        mask[size_t(y * 48 + x)] = b->GetMask()->GetAlphaAt(RKPoint(x, y));
                    }
                pixman_image_t* ps = pixman_image_create_bits(PIXMAN_x8r8g8b8, 48, 20, src.data(), 48 * 4);
                pixman_image_t* pd = pixman_image_create_bits(PIXMAN_x8r8g8b8, 48, 20, dst.data(), 48 * 4);
                pixman_image_t* pm = pixman_image_create_bits(PIXMAN_a8, 48, 20,
                                                              reinterpret_cast<uint32_t*>(mask.data()), 48);
                pixman_image_composite32(PIXMAN_OP_OVER, ps, pm, pd, 0, 0, 0, 0, 0, 0, 48, 20);
                pixman_image_unref(ps);
                pixman_image_unref(pd);
                pixman_image_unref(pm);
                // The masked copy weights by (mask x level) >> 8 and blends
                // in shifts of 8: up to 3 levels under the exact mix.
                constexpr int kBandTolerance = 3;
                int32_t banded = 0;
                for (int32_t y = 0; y < 20; ++y)
                    for (int32_t x = 0; x < 48; ++x) {
                        const uint32_t got = f.GetBuffer()->GetPixel(x, y), want = dst[size_t(y * 48 + x)];
                        const uint8_t m = mask[size_t(y * 48 + x)];
                        banded += m != 0 && m != 255;
                        for (int sh : {0, 8, 16})
                            wrong += std::abs(int(got >> sh & 0xFF) - int(want >> sh & 0xFF)) > kBandTolerance;
                    }
                EXPECT_EQ(wrong, 0) << "feathered at " << t;
                if (t)
                    EXPECT_GT(banded, 0);
            }
            s->End();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, GradientFrames, ::testing::Values(15, 16, 24, 32));
