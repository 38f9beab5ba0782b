// The shape block: its geometry (bounds, corners, dirty rectangles) and the
// masks it paints against the independent model, the worked cases, the
// mended vertex counts and spans, and frames with a border and inverse.
#include <sstream>
#include <string>
#include <vector>

#include "rklib2/RKGfxLib2/IRKShapeTransitionBlock.h"
#include "rklib2/RKGfxLib2/RKDibLockScope.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxLib2/RKGfxSurfaceLock.h"
#include "transitions/RKShapeTransitionBlock.h"
#include "transitions/tests/TransitionModelRunner.h"
#include "transitions/tests/TransitionTreeTest.h"

namespace {

struct ShapeSettings {
    int32_t shape;
    int16_t vertices, sharpness;
    int32_t rotation, border;
    bool inverse;
};

class Shape : public TransitionTreeTest {
protected:
    RKInterfacePtr<RKShapeTransitionBlock> Make(const ShapeSettings& c, int32_t start = 0, int32_t end = 1000)
    {
        RKInterfacePtr<IRKShapeTransitionBlock> block;
        EXPECT_TRUE(app.CreateInstance(CLSID_RKShapeTransitionBlock, IID_IRKShapeTransitionBlock, block));
        RKInterfacePtr<IRKTransitionBlock> base;
        EXPECT_TRUE(block.QueryInto(IID_IRKTransitionBlock, base));
        base->SetArea(RKRect(0, 0, 1000, 1000));
        base->SetStart(start);
        base->SetEnd(end);
        block->SetShape(&c.shape);
        block->SetGeometry(c.sharpness, c.vertices, c.rotation);
        block->SetBorder(c.border, 0x0000FF);
        block->SetOptions(0, c.inverse ? 1 : 0);
        return RKInterfacePtr<RKShapeTransitionBlock>(dynamic_cast<RKShapeTransitionBlock*>(base.Get()));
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

std::string Geometry(RKShapeTransitionBlock* b, const RKRect& dirty)
{
    std::ostringstream o;
    const RKRect& sb = b->GetShapeBounds();
    if (sb.Width() >= 0)
        o << sb.left << " " << sb.top << " " << sb.right << " " << sb.bottom;
    else
        o << "-";
    o << "|";
    for (int32_t i = 0; i < b->GetCornerCount(); ++i)
        o << (i ? " " : "") << b->GetPoints()[size_t(i)].x << "," << b->GetPoints()[size_t(i)].y;
    o << "|" << dirty.left << " " << dirty.top << " " << dirty.right << " " << dirty.bottom;
    return o.str();
}

// Pixels of the plane where the model is sure and the mask disagrees.
int32_t MaskMismatches(IRKAlphaSurface* plane, const RKRect& box, const std::string& model)
{
    RKGfxSurfaceLock lock(plane, box, 1, 0);
    if (!lock.GetBits())
        return -1;
    int32_t wrong = 0;
    size_t k = 0;
    for (int32_t y = box.top; y < box.bottom; ++y, ++k)
        for (int32_t x = box.left; x < box.right; ++x, ++k) {
            const char m = model[k];
            const uint8_t v = *lock.GetBits()->GetPixelAddress(x, y);
            if (m != '?' && v != (m == '1' ? 255 : 0))
                ++wrong;
        }
    return wrong;
}

} // namespace

TEST_F(Shape, GeometryAndMasksMatchTheModel)
{
    const RKRect area(10, 20, 130, 100);
    const ShapeSettings cases[] = {
        {0, 0, 0, 0, 0, false},      // circle in the session's plane
        {1, 5, 0, 90, 0, false},     // turning pentagon
        {1, 4, -1, 0, 0, false},     // square turned half a step
        {2, 6, 256, 30, 25, false},  // star with a border pen, own mask
        {2, 3, -300, -45, 0, true},  // inverse star
        {0, 0, 0, 0, 40, true},      // inverse circle with a border
        {7, 0, 0, 0, 10, false},     // unknown shape: only the frame
    };
    const uint32_t times[] = {0, 300, 500, 800, 1000};
    std::vector<std::string> commands;
    for (const ShapeSettings& c : cases)
        for (uint32_t t : times) {
            const uint32_t shown = c.inverse ? 1000 - t : t;
            std::ostringstream o;
            o << c.shape << " " << c.vertices << " " << c.sharpness << " " << c.rotation << " " << area.left << " "
              << area.top << " " << area.right << " " << area.bottom << " " << shown << " 1000 " << c.border;
            commands.push_back("shapegeom " + o.str());
            commands.push_back("shapemask " + o.str());
        }
    const auto model = RunTransitionModel(commands);
    if (model.size() != commands.size())
        GTEST_SKIP() << "no python3 model";
    size_t k = 0;
    for (const ShapeSettings& c : cases) {
        auto b = Make(c);
        auto s = Start(b.Get(), area);
        for (uint32_t t : times) {
            EXPECT_TRUE(b->Update(t));
            const RKRect dirty = b->GetLastDirty() + area.TopLeft();
            EXPECT_EQ(Geometry(b.Get(), dirty), model[k]) << "shape " << c.shape << " at " << t;
            ++k;
            RKInterfacePtr<IRKAlphaSurface> plane;
            if (c.border || c.inverse)
                plane = b->GetMask();
            else
                s->GetAlphaSurface(plane);
            ASSERT_TRUE(plane);
            if (c.shape <= 2)
                EXPECT_EQ(MaskMismatches(plane.Get(), area, model[k]), 0) << "shape " << c.shape << " at " << t;
            ++k;
        }
        EXPECT_TRUE(b->HasReachedEnd());
        EXPECT_TRUE(b->Update(1100));
        EXPECT_FALSE(b->Update(1200));
        EXPECT_TRUE(b->IsFinished());
        // The finished block leaves the session's plane wholly set.
        RKInterfacePtr<IRKAlphaSurface> shared;
        if (s->GetAlphaSurface(shared) && !(c.border || c.inverse))
            EXPECT_EQ(shared->Classify(area), RKAlphaClassOpaque);
        s->End();
    }
}

TEST_F(Shape, WorkedCasesPensAndMendedCounts)
{
    // Circle half-way through 200 x 100: G = 55.9, bounds (44, -6, 156, 106).
    {
        auto b = Make({0, 0, 0, 0, 0, false});
        auto s = Start(b.Get(), RKRect(0, 0, 200, 100));
        b->Update(500);
        EXPECT_EQ(b->GetShapeBounds(), RKRect(44, -6, 156, 106));
        b->Update(1000); // the end: the circle covers the area
        EXPECT_TRUE(b->GetShapeBounds().ContainsRect(RKRect(0, 0, 200, 100)));
        s->End();
    }
    // Square: the first corner straight up; sharpness -1 turns it by 45
    // degrees, onto the diagonal.
    {
        auto b = Make({1, 4, 0, 0, 0, false});
        auto s = Start(b.Get(), RKRect(0, 0, 200, 200));
        b->Update(500);
        EXPECT_NEAR(b->GetPoints()[0].x, 100, 1);
        EXPECT_NEAR(b->GetPoints()[0].y, 0, 1);
        s->End();
        auto t = Make({1, 4, -1, 0, 0, false});
        auto st = Start(t.Get(), RKRect(0, 0, 200, 200));
        t->Update(500);
        EXPECT_NEAR(t->GetPoints()[0].x, 170, 1);
        EXPECT_NEAR(t->GetPoints()[0].y, 29, 1);
        st->End();
    }
    // Star with sharpness 256: the points reach twice the inner radius.
    {
        auto b = Make({2, 5, 256, 0, 0, false});
        auto s = Start(b.Get(), RKRect(0, 0, 200, 200));
        b->Update(500);
        const RKPoint outer = b->GetPoints()[0], inner = b->GetPoints()[1];
        const double ro = std::hypot(outer.x - 100.0, outer.y - 100.0), ri = std::hypot(inner.x - 100.0, inner.y - 100.0);
        EXPECT_NEAR(ro / ri, 2.0, 0.03);
        s->End();
    }
    // Pens: border 10 on 400 px is 4 wide, border 1 the minimum 2.
    for (auto [border, pen] : {std::pair{10, 4}, std::pair{1, 2}}) {
        auto b = Make({0, 0, 0, 0, border, false});
        auto s = Start(b.Get(), RKRect(0, 0, 400, 100));
        EXPECT_EQ(b->GetPenWidth(), pen);
        s->End();
    }
    // Vertex counts out of range become 3; none draws nothing at all.
    for (auto [given, used] : {std::pair<int16_t, int32_t>{-4, 3}, {51, 3}, {50, 50}, {0, 0}}) {
        auto b = Make({1, given, 0, 0, 0, false});
        auto s = Start(b.Get(), RKRect(0, 0, 60, 60));
        b->Update(700);
        EXPECT_EQ(b->GetCornerCount(), used) << given;
        RKInterfacePtr<IRKAlphaSurface> plane;
        ASSERT_TRUE(s->GetAlphaSurface(plane));
        if (used == 0)
            EXPECT_EQ(MaskMismatches(plane.Get(), RKRect(0, 0, 60, 60), std::string(60 * 61, '0')), 0);
        s->End();
    }
    // No duration: nothing painted and no division; finished next step.
    auto z = Make({0, 0, 0, 0, 10, false}, 400, 400);
    auto sz = Start(z.Get(), RKRect(0, 0, 60, 60));
    EXPECT_TRUE(z->Update(400));
    EXPECT_TRUE(z->Update(410));
    EXPECT_FALSE(z->Update(420));
    sz->End();
}

namespace {
class ShapeFrames : public Shape, public ::testing::WithParamInterface<int32_t> {};
} // namespace

// Frames: the incoming picture well inside the figure, the outgoing one
// well outside, and the border colour along the outline's core; inverse
// swaps inside and outside.
TEST_P(ShapeFrames, FramesShowTheFigureAndItsBorder)
{
    const int32_t depth = GetParam();
    const RKRect area(0, 0, 120, 80);
    for (bool inverse : {false, true}) {
        const ShapeSettings settings{0, 0, 0, 0, 50, inverse}; // a 6-pixel pen
        auto [root, group, leaf] = MakeScene(area, depth, 3);
        auto old = Picture(area, 0x204060, depth);
        auto border = Picture(RKRect(0, 0, 1, 1), 0x0000FF, depth);
        auto b = Make(settings);
        auto s = Start(b.Get(), area, 1, group.Get(), old.Get());
        s->Update(0);
        s->Update(450);
        root->RenderBuffer();
        auto frame = SurfaceOf(root.Get());
        auto incoming = SurfaceOf(group.Get());
        ASSERT_TRUE(frame && incoming);
        RKDibLockScope f(frame.Get(), area, 1), n(incoming.Get(), area, 1), o(old.Get(), area, 1),
            c(border.Get(), RKRect(0, 0, 1, 1), 1);
        const RKRect& sb = b->GetShapeBounds();
        const double cx = (sb.left + sb.right) / 2.0, cy = (sb.top + sb.bottom) / 2.0, r = (sb.right - sb.left) / 2.0;
        const uint32_t ring = c.GetBuffer()->GetPixel(0, 0);
        int32_t wrong = 0, inside = 0, outside = 0, rim = 0;
        for (int32_t y = 0; y < 80; ++y)
            for (int32_t x = 0; x < 120; ++x) {
                const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy) - r;
                const uint32_t got = f.GetBuffer()->GetPixel(x, y);
                if (std::abs(d) < 1.5) {
                    ++rim;
                    wrong += got != ring;
                } else if (d < -4.5) {
                    ++inside;
                    wrong += got != (inverse ? o : n).GetBuffer()->GetPixel(x, y);
                } else if (d > 4.5) {
                    ++outside;
                    wrong += got != (inverse ? n : o).GetBuffer()->GetPixel(x, y);
                }
            }
        EXPECT_GT(inside, 0);
        EXPECT_GT(outside, 0);
        EXPECT_GT(rim, 0);
        EXPECT_EQ(wrong, 0) << (inverse ? "inverse" : "growing") << " depth " << depth;
        s->End();
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, ShapeFrames, ::testing::Values(15, 16, 24, 32));
