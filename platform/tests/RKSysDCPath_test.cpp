// Paths in device contexts: figures recorded between BeginPath and EndPath,
// filled under the fill mode as cairo fills the same path.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstring>
#include <vector>

#include "platform/RKSysBrush.h"
#include "platform/RKSysDC.h"
#include "platform/RKSysPen.h"

namespace RKSysDCPathTest {

constexpr int kSize = 120;

struct Store {
    std::vector<uint32_t> px;
    RKSysDC* dc;
    Store() : px(size_t(kSize) * kSize, 0)
    {
        dc = RKSysDC::CreateOverStore(reinterpret_cast<uint8_t*>(px.data()), kSize, kSize, kSize * 4, nullptr);
    }
    ~Store() { RKSysDC::DeleteDC(dc); }
    bool Ink(int x, int y) const { return (px[size_t(y) * kSize + x] & 0xFFFFFF) != 0; }
};

// Two overlapping figures: a quadrilateral with a curved side, and a
// triangle through it, the second figure running the same way round.
void GdiPath(RKSysDC* dc)
{
    dc->MoveToEx(10, 10, nullptr);
    dc->LineTo(100, 20);
    const RKSysPoint curve[3] = {{110, 60}, {80, 110}, {40, 100}};
    dc->PolyBezierTo(curve, 3);
    dc->LineTo(15, 70);
    dc->MoveToEx(30, 30, nullptr);
    dc->LineTo(110, 50);
    dc->LineTo(50, 115);
}

void CairoPath(cairo_t* cr)
{
    // GDI fills the pixel whose top-left corner lies inside; cairo the one
    // whose centre does.
    cairo_translate(cr, 0.5, 0.5);
    cairo_move_to(cr, 10, 10);
    cairo_line_to(cr, 100, 20);
    cairo_curve_to(cr, 110, 60, 80, 110, 40, 100);
    cairo_line_to(cr, 15, 70);
    cairo_close_path(cr);
    cairo_move_to(cr, 30, 30);
    cairo_line_to(cr, 110, 50);
    cairo_line_to(cr, 50, 115);
    cairo_close_path(cr);
}

TEST(RKSysDCPath, FillMatchesCairoUnderBothRules)
{
    for (int mode : {RKSYS_ALTERNATE, RKSYS_WINDING}) {
        Store s;
        RKSysBrush* brush = RKSysBrush::CreateSolidBrush(0x0000FF);
        s.dc->SelectObject(brush);
        s.dc->SelectObject(RKSysGdiObject::GetStockObject(RKSYS_NULL_PEN));
        s.dc->SetPolyFillMode(mode);
        ASSERT_TRUE(s.dc->BeginPath());
        GdiPath(s.dc);
        // Nothing is drawn while the path is open.
        for (uint32_t p : s.px)
            ASSERT_EQ(p & 0xFFFFFF, 0u);
        ASSERT_TRUE(s.dc->EndPath());
        ASSERT_NE(s.dc->GetPath(), nullptr);
        EXPECT_EQ(s.dc->GetPath()->size(), 2u);
        ASSERT_TRUE(s.dc->StrokeAndFillPath());
        EXPECT_EQ(s.dc->GetPath(), nullptr); // the path is used up
        EXPECT_FALSE(s.dc->StrokeAndFillPath());

        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, kSize, kSize);
        cairo_t* cr = cairo_create(surface);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        cairo_set_fill_rule(cr, mode == RKSYS_WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
        CairoPath(cr);
        cairo_fill(cr);
        cairo_surface_flush(surface);
        const uint8_t* a8 = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        int inked = 0, differ = 0, hole = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const bool want = a8[y * stride + x] != 0;
                inked += want;
                differ += want != s.Ink(x, y);
                // The middle of the overlap: ink only under the nonzero rule.
                if (x == 60 && y == 50)
                    hole = s.Ink(x, y) ? 1 : 0;
            }
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        EXPECT_GT(inked, 3000);
        // Only pixels on the boundary may differ (curve flattening, ties).
        EXPECT_LT(differ, inked / 50) << "mode " << mode;
        EXPECT_EQ(hole, mode == RKSYS_WINDING ? 1 : 0);
        s.dc->SelectObject(RKSysGdiObject::GetStockObject(RKSYS_WHITE_BRUSH));
        RKSysGdiObject::DeleteObject(brush);
    }
}

TEST(RKSysDCPath, PathStatesAndFigures)
{
    Store s;
    EXPECT_FALSE(s.dc->EndPath());
    EXPECT_FALSE(s.dc->FillPath());
    ASSERT_TRUE(s.dc->BeginPath());
    s.dc->MoveToEx(5, 5, nullptr);
    s.dc->MoveToEx(6, 6, nullptr); // a move replaces a lone start
    s.dc->LineTo(20, 6);
    s.dc->LineTo(20, 20);
    ASSERT_TRUE(s.dc->CloseFigure());
    s.dc->LineTo(40, 40); // a new figure from the current position
    const RKSysPoint line[2] = {{50, 40}, {50, 50}};
    s.dc->PolylineTo(line, 2);
    ASSERT_TRUE(s.dc->EndPath());
    const auto* path = s.dc->GetPath();
    ASSERT_NE(path, nullptr);
    ASSERT_EQ(path->size(), 2u);
    EXPECT_TRUE((*path)[0].closed);
    ASSERT_EQ((*path)[0].points.size(), 3u);
    EXPECT_EQ((*path)[0].points[0], (std::pair<double, double>{6, 6}));
    EXPECT_FALSE((*path)[1].closed);
    ASSERT_EQ((*path)[1].points.size(), 4u);
    EXPECT_EQ((*path)[1].points[0], (std::pair<double, double>{20, 20}));
    EXPECT_EQ((*path)[1].points[3], (std::pair<double, double>{50, 50}));
    // A new BeginPath discards the old path; AbortPath discards the open one.
    ASSERT_TRUE(s.dc->BeginPath());
    ASSERT_TRUE(s.dc->AbortPath());
    EXPECT_FALSE(s.dc->EndPath());
    // Outside a path the same calls draw at once.
    RKSysPoint at;
    s.dc->SelectObject(RKSysGdiObject::GetStockObject(RKSYS_WHITE_PEN));
    s.dc->MoveToEx(1, 1, nullptr);
    s.dc->LineTo(10, 1);
    s.dc->GetCurrentPositionEx(&at);
    EXPECT_EQ(at.x, 10);
    EXPECT_TRUE(s.Ink(5, 1));
}

} // namespace RKSysDCPathTest
