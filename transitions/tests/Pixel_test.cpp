// The pixel block: its reveal mask against the independent model for the
// three patterns (the dissolve seeded as the player seeds its generator),
// areas that cut cells and lines, the halfway counts and the ends.
#include "rklib2/RKGfxLib2/IRKPixelTransitionBlock.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxLib2/RKGfxSurfaceLock.h"
#include "rklib2/RKUtil2/RKRand.h"
#include "transitions/RKPixelTransitionBlock.h"
#include "transitions/tests/TransitionTestSupport.h"

namespace {

using PixelBlock = TransitionTest;

RKInterfacePtr<RKPixelTransitionBlock> MakePixel(RKApp& app, int32_t pattern, int32_t start = 0, int32_t end = 1000)
{
    RKInterfacePtr<IRKPixelTransitionBlock> block;
    EXPECT_TRUE(app.CreateInstance(CLSID_RKPixelTransitionBlock, IID_IRKPixelTransitionBlock, block));
    RKInterfacePtr<IRKTransitionBlock> base;
    EXPECT_TRUE(block.QueryInto(IID_IRKTransitionBlock, base));
    base->SetArea(RKRect(0, 0, 1000, 1000));
    base->SetStart(start);
    base->SetEnd(end);
    block->SetPattern(&pattern);
    return RKInterfacePtr<RKPixelTransitionBlock>(dynamic_cast<RKPixelTransitionBlock*>(base.Get()));
}

// The mask as the model prints it: rows of 0 and 1 joined by "/".
std::string MaskText(RKPixelTransitionBlock* b)
{
    IRKAlphaSurface* mask = b->GetMask();
    if (!mask)
        return "";
    const RKRect r = b->GetMaskRect();
    RKGfxSurfaceLock lock(mask, r, 1, 0);
    const RKGfxPixelBuffer* bits = lock.GetBits();
    if (!bits)
        return "";
    std::string out;
    for (int32_t y = r.top; y < r.bottom; ++y) {
        if (y > r.top)
            out += '/';
        for (int32_t x = r.left; x < r.right; ++x) {
            const uint8_t v = *bits->GetPixelAddress(x, y);
            out += v == 255 ? '1' : v == 0 ? '0' : '?';
        }
    }
    return out;
}

} // namespace

TEST_F(PixelBlock, MasksMatchTheModel)
{
    struct Case {
        int32_t pattern;
        RKRect area;
        uint32_t seed;
    } cases[] = {
        {0, RKRect(0, 0, 20, 20), 7},   {0, RKRect(5, 3, 42, 24), 1234}, {1, RKRect(0, 0, 20, 20), 1},
        {1, RKRect(2, 2, 7, 12), 1},    {2, RKRect(0, 0, 10, 3), 1},     {2, RKRect(10, 10, 43, 27), 1},
        {3, RKRect(0, 0, 12, 12), 1},
    };
    const uint32_t times[] = {0, 1, 250, 500, 501, 999, 1000};
    std::vector<std::string> commands;
    for (const Case& c : cases)
        for (uint32_t t : times) {
            const uint32_t w = uint32_t(c.area.Width()), h = uint32_t(c.area.Height());
            const uint32_t total = c.pattern == 0 ? 256 : c.pattern == 1 ? 16 : c.pattern == 2 ? w + h : 0;
            commands.push_back("pixel " + std::to_string(c.pattern) + " " + std::to_string(w) + " " +
                               std::to_string(h) + " " + std::to_string(c.seed) + " " +
                               std::to_string(uint64_t(t) * total / 1000));
        }
    const std::vector<std::string> model = RunTransitionModel(commands);
    if (model.size() != commands.size())
        GTEST_SKIP() << "no python3 model";
    size_t k = 0;
    for (const Case& c : cases) {
        auto b = MakePixel(app, c.pattern);
        RKSRand(c.seed);
        auto s = StartDetached({b.Get()}, 1000, c.area);
        for (uint32_t t : times) {
            EXPECT_TRUE(b->Update(t));
            EXPECT_EQ(MaskText(b.Get()), model[k++]) << "pattern " << c.pattern << " at " << t;
        }
        EXPECT_TRUE(b->Update(1200)); // completes and still runs
        EXPECT_FALSE(b->Update(1216));
        EXPECT_TRUE(b->IsFinished());
        s->End();
    }
}

TEST_F(PixelBlock, HalfwayCountsRepeatsAndSpans)
{
    const RKRect area(0, 0, 40, 24);
    struct Row {
        int32_t pattern;
        uint32_t total;
    } rows[] = {{0, 256}, {1, 16}, {2, 64}};
    for (const Row& r : rows) {
        auto b = MakePixel(app, r.pattern);
        auto s = StartDetached({b.Get()}, 1000, area);
        EXPECT_EQ(b->GetTotalSteps(), r.total);
        EXPECT_EQ(b->GetStepsDone(), 0u);
        b->Update(500);
        EXPECT_EQ(b->GetStepsDone(), r.total / 2);
        const std::string once = MaskText(b.Get());
        b->Update(500);
        b->Update(400); // an earlier time takes nothing back
        EXPECT_EQ(b->GetStepsDone(), r.total / 2);
        EXPECT_EQ(MaskText(b.Get()), once);
        s->End();
    }
    // Cells cut by the area's edge: 2 x 2 cells for 20 x 20.
    auto d = MakePixel(app, 0);
    auto s = StartDetached({d.Get()}, 1000, RKRect(0, 0, 20, 20));
    EXPECT_EQ(d->GetCellOffsets().size(), 4u);
    s->End();
    // No duration: everything at once, finished at the next step.
    auto z = MakePixel(app, 1, 300, 300);
    auto sz = StartDetached({z.Get()}, 1000, area);
    EXPECT_TRUE(z->Update(300));
    EXPECT_EQ(MaskText(z.Get()).find('0'), std::string::npos);
    EXPECT_TRUE(z->Update(310));
    EXPECT_FALSE(z->Update(320));
    sz->End();
}
