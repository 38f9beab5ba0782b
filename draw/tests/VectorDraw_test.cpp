#include <gtest/gtest.h>
#include <cairo.h>

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

#include "draw/RKDrawLibrary.h"
#include "draw/tests/RenderTestSupport.h"
#include "platform/RKSysBrush.h"
#include "platform/RKSysDC.h"
#include "rklib2/RKGfxLib2/RKGfxFillColour.h"
#include "rklib2/RKGfxLib2/RKGfxFillGraduated.h"
#include "rklib2/RKGfxLib2/tests/SurfaceFixture.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "rklib2/RKVector/RKTemplateVector.h"
#include "rklib2/RKVector/RKVectorDraw.h"
#include "rklib2/RKVector/RKVectorDrawBrush.h"
#include "rklib2/RKVector/RKVectorLibrary.h"
#include "testsupport/RKTestPixels.h"

namespace RKVectorDrawTest {

constexpr int kW = 64, kH = 64;

RKInterfacePtr<IRKGfxFill> Colour(uint32_t bgr)
{
    RKInterfacePtr<IRKGfxFill> f;
    auto* c = new RKGfxFillColour();
    c->SetColour(bgr);
    f.Attach(static_cast<IRKGfxFill*>(c));
    return f;
}

// A fill whose brush cannot be made.
class ThrowingFill : public RKGfxFillColour {
public:
    void CreateBrush(RKInterfacePtr<IRKGfxBrush>&) override { throw std::runtime_error("no brush"); }
};

RKMatrix4x4 Scale(float sx, float sy)
{
    RKMatrix4x4 m;
    m[0] = sx;
    m[5] = sy;
    m.SetFlags(RK_MATRIX_SCALE_XY);
    return m;
}

class VectorDrawTest : public SurfaceTest {
protected:
    VectorDrawTest()
    {
        app.RegisterThread();
        IRKLibraryEntryPoint* draw = RKGetDrawLibraryEntryPoint();
        app.RegisterLibrary(draw);
        draw->Release();
        IRKLibraryEntryPoint* vector = RKGetVectorLibraryEntryPoint();
        app.RegisterLibrary(vector);
        vector->Release();
        EXPECT_TRUE(app.GetSingleton(CLSID_RKVectorDraw, IID_IRKVectorDraw, drawer, nullptr, true));
    }
    ~VectorDrawTest() override
    {
        drawer.Release();
        app.UnregisterThread();
    }

    RKInterfacePtr<IRKVectorPenProperties> Pen(float width, uint32_t colour)
    {
        RKInterfacePtr<IRKVectorPenProperties> p;
        drawer->CreatePenProperties(p);
        p->SetWidth(width);
        p->SetFill(Colour(colour));
        return p;
    }
    RKInterfacePtr<IRKVectorBrushProperties> Brush(const RKInterfacePtr<IRKGfxFill>& fill)
    {
        RKInterfacePtr<IRKVectorBrushProperties> b;
        drawer->CreateBrushProperties(b);
        b->SetFill(fill);
        return b;
    }
    static uint32_t Pixel(RKDIBSurface* s, int x, int y)
    {
        RKGfxPixelBuffer* b = s->LockDib(s->GetRect(), 1);
        uint32_t v = 0;
        std::memcpy(&v, b->GetPixelAddress(x, y), 4);
        s->UnlockDib();
        return v & 0xFFFFFF;
    }

    RKInterfacePtr<IRKVectorDraw> drawer;
};

TEST_F(VectorDrawTest, TargetModeDrawsAsCairoFillsAndStrokes)
{
    auto target = Make(RKRect(0, 0, kW, kH), 32);
    RKInterfacePtr<IRKGfxDrawTarget> t(target.Get());
    drawer->SetDrawTarget(t);
    drawer->SetBrushProperties(Brush(Colour(0x0000CC))); // red, as 0x00BBGGRR
    drawer->SetPenProperties(Pen(4, 0xFF0000));           // blue
    auto star = PolygonOf({{{32, 4}, {40, 26}, {60, 26}, {44, 40}, {50, 60}, {32, 48}, {14, 60}, {20, 40},
                            {4, 26}, {24, 26}}});
    RKGfxDrawRequest request(RKGfxRegion(RKRect(0, 0, kW, kH)), 255);
    ASSERT_TRUE(drawer->Draw(star, nullptr, &request));

    std::vector<uint32_t> theirs(kW * kH, 0);
    cairo_surface_t* cs = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(theirs.data()),
                                                              CAIRO_FORMAT_RGB24, kW, kH, kW * 4);
    cairo_t* cr = cairo_create(cs);
    const double pts[][2] = {{32, 4}, {40, 26}, {60, 26}, {44, 40}, {50, 60},
                             {32, 48}, {14, 60}, {20, 40}, {4, 26},  {24, 26}};
    cairo_move_to(cr, pts[0][0], pts[0][1]);
    for (int i = 1; i < 10; ++i)
        cairo_line_to(cr, pts[i][0], pts[i][1]);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 0.8, 0, 0);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_set_line_width(cr, 4);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    cairo_destroy(cr);
    cairo_surface_flush(cs);
    cairo_surface_destroy(cs);

    int off = 0, edge = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const int d = RKTestChannelDifference(Pixel(target.Get(), x, y), theirs[size_t(y * kW + x)]);
            EXPECT_LE(d, 96) << x << "," << y;
            if (d > 24)
                ++edge;
            if (d > 8)
                ++off;
        }
    // Only anti-aliased edge pixels differ, and those only a little.
    EXPECT_LT(edge, 40);
    EXPECT_LT(off, 200);
    EXPECT_EQ(Pixel(target.Get(), 32, 32), 0xCC0000u);
    EXPECT_EQ(Pixel(target.Get(), 32, 5), 0x0000FFu);
}

TEST_F(VectorDrawTest, NewDrawerDrawsNoAreaAndAnEmptyPolygonNothing)
{
    auto target = Make(RKRect(0, 0, 16, 16), 32);
    RKInterfacePtr<IRKGfxDrawTarget> t(target.Get());
    RKInterfacePtr<IRKVectorDraw> fresh;
    fresh.Attach(static_cast<IRKVectorDraw*>(new RKVectorDraw()));
    fresh->SetDrawTarget(t);
    RKGfxDrawRequest request(RKGfxRegion(RKRect(0, 0, 16, 16)), 255);
    EXPECT_TRUE(fresh->Draw(RectPolygon(0, 0, 16, 16), nullptr, &request));
    EXPECT_EQ(Pixel(target.Get(), 8, 8), 0u);
    EXPECT_FALSE(fresh->GetBrushProperties()->GetFillReference());

    drawer->SetDrawTarget(t);
    drawer->SetBrushProperties(Brush(Colour(0xFFFFFF)));
    drawer->SetPenProperties(Pen(2, 0xFFFFFF));
    auto empty = PolygonOf({});
    EXPECT_TRUE(drawer->Draw(empty, nullptr, &request));
    EXPECT_EQ(dynamic_cast<RKVectorDraw*>(drawer.Get())->GetStrokePolygon()->GetContourCount(), 0);
    EXPECT_FALSE(drawer->HitTest(empty, RKFloatPoint(0, 0), 4.0f, true, 1, 0));
}

TEST(VectorDrawScale, StrokeScaleOfTransforms)
{
    RKGfxTransformChain none;
    EXPECT_EQ(RKVectorDraw::StrokeScale(nullptr), 1.0f);
    EXPECT_EQ(RKVectorDraw::StrokeScale(&none), 1.0f);
    RKMatrix4x4 turn;
    turn[0] = 0;
    turn[1] = -1;
    turn[4] = 1;
    turn[5] = 0;
    turn.SetFlags(RK_MATRIX_LINEAR_XY);
    const RKGfxTransformChain rotation(turn), twice(Scale(2, 2)), wide(Scale(2, 1));
    EXPECT_EQ(RKVectorDraw::StrokeScale(&rotation), 1.0f);
    EXPECT_EQ(RKVectorDraw::StrokeScale(&twice), 2.0f);
    EXPECT_EQ(RKVectorDraw::StrokeScale(&wide), 1.5f);
}

TEST_F(VectorDrawTest, TargetModePassesTheScaleToThePen)
{
    auto target = Make(RKRect(0, 0, 32, 32), 32);
    RKInterfacePtr<IRKGfxDrawTarget> t(target.Get());
    drawer->SetDrawTarget(t);
    drawer->SetPenProperties(Pen(1, 0xFFFFFF));
    const RKGfxTransformChain wide(Scale(2, 1));
    RKGfxDrawRequest request(RKGfxRegion(RKRect(0, 0, 32, 32)), 255);
    ASSERT_TRUE(drawer->Draw(RectPolygon(2, 2, 10, 10), &wide, &request));
    EXPECT_EQ(dynamic_cast<RKVectorDraw*>(drawer.Get())->GetLastStrokeScale(), 1.5f);
    // The stroke is drawn through the transform: the right edge at x = 20.
    EXPECT_NE(Pixel(target.Get(), 20, 6), 0u);
    EXPECT_EQ(Pixel(target.Get(), 12, 6), 0u);
}

TEST_F(VectorDrawTest, ShapeListCollectsTransformedCopies)
{
    RKVectorShapeList list;
    drawer->SetShapeList(&list);
    auto fill = Colour(0x123456);
    drawer->SetBrushProperties(Brush(fill));
    drawer->SetPenProperties(Pen(2, 0x654321));
    RKMatrix4x4 move;
    move[3] = 100;
    move.SetFlags(RK_MATRIX_TRANSLATE_XY);
    const RKGfxTransformChain chain(move);
    auto square = RectPolygon(0, 0, 10, 10);
    EXPECT_TRUE(drawer->Draw(square, &chain, nullptr));
    EXPECT_TRUE(drawer->Draw(square, &chain, nullptr));
    ASSERT_EQ(list.GetCount(), 4);
    RKFloatRect bounds;
    list[0].polygon->GetBounds(bounds);
    EXPECT_EQ(bounds.left, 100);
    EXPECT_NE(list[0].fill.Get(), fill.Get()); // a copy
    RKInterfacePtr<IRKGfxFillColour> c;
    ASSERT_TRUE(list[1].fill.QueryInto(IID_IRKGfxFillColour, c));
    EXPECT_EQ(c->GetColour(), 0x654321u);
    list[1].polygon->GetBounds(bounds);
    EXPECT_LT(bounds.left, 100); // the stroke reaches outside the square
    // The original polygon is untouched.
    square->GetBounds(bounds);
    EXPECT_EQ(bounds.left, 0);

    // AddPath draws untransformed into the list; in target mode it does nothing.
    EXPECT_TRUE(drawer->AddPath(square));
    EXPECT_EQ(list.GetCount(), 6);
    auto target = Make(RKRect(0, 0, 8, 8), 32);
    drawer->SetDrawTarget(RKInterfacePtr<IRKGfxDrawTarget>(target.Get()));
    EXPECT_TRUE(drawer->AddPath(square));
    EXPECT_EQ(list.GetCount(), 6);
}

TEST_F(VectorDrawTest, DCModeFillsSolidColoursOnly)
{
    std::vector<uint32_t> px(kW * kH, 0);
    RKSysDC* dc = RKSysDC::CreateOverStore(reinterpret_cast<uint8_t*>(px.data()), kW, kH, kW * 4, nullptr);
    ASSERT_NE(dc, nullptr);
    drawer->SetDC(dc, false);
    drawer->SetBrushProperties(Brush(Colour(0x0000FF)));
    drawer->SetPenProperties(Pen(4, 0x00FF00));
    ASSERT_TRUE(drawer->Draw(RectPolygon(10, 10, 50, 50), nullptr, nullptr));
    auto at = [&](int x, int y) { return px[size_t(y * kW + x)] & 0xFFFFFF; };
    EXPECT_EQ(at(30, 30), 0xFF0000u); // COLORREF red lands as red
    EXPECT_EQ(at(10, 30), 0x00FF00u); // on the outline
    EXPECT_EQ(at(2, 2), 0u);

    // A graduated area is skipped; the colour outline is still drawn.
    std::fill(px.begin(), px.end(), 0u);
    RKInterfacePtr<IRKGfxFill> graduated;
    graduated.Attach(static_cast<IRKGfxFill*>(new RKGfxFillGraduated()));
    drawer->SetBrushProperties(Brush(graduated));
    ASSERT_TRUE(drawer->Draw(RectPolygon(10, 10, 50, 50), nullptr, nullptr));
    EXPECT_EQ(at(30, 30), 0u);
    EXPECT_EQ(at(10, 30), 0x00FF00u);

    // With the selected objects, the descriptions are ignored.
    std::fill(px.begin(), px.end(), 0u);
    RKSysBrush* own = RKSysBrush::CreateSolidBrush(0x00FFFF);
    RKSysGdiObject* old = dc->SelectObject(own);
    dc->SelectObject(RKSysGdiObject::GetStockObject(RKSYS_NULL_PEN));
    drawer->SetDC(dc, true);
    ASSERT_TRUE(drawer->Draw(RectPolygon(10, 10, 50, 50), nullptr, nullptr));
    EXPECT_EQ(at(30, 30), 0xFFFF00u);
    EXPECT_EQ(at(10, 30) & 0xFF, 0u);
    dc->SelectObject(old);
    RKSysGdiObject::DeleteObject(own);

    // No context: nothing, still true.
    drawer->SetDC(nullptr, false);
    EXPECT_TRUE(drawer->Draw(RectPolygon(10, 10, 50, 50), nullptr, nullptr));
    RKSysDC::DeleteDC(dc);
}

TEST_F(VectorDrawTest, AnExceptionWhileDrawingAnswersFalse)
{
    auto target = Make(RKRect(0, 0, 8, 8), 32);
    drawer->SetDrawTarget(RKInterfacePtr<IRKGfxDrawTarget>(target.Get()));
    RKInterfacePtr<IRKGfxFill> bad;
    bad.Attach(static_cast<IRKGfxFill*>(new ThrowingFill()));
    drawer->SetBrushProperties(Brush(bad));
    RKGfxDrawRequest request(RKGfxRegion(RKRect(0, 0, 8, 8)), 255);
    EXPECT_FALSE(drawer->Draw(RectPolygon(0, 0, 8, 8), nullptr, &request));
}

TEST_F(VectorDrawTest, HitTestOutlineAreaAndMinimumWidth)
{
    auto square = RectPolygon(10, 10, 50, 50);
    drawer->SetPenProperties(Pen(1, 0xFFFFFF));
    drawer->SetBrushProperties(RKInterfacePtr<IRKVectorBrushProperties>());
    // Outline only: the inside misses unless the area is asked for.
    EXPECT_FALSE(drawer->HitTest(square, RKFloatPoint(30, 30), 0.0f, false, 1, 0));
    EXPECT_TRUE(drawer->HitTest(square, RKFloatPoint(30, 30), 0.0f, true, 1, 0));
    EXPECT_TRUE(drawer->HitTest(square, RKFloatPoint(10.2f, 30), 0.0f, false, 1, 0));
    // 3 units off a 1-unit line: a miss, unless the tested outline is widened.
    EXPECT_FALSE(drawer->HitTest(square, RKFloatPoint(13, 30), 0.0f, false, 1, 0));
    EXPECT_TRUE(drawer->HitTest(square, RKFloatPoint(13, 30), 8.0f, false, 1, 0));
    // The pen's own description is back afterwards.
    EXPECT_EQ(drawer->GetPenProperties()->GetWidth(), 1.0f);
    // A brush description makes the area count.
    drawer->SetBrushProperties(Brush(Colour(1)));
    EXPECT_TRUE(drawer->HitTest(square, RKFloatPoint(30, 30), 0.0f, false, 1, 0));
    EXPECT_FALSE(drawer->HitTest(square, RKFloatPoint(70, 30), 0.0f, false, 1, 0));
}

TEST_F(VectorDrawTest, SwapsHandBackThePreviousDescriptions)
{
    auto first = Pen(1, 0), second = Pen(2, 0);
    drawer->SetPenProperties(first);
    auto previous = drawer->SwapPenProperties(second);
    EXPECT_EQ(previous.Get(), first.Get());
    EXPECT_EQ(drawer->GetPenProperties().Get(), second.Get());
    auto a = Brush(Colour(1)), b = Brush(Colour(2));
    drawer->SetBrushProperties(a);
    EXPECT_EQ(drawer->SwapBrushProperties(b).Get(), a.Get());
    EXPECT_EQ(drawer->GetBrushProperties().Get(), b.Get());
}

TEST_F(VectorDrawTest, OneDrawerPerThread)
{
    RKInterfacePtr<IRKVectorDraw> again;
    ASSERT_TRUE(app.GetSingleton(CLSID_RKVectorDraw, IID_IRKVectorDraw, again, nullptr, true));
    EXPECT_EQ(again.Get(), drawer.Get());
    IRKVectorDraw* other = nullptr;
    std::thread([&] {
        RKInterfacePtr<IRKVectorDraw> theirs;
        if (app.GetSingleton(CLSID_RKVectorDraw, IID_IRKVectorDraw, theirs, nullptr, true))
            other = theirs.Get();
    }).join();
    EXPECT_NE(other, nullptr);
    EXPECT_NE(other, drawer.Get());
}

TEST(VectorDrawBrush, HoldsItsDescriptionAndFill)
{
    RKInterfacePtr<IRKVectorDrawBrush> a, b;
    a.Attach(static_cast<IRKVectorDrawBrush*>(new RKVectorDrawBrush()));
    b.Attach(static_cast<IRKVectorDrawBrush*>(new RKVectorDrawBrush()));
    ASSERT_TRUE(a->GetProperties());
    EXPECT_FALSE(a->GetProperties()->GetFillReference());
    EXPECT_EQ(a->GetFill(), a->GetFillAgain());
    EXPECT_FALSE(*a->GetFill());
    a->CopyFillFrom(b); // neither holds a fill: nothing
    a->SetFill(Colour(0x10));
    b->SetFill(Colour(0x20));
    a->CopyFillFrom(b);
    RKInterfacePtr<IRKGfxFillColour> c;
    ASSERT_TRUE(a->GetFill()->QueryInto(IID_IRKGfxFillColour, c));
    EXPECT_EQ(c->GetColour(), 0x20u);
    auto p = RectPolygon(0, 0, 1, 1);
    RKInterfacePtr<IRKPolygon> out;
    a->GetOutline(out, p);
    EXPECT_EQ(out.Get(), p.Get());
}

// Sub-vectors in order at their origins, the picture offset, then the
// caller's chain; a tagged fill takes the palette's hue. cairo draws the same.
TEST_F(VectorDrawTest, TemplateDrawsSubVectorsInOrderAsCairo)
{
    RKInterfacePtr<IRKTemplateVector> t;
    ASSERT_TRUE(app.CreateInstance(CLSID_RKTemplateVector, IID_IRKTemplateVector, t));
    t->SetSubVectorCount(2);
    auto fill = Colour(0x0000FF); // red
    RKInterfacePtr<IRKGfxFillColour> tagged;
    auto blueish = Colour(0x0000FF);
    ASSERT_TRUE(blueish.QueryInto(IID_IRKGfxFillColour, tagged));
    tagged->SetSchemeRef(0x11);
    auto pen = Pen(2, 0x00FF00);
    RKInterfacePtr<IRKVectorPenProperties2> pen2;
    ASSERT_TRUE(pen.QueryInto(IID_IRKVectorPenProperties2, pen2));
    t->SetSubVector(0, RectPolygon(0, 0, 10, 10), Brush(fill), pen2, RKFloatPoint(2, 2));
    t->SetSubVector(1, RectPolygon(0, 0, 10, 10), Brush(blueish), RKInterfacePtr<IRKVectorPenProperties2>(),
                    RKFloatPoint(8, 8));
    t->SetOffset(RKFloatPoint(1, 1));
    auto target = Make(RKRect(0, 0, kW, kH), 32);
    const RKGfxTransformChain twice(Scale(2, 2));
    RKGfxDrawRequest request(RKGfxRegion(RKRect(0, 0, kW, kH)), 255);
    const uint32_t palette[2] = {0, 0xFF0000};
    t->Draw(RKInterfacePtr<IRKGfxDrawTarget>(target.Get()), &twice, &request, palette, 2);

    std::vector<uint32_t> theirs(kW * kH, 0);
    cairo_surface_t* cs = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(theirs.data()),
                                                              CAIRO_FORMAT_RGB24, kW, kH, kW * 4);
    cairo_t* cr = cairo_create(cs);
    cairo_scale(cr, 2, 2);
    cairo_rectangle(cr, 3, 3, 10, 10);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0, 1, 0);
    cairo_set_line_width(cr, 2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    cairo_rectangle(cr, 9, 9, 10, 10);
    cairo_set_source_rgb(cr, 1 / 255.0, 1 / 255.0, 253 / 255.0); // the recoloured hue
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(cs);
    cairo_surface_destroy(cs);
    int edge = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const int d = RKTestChannelDifference(Pixel(target.Get(), x, y), theirs[size_t(y * kW + x)]);
            EXPECT_LE(d, 96) << x << "," << y;
            edge += d > 24;
        }
    EXPECT_LT(edge, 24);
    EXPECT_EQ(Pixel(target.Get(), 30, 30), 0x0101FDu); // the later sub-vector on top
    EXPECT_EQ(Pixel(target.Get(), 10, 10), 0xFF0000u);
}

} // namespace RKVectorDrawTest
