// The blind and slide blocks: their parts and offsets against the
// independent model over tables of styles, flags, kinds and times, the
// worked cases, the mended counts and spans, and whole frames at every depth.
#include <cstdio>
#include <sstream>

#include "rklib2/RKGfxLib2/IRKBlindTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKPixelTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKSlideTransitionBlock.h"
#include "rklib2/RKGfxLib2/RKDibLockScope.h"
#include "transitions/tests/TransitionTreeTest.h"
#include "rklib2/RKGfxLib2/IRKScrollAngleTransitionBlock.h"
#include "transitions/RKBlindTransitionBlock.h"
#include "transitions/RKScrollAngleTransitionBlock.h"
#include "transitions/RKSlideTransitionBlock.h"
#include "transitions/tests/TransitionModelRunner.h"

namespace {

class BlindSlide : public TransitionTreeTest {
protected:
    RKInterfacePtr<IRKTransitionSession> Session() { return MakeSession(); }
    // A blind as its data creates it, started on no group over rect.
    RKInterfacePtr<RKBlindTransitionBlock> Blind(int32_t n, int32_t style, int32_t inPlace, int32_t across)
    {
        RKInterfacePtr<IRKSimpleTransitionBlock> block;
        EXPECT_TRUE(app.CreateInstance(CLSID_RKBlindTransitionBlock, IID_IRKSimpleTransitionBlock, block));
        RKInterfacePtr<IRKBlindTransitionBlock> blind;
        RKInterfacePtr<IRKTransitionBlock> base;
        EXPECT_TRUE(block.QueryInto(IID_IRKBlindTransitionBlock, blind) &&
                    block.QueryInto(IID_IRKTransitionBlock, base));
        block->SetStartRect(RKRect(0, 0, 1000, 1000));
        base->SetArea(RKRect(0, 0, 1000, 1000));
        base->SetStart(0);
        base->SetEnd(1000);
        blind->SetSlatCount(n);
        blind->SetStyle(style);
        blind->SetInPlace(inPlace);
        blind->SetAcross(across);
        return RKInterfacePtr<RKBlindTransitionBlock>(dynamic_cast<RKBlindTransitionBlock*>(base.Get()));
    }
    RKInterfacePtr<RKSlideTransitionBlock> Slide(int32_t direction, int32_t start = 0, int32_t end = 1000)
    {
        RKInterfacePtr<IRKTransitionBlock> base;
        EXPECT_TRUE(app.CreateInstance(CLSID_RKSlideTransitionBlock, IID_IRKTransitionBlock, base));
        RKInterfacePtr<IRKSlideTransitionBlock> slide;
        EXPECT_TRUE(base.QueryInto(IID_IRKSlideTransitionBlock, slide));
        base->SetArea(RKRect(0, 0, 1000, 1000));
        base->SetStart(start);
        base->SetEnd(end);
        slide->SetDirection(&direction);
        return RKInterfacePtr<RKSlideTransitionBlock>(dynamic_cast<RKSlideTransitionBlock*>(base.Get()));
    }
};

// The strips along the slats' axis, as the block holds them.
std::string Strips(RKBlindTransitionBlock* b, bool across)
{
    std::ostringstream o;
    for (int32_t i = 0; i < b->GetStripCount(); ++i) {
        const RKRect& in = b->GetIncomingPart(i);
        const RKRect& out = b->GetOutgoingPart(i);
        const RKPoint& s = b->GetShift(i);
        o << (i ? ";" : "") << (across ? in.left : in.top) << " " << (across ? in.right : in.bottom) << " "
          << (across ? out.left : out.top) << " " << (across ? out.right : out.bottom) << " "
          << (across ? s.x : s.y);
    }
    return o.str();
}

} // namespace

TEST_F(BlindSlide, BlindPartsMatchTheModel)
{
    struct Step {
        int32_t style, inPlace, across, n, kind;
        RKRect rect;
    };
    std::vector<Step> steps;
    for (int32_t style : {0, 1, 2, 3})
        for (int32_t inPlace : {0, 1})
            for (int32_t across : {0, 1})
                for (int32_t kind : {1, 2, 8, 16})
                    steps.push_back({style, inPlace, across, style == 2 ? 7 : 4, kind, RKRect(10, 20, 411, 321)});
    const uint32_t times[] = {0, 1, 250, 499, 500, 777, 1000};
    std::vector<std::string> commands;
    for (const Step& st : steps)
        for (uint32_t t : times) {
            const int32_t c = 1000, b = (st.kind == 1) ? int32_t(t) : c - int32_t(t);
            const int32_t a0 = st.across ? st.rect.left : st.rect.top, a1 = st.across ? st.rect.right : st.rect.bottom;
            commands.push_back("blind " + std::to_string(st.style) + " " + std::to_string(st.inPlace) + " " +
                               std::to_string(st.across) + " " + std::to_string(st.n) + " " + std::to_string(a0) +
                               " " + std::to_string(a1) + " " + std::to_string(b) + " " + std::to_string(c));
        }
    const std::vector<std::string> model = RunTransitionModel(commands);
    if (model.size() != commands.size())
        GTEST_SKIP() << "no python3 model";
    size_t k = 0;
    for (const Step& st : steps) {
        auto b = Blind(st.n, st.style, st.inPlace, st.across);
        auto s = Session();
        s->AddBlock(b.Get());
        s->Start(nullptr, nullptr, 1000, st.kind, nullptr, -1, &st.rect, true, false, 1);
        for (uint32_t t : times) {
            b->Update(t);
            EXPECT_EQ(Strips(b.Get(), st.across != 0), model[k++])
                << "style " << st.style << " in place " << st.inPlace << " across " << st.across << " kind "
                << st.kind << " at " << t;
            // Along the other axis every part spans the area.
            for (int32_t i = 0; i < b->GetStripCount(); ++i) {
                const RKRect& in = b->GetIncomingPart(i);
                EXPECT_EQ(st.across ? in.top : in.left, st.across ? st.rect.top : st.rect.left);
                EXPECT_EQ(st.across ? in.bottom : in.right, st.across ? st.rect.bottom : st.rect.right);
            }
        }
        s->End();
    }
}

TEST_F(BlindSlide, BlindWorkedCasesCountsAndSpans)
{
    const RKRect area(0, 0, 400, 100);
    {
        // Four slats on 400 px at half time, style 0: each slat's first 50 px.
        auto b = Blind(4, 0, 1, 1);
        auto s = Session();
        s->AddBlock(b.Get());
        s->Start(nullptr, nullptr, 1000, 1, nullptr, -1, &area, true, false, 1);
        b->Update(500);
        ASSERT_EQ(b->GetStripCount(), 4);
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(b->GetIncomingPart(i), RKRect(100 * i, 0, 100 * i + 50, 100));
            EXPECT_EQ(b->GetOutgoingPart(i), RKRect(100 * i + 50, 0, 100 * i + 100, 100));
        }
        // Each growth makes room for three more: 4 strips hold 6.
        EXPECT_EQ(b->GetIncomingCapacity(), 6);
        s->End();
    }
    {
        // Slats 101 wide, style 2, at the end: line 101 of each stays out.
        const RKRect wide(0, 0, 404, 10);
        auto b = Blind(4, 2, 1, 1);
        auto s = Session();
        s->AddBlock(b.Get());
        s->Start(nullptr, nullptr, 1000, 1, nullptr, -1, &wide, true, false, 1);
        b->Update(1000);
        for (int32_t slat = 0; slat < 4; ++slat) {
            const int32_t s0 = 101 * slat;
            EXPECT_EQ(b->GetIncomingPart(2 * slat), RKRect(s0 + 50, 0, s0 + 100, 10));
            EXPECT_EQ(b->GetIncomingPart(2 * slat + 1), RKRect(s0, 0, s0 + 50, 10));
        }
        s->End();
    }
    struct Count {
        int32_t asked, used;
    } counts[] = {{0, 1}, {-5, 1}, {1, 1}, {400, 400}, {401, 400}, {1 << 30, 400}};
    for (const Count& c : counts) {
        auto b = Blind(c.asked, 0, 1, 1);
        auto s = Session();
        s->AddBlock(b.Get());
        s->Start(nullptr, nullptr, 1000, 1, nullptr, -1, &area, true, false, 1);
        EXPECT_EQ(b->GetStripCount(), c.used) << c.asked;
        s->End();
    }
    {
        // No duration: the end state at once, finished at the next step.
        auto b = Blind(4, 0, 1, 1);
        b->SetEnd(0);
        auto s = Session();
        s->AddBlock(b.Get());
        s->Start(nullptr, nullptr, 1000, 1, nullptr, -1, &area, true, false, 1);
        EXPECT_EQ(b->GetIncomingPart(0), RKRect(0, 0, 100, 100));
        EXPECT_TRUE(b->Update(16));
        EXPECT_FALSE(b->Update(32));
        EXPECT_TRUE(b->IsFinished());
        s->End();
    }
    {
        // A later start: nothing opens before it.
        auto b = Blind(4, 0, 1, 1);
        b->SetStart(500);
        auto s = Session();
        s->AddBlock(b.Get());
        s->Start(nullptr, nullptr, 1000, 1, nullptr, -1, &area, true, false, 1);
        EXPECT_TRUE(b->Update(250));
        EXPECT_EQ(b->GetIncomingPart(0).Width(), 0);
        b->Update(750);
        EXPECT_EQ(b->GetIncomingPart(0).Width(), 50);
        s->End();
    }
}

TEST_F(BlindSlide, SlideOffsetsMatchTheModel)
{
    const RKRect area(30, 40, 230, 140); // 200 x 100
    const uint32_t times[] = {0, 1, 250, 500, 999, 1000};
    std::vector<std::string> commands;
    for (int32_t dir : {0, 1, 2, 3, 7})
        for (uint32_t t : times)
            commands.push_back("slide " + std::to_string(dir) + " 200 100 " + std::to_string(t) + " 1000");
    const std::vector<std::string> model = RunTransitionModel(commands);
    if (model.size() != commands.size())
        GTEST_SKIP() << "no python3 model";
    size_t k = 0;
    for (int32_t dir : {0, 1, 2, 3, 7}) {
        auto b = Slide(dir);
        auto s = Session();
        s->AddBlock(b.Get());
        s->Start(nullptr, nullptr, 1000, 1, nullptr, -1, &area, true, false, 1);
        for (uint32_t t : times) {
            EXPECT_TRUE(b->Update(t));
            char got[64];
            std::snprintf(got, sizeof got, "%d %d %d %d", b->GetIncomingOffset().x, b->GetIncomingOffset().y,
                          b->GetOutgoingOffset().x, b->GetOutgoingOffset().y);
            EXPECT_EQ(got, model[k++]) << "direction " << dir << " at " << t;
        }
        // Past the end: the end positions, then finished.
        EXPECT_TRUE(b->Update(1500));
        EXPECT_FALSE(b->Update(1516));
        EXPECT_TRUE(b->IsFinished());
        s->End();
    }
    // The worked case: direction 0, width 200, at 250 ms.
    auto b = Slide(0);
    auto s = Session();
    s->AddBlock(b.Get());
    s->Start(nullptr, nullptr, 1000, 1, nullptr, -1, &area, true, false, 1);
    b->Update(250);
    EXPECT_EQ(b->GetIncomingOffset().x, 150);
    EXPECT_EQ(b->GetOutgoingOffset().x, -50);
    s->End();
    // No duration: at the end positions at once.
    auto z = Slide(2, 300, 300);
    auto s2 = Session();
    s2->AddBlock(z.Get());
    s2->Start(nullptr, nullptr, 1000, 1, nullptr, -1, &area, true, false, 1);
    EXPECT_EQ(z->GetIncomingOffset().x, 0);
    EXPECT_EQ(z->GetOutgoingOffset().x, 200);
    s2->End();
}

namespace {
class BlindSlideFrames : public BlindSlide, public ::testing::WithParamInterface<int32_t> {};
} // namespace

// Whole frames in a compositing tree: where the model's parts put the
// incoming picture (with its shift) and the outgoing one, the frame has
// exactly their pixels.
TEST_P(BlindSlideFrames, FramesShowThePartsThePicturesMake)
{
    const int32_t depth = GetParam();
    const RKRect area(0, 0, 96, 64);
    struct Case {
        const char* name;
        bool slide;
        int32_t a, b, c, d; // blind: n, style, in place, across; slide: direction
        int32_t kind;
    } cases[] = {
        {"blind style 0 across", false, 4, 0, 1, 1, 1},
        {"blind style 1 rows sliding", false, 3, 1, 0, 0, 1},
        {"blind style 2 sliding", false, 5, 2, 0, 1, 1},
        {"blind style 3 rows", false, 4, 3, 1, 0, 2},
        {"blind kind 8", false, 4, 0, 0, 1, 8},
        {"slide left", true, 0, 0, 0, 0, 1},
        {"slide down", true, 3, 0, 0, 0, 1},
        {"slide up, kind 16", true, 1, 0, 0, 0, 16},
    };
    for (const Case& c : cases) {
        auto [root, group, leaf] = MakeScene(area, depth, 5);
        auto old = Picture(area, 0x204060, depth);
        auto s = Session();
        RKInterfacePtr<IRKTransitionBlock> block;
        RKBlindTransitionBlock* blind = nullptr;
        RKSlideTransitionBlock* slide = nullptr;
        if (c.slide) {
            auto b = Slide(c.a);
            slide = b.Get();
            block = RKInterfacePtr<IRKTransitionBlock>(b.Get());
        } else {
            auto b = Blind(c.a, c.b, c.c, c.d);
            blind = b.Get();
            block = RKInterfacePtr<IRKTransitionBlock>(b.Get());
        }
        s->AddBlock(block.Get());
        s->Start(group.Get(), old.Get(), 1000, c.kind, nullptr, -1, &area, true, false, 1);
        for (uint32_t t : {0u, 333u, 500u, 871u}) {
            s->Update(t);
            root->RenderBuffer();
            auto frame = SurfaceOf(root.Get());
            auto incoming = SurfaceOf(group.Get());
            ASSERT_TRUE(frame && incoming);
            RKDibLockScope f(frame.Get(), area, 1), n(incoming.Get(), area, 1), o(old.Get(), area, 1);
            ASSERT_TRUE(f.GetBuffer() && n.GetBuffer() && o.GetBuffer());
            // Kind 16 swaps the pictures the two passes draw.
            const RKGfxPixelBuffer* first = c.kind == 16 ? n.GetBuffer() : o.GetBuffer();
            const RKGfxPixelBuffer* second = c.kind == 16 ? o.GetBuffer() : n.GetBuffer();
            int32_t wrong = 0, checked = 0;
            for (int32_t y = 0; y < 64; ++y)
                for (int32_t x = 0; x < 96; ++x) {
                    int64_t expected = -1;
                    if (slide) {
                        const RKPoint in = slide->GetIncomingOffset(), out = slide->GetOutgoingOffset();
                        const int32_t ix = x - in.x, iy = y - in.y, ox = x - out.x, oy = y - out.y;
                        if (ix >= 0 && ix < 96 && iy >= 0 && iy < 64)
                            expected = second->GetPixel(ix, iy);
                        else if (ox >= 0 && ox < 96 && oy >= 0 && oy < 64)
                            expected = first->GetPixel(ox, oy);
                    } else {
                        // Kind 8: each pass draws the other pass's parts;
                        // the second pass lies on top.
                        const bool swap = c.kind == 8;
                        auto outgoingParts = [&](const RKGfxPixelBuffer* p) {
                            for (int32_t i = 0; i < blind->GetStripCount(); ++i)
                                if (blind->GetOutgoingPart(i).Contains(RKPoint(x, y)))
                                    expected = p->GetPixel(x, y);
                        };
                        auto incomingParts = [&](const RKGfxPixelBuffer* p) {
                            for (int32_t i = 0; i < blind->GetStripCount(); ++i) {
                                const RKPoint& sh = blind->GetShift(i);
                                if (blind->GetIncomingPart(i).Contains(RKPoint(x, y)))
                                    expected = p->GetPixel(x + sh.x, y + sh.y);
                            }
                        };
                        if (swap) {
                            incomingParts(first);
                            outgoingParts(second);
                        } else {
                            outgoingParts(first);
                            incomingParts(second);
                        }
                    }
                    if (expected < 0)
                        continue; // neither pass draws here
                    ++checked;
                    wrong += f.GetBuffer()->GetPixel(x, y) != uint32_t(expected);
                }
            EXPECT_GT(checked, 0);
            EXPECT_EQ(wrong, 0) << c.name << " depth " << depth << " at " << t;
        }
        s->End();
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, BlindSlideFrames, ::testing::Values(15, 16, 24, 32));

// The pixel block's frames: the incoming picture where its mask is set.
TEST_P(BlindSlideFrames, PixelFramesShowTheIncomingPictureThroughTheMask)
{
    const int32_t depth = GetParam();
    const RKRect area(0, 0, 40, 24);
    auto [root, group, leaf] = MakeScene(area, depth, 5);
    auto old = Picture(area, 0x204060, depth);
    RKInterfacePtr<IRKPixelTransitionBlock> pixel;
    ASSERT_TRUE(app.CreateInstance(CLSID_RKPixelTransitionBlock, IID_IRKPixelTransitionBlock, pixel));
    RKInterfacePtr<IRKTransitionBlock> base;
    ASSERT_TRUE(pixel.QueryInto(IID_IRKTransitionBlock, base));
    base->SetArea(RKRect(0, 0, 1000, 1000));
    base->SetStart(0);
    base->SetEnd(1000);
    const int32_t lattice = 1;
    pixel->SetPattern(&lattice);
    auto s = Session();
    s->AddBlock(base.Get());
    s->Start(group.Get(), old.Get(), 1000, 1, nullptr, -1, &area, true, false, 1);
    s->Update(0);
    s->Update(500); // columns and rows with remainders 0 to 3 of 8
    root->RenderBuffer();
    auto frame = SurfaceOf(root.Get());
    auto incoming = SurfaceOf(group.Get());
    ASSERT_TRUE(frame && incoming);
    RKDibLockScope f(frame.Get(), area, 1), n(incoming.Get(), area, 1), o(old.Get(), area, 1);
    int32_t wrong = 0;
    for (int32_t y = 0; y < 24; ++y)
        for (int32_t x = 0; x < 40; ++x) {
            const bool set = x % 8 < 4 || y % 8 < 4;
            wrong += f.GetBuffer()->GetPixel(x, y) != (set ? n.GetBuffer()->GetPixel(x, y) : o.GetBuffer()->GetPixel(x, y));
        }
    EXPECT_EQ(wrong, 0) << "depth " << depth;
    s->End();
}

TEST_F(BlindSlide, AngledScrollExitPointsMatchTheModel)
{
    const RKRect bounds(-50, -50, 450, 350);
    const RKPoint c(150, 150);
    std::vector<int32_t> angles;
    for (int32_t a = -450; a <= 800; a += 15)
        angles.push_back(a);
    for (int32_t a : {1, 89, 91, 179, 181, 269, 271, 359, 360, 720})
        angles.push_back(a);
    std::vector<std::string> commands;
    for (int32_t a : angles)
        commands.push_back("exit " + std::to_string(a) + " 150 150 -50 -50 450 350");
    const std::vector<std::string> model = RunTransitionModel(commands);
    if (model.size() != commands.size())
        GTEST_SKIP() << "no python3 model";
    for (size_t i = 0; i < angles.size(); ++i) {
        const RKPoint e = RKScrollAngleTransitionBlock::ExitPoint(c, angles[i], bounds);
        EXPECT_EQ(std::to_string(e.x) + " " + std::to_string(e.y), model[i]) << "angle " << angles[i];
    }
    // The worked case; straight up and down; a tall narrow surface.
    EXPECT_EQ(RKScrollAngleTransitionBlock::ExitPoint(c, 90, bounds), RKPoint(450, 150));
    EXPECT_EQ(RKScrollAngleTransitionBlock::ExitPoint(c, 0, bounds), RKPoint(150, -50));
    EXPECT_EQ(RKScrollAngleTransitionBlock::ExitPoint(c, 180, bounds), RKPoint(150, 350));
    EXPECT_EQ(RKScrollAngleTransitionBlock::ExitPoint(RKPoint(50, 500), 45, RKRect(0, 0, 100, 1000)).x, 100);
}

TEST_F(BlindSlide, AngledScrollSlidesBlursAndFadesAsTheModelSays)
{
    // Area (100, 100, 200, 200) in a 400 x 300 surface: the picture starts
    // 300 px to the right.
    const RKRect surface(0, 0, 400, 300);
    auto [root, group, leaf] = MakeScene(surface, 32, 5);
    auto old = Picture(surface, 0x204060);
    struct Case {
        int32_t kind;
        int32_t angle, bsx, bsy, bex, bey, fade;
    } cases[] = {{1, 90, 8, 0, 0, 2, 256}, {2, 90, 8, 0, 0, 2, 256}, {1, 200, 0, 0, 0, 0, 100}, {16, 450, 3, 3, 0, 0, 0}};
    const uint32_t times[] = {0, 250, 500, 999, 1000};
    std::vector<std::string> commands;
    std::vector<std::string> exits;
    for (const Case& c : cases)
        exits.push_back("exit " + std::to_string(c.angle) + " 150 150 -50 -50 450 350");
    const std::vector<std::string> exitModel = RunTransitionModel(exits);
    if (exitModel.size() != exits.size())
        GTEST_SKIP() << "no python3 model";
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        int32_t ex = 0, ey = 0;
        std::sscanf(exitModel[i].c_str(), "%d %d", &ex, &ey);
        for (uint32_t t : times)
            commands.push_back("angled " + std::to_string(ex - 150) + " " + std::to_string(ey - 150) + " " +
                               std::to_string(t) + " 1000 " + std::to_string(c.kind == 1 ? 0 : 1) + " " +
                               std::to_string(c.bsx) + " " + std::to_string(c.bsy) + " " + std::to_string(c.bex) +
                               " " + std::to_string(c.bey) + " " + std::to_string(c.fade));
    }
    const std::vector<std::string> model = RunTransitionModel(commands);
    ASSERT_EQ(model.size(), commands.size());
    size_t k = 0;
    for (const Case& c : cases) {
        RKInterfacePtr<IRKScrollAngleTransitionBlock> angled;
        ASSERT_TRUE(app.CreateInstance(CLSID_RKScrollAngleTransitionBlock, IID_IRKScrollAngleTransitionBlock, angled));
        angled->SetAngle(c.angle);
        angled->SetBlurStart(c.bsx, c.bsy);
        angled->SetBlurEnd(c.bex, c.bey);
        angled->SetFade(c.fade);
        RKInterfacePtr<IRKTransitionBlock> base;
        ASSERT_TRUE(angled.QueryInto(IID_IRKTransitionBlock, base));
        base->SetArea(RKRect(250, 334, 500, 667)); // (100, 100, 200, 200) of the surface
        base->SetStart(0);
        base->SetEnd(1000);
        auto s = Session();
        s->AddBlock(base.Get());
        s->Start(group.Get(), old.Get(), 1000, c.kind, nullptr, -1, &surface, true, false, 1);
        auto* b = dynamic_cast<RKScrollAngleTransitionBlock*>(base.Get());
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->GetOldArea(), RKRect(100, 100, 200, 200));
        for (uint32_t t : times) {
            b->Update(t);
            char got[96];
            std::snprintf(got, sizeof got, "%d %d %d %d %d", b->GetScrollPosition().x, b->GetScrollPosition().y,
                          b->GetBlurX(), b->GetBlurY(), b->GetCurrentFade());
            EXPECT_EQ(got, model[k++]) << "kind " << c.kind << " angle " << c.angle << " at " << t;
            root->RenderBuffer(); // draws the blurred, faded picture without fault
        }
        EXPECT_TRUE(b->Update(1100));
        EXPECT_FALSE(b->Update(1116));
        s->End();
    }
}
