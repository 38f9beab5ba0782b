#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "rklib2/RKGfxLib2/IRKPolygonRenderers.h"
#include "draw/RKDrawLibrary.h"
#include "draw/RKPolygonRenderHitTest.h"
#include "draw/RKPolygonRenderIntersect.h"
#include "platform/RKSysBrush.h"
#include "platform/RKSysDC.h"
#include "rklib2/RKGfxUtil/RKGfxRegion.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "rklib2/RKUtil2/RKRand.h"
#include "rklib2/RKVector/RKPolygon.h"
#include "testsupport/RKTestTempDir.h"

namespace RKOtherRenderersTest {

struct Pt {
    float x, y;
    uint8_t type = 20;
};

RKInterfacePtr<IRKPolygon> PolygonOf(const std::vector<std::vector<Pt>>& contours)
{
    RKInterfacePtr<IRKPolygon> p;
    p.Attach(dynamic_cast<IRKPolygon*>(RKCreatePolygon(nullptr)));
    for (const auto& c : contours) {
        float *x, *y;
        uint8_t* t;
        p->AddSizedContour(&x, &y, &t, int32_t(c.size()), true, false);
        for (size_t i = 0; i < c.size(); ++i) {
            x[i] = c[i].x;
            y[i] = c[i].y;
            t[i] = i == 0 ? 16 : c[i].type;
        }
    }
    return p;
}

template <class I>
RKInterfacePtr<I> Make(RKREFCLSID clsid, RKREFIID iid)
{
    RKInterfacePtr<I> out;
    EXPECT_TRUE(RKGetDrawLibraryEntryPoint()->CreateInstance(clsid, iid, out.GetVoidAddressOf(), nullptr));
    return out;
}

std::vector<RKRect> RectsOf(const RKGfxRegion& region)
{
    int32_t n = 0;
    const RKRect* r = region.GetRects(&n);
    return std::vector<RKRect>(r, r + n);
}

int64_t AreaOf(const RKGfxRegion& region)
{
    int64_t a = 0;
    for (const RKRect& r : RectsOf(region))
        a += RKGfxRegion::Area(r);
    return a;
}

TEST(StripRenderer, RectangleGivesAGridOfStripsAQuarterStripDown)
{
    auto strips = Make<IRKPolygonRenderStrips>(CLSID_RKPolygonRenderStrips, IID_IRKPolygonRenderStrips);
    auto square = PolygonOf({{{0, 0}, {100, 0}, {100, 100}, {0, 100}}});
    RKGfxRegion region;
    ASSERT_TRUE(strips->Render(square.Get(), nullptr, &region, 10, 8, 1));
    // Strips of 8 from y = 2; the last wholly above 100 is 90..98.
    EXPECT_EQ(region.GetBounds(), RKRect(0, 2, 100, 98));
    EXPECT_EQ(AreaOf(region), 100 * 96);
    // Too narrow for the minimum width: nothing.
    RKGfxRegion none;
    EXPECT_FALSE(strips->Render(square.Get(), nullptr, &none, 101, 8, 1));
    EXPECT_TRUE(none.IsEmpty());
    RKGfxRegion empty;
    auto nothing = PolygonOf({});
    EXPECT_FALSE(strips->Render(nothing.Get(), nullptr, &empty, 1, 8, 1));
}

TEST(StripRenderer, AHugeShapeGivesABoundedRegion)
{
    auto strips = Make<IRKPolygonRenderStrips>(CLSID_RKPolygonRenderStrips, IID_IRKPolygonRenderStrips);
    // Strips of 1 over 10^8 rows: the first 4096 strips only.
    auto tall = PolygonOf({{{0, 0}, {100, 0}, {100, 1e8f}, {0, 1e8f}}});
    RKGfxRegion region;
    ASSERT_TRUE(strips->Render(tall.Get(), nullptr, &region, 1, 1, 1));
    EXPECT_EQ(region.GetBounds(), RKRect(0, 0, 100, 4096));
}

TEST(StripRenderer, TriangleStripsNarrowTowardsTheApex)
{
    auto strips = Make<IRKPolygonRenderStrips>(CLSID_RKPolygonRenderStrips, IID_IRKPolygonRenderStrips);
    // Apex at the top (50, 0), base 0..100 at y = 100.
    auto triangle = PolygonOf({{{50, 0}, {100, 100}, {0, 100}}});
    RKGfxRegion region;
    ASSERT_TRUE(strips->Render(triangle.Get(), nullptr, &region, 20, 10, 0));
    int32_t lastWidth = 0, count = 0;
    for (const RKRect& r : RectsOf(region)) {
        // Inside: at the strip's top row the triangle spans 50 -+ y/2.
        EXPECT_GE(r.left, 50 - r.top / 2.0) << r.top;
        EXPECT_LE(r.right, 50 + r.top / 2.0) << r.top;
        EXPECT_GE(r.Width(), 20);
        EXPECT_GE(r.Width(), lastWidth);
        lastWidth = r.Width();
        ++count;
    }
    EXPECT_GE(count, 5);
    // The strips near the apex, narrower than 20 (above y = 20), are left out.
    EXPECT_GE(region.GetBounds().top, 20);
}

TEST(HitTestRenderer, EdgesVerticesCurvesAndRules)
{
    auto hit = Make<IRKPolygonRenderHitTest>(CLSID_RKPolygonRenderHitTest, IID_IRKPolygonRenderHitTest);
    auto diamond = PolygonOf({{{50, 0}, {100, 50}, {50, 100}, {0, 50}}});
    auto at = [&](RKInterfacePtr<IRKPolygon>& p, float x, float y, uint8_t winding = 1, uint8_t bounds = 0) {
        RKFloatPoint q(x, y);
        return hit->HitTest(&p, &q, winding, bounds);
    };
    EXPECT_TRUE(at(diamond, 50, 50));
    EXPECT_FALSE(at(diamond, 10, 10)); // inside the bounds only
    EXPECT_TRUE(at(diamond, 10, 10, 1, 1));
    // The row through the left and right vertices: each counts once.
    EXPECT_TRUE(at(diamond, 30, 50));
    EXPECT_TRUE(at(diamond, 30, 50, 0));
    // The bounds: the left edge is in, the right edge out.
    auto square = PolygonOf({{{0, 0}, {10, 0}, {10, 10}, {0, 10}}});
    EXPECT_TRUE(at(square, 0, 5, 1, 1));
    EXPECT_FALSE(at(square, 10, 5, 1, 1));
    EXPECT_FALSE(at(square, NAN, 5));
    // A contour closing with a curve into its first point adds no closing segment.
    auto dome = PolygonOf({{{0, 50}, {100, 50}, {100, 0, 24}, {0, 0, 24}}});
    EXPECT_TRUE(at(dome, 50, 30));
    EXPECT_FALSE(at(dome, 50, 51));
    EXPECT_FALSE(at(dome, 50, 5)); // above the flattened arch
    // Traversed twice the same way round: hit with the winding rule, a miss
    // under even-odd.
    auto twice = PolygonOf({{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}, {0, 10}}});
    EXPECT_TRUE(at(twice, 5, 5, 1));
    EXPECT_FALSE(at(twice, 5, 5, 0));
}

// Random stars and pairs of overlapping stars against shapely: hit tests
// under both rules, and every strip inside the shape.
TEST(OtherRenderers, RandomPolygonsAgainstShapely)
{
    auto hit = Make<IRKPolygonRenderHitTest>(CLSID_RKPolygonRenderHitTest, IID_IRKPolygonRenderHitTest);
    auto strips = Make<IRKPolygonRenderStrips>(CLSID_RKPolygonRenderStrips, IID_IRKPolygonRenderStrips);
    RKTestTempDir dir;
    std::ofstream out(dir / "cases.txt");
    RKSRand(1234);
    auto uniform = [&](float lo, float hi) { return lo + (hi - lo) * float(RKRand()) / float(RK_RAND_MAX); };
    for (int k = 0; k < 40; ++k) {
        std::vector<std::vector<Pt>> contours;
        const int parts = 1 + k % 2;
        for (int c = 0; c < parts; ++c) {
            const float cx = uniform(80, 120), cy = uniform(80, 120);
            const int n = 5 + RKRand() % 12;
            std::vector<Pt> star;
            for (int i = 0; i < n; ++i) {
                const float a = 6.2831853f * i / n;
                const float r = uniform(20, 70);
                // The sweep snaps y to quarter pixels: the shape starts there.
                star.push_back({cx + r * std::cos(a), std::nearbyint(4.0f * (cy + r * std::sin(a))) / 4.0f});
            }
            contours.push_back(star);
        }
        auto polygon = PolygonOf(contours);
        for (const auto& c : contours) {
            out << "P";
            for (const Pt& p : c)
                out << ' ' << p.x << ' ' << p.y;
            out << '\n';
        }
        out << "E\n";
        RKGfxRegion region;
        strips->Render(polygon.Get(), nullptr, &region, 3, 4, 1);
        for (const RKRect& r : RectsOf(region))
            out << "S " << r.left << ' ' << r.top << ' ' << r.right << ' ' << r.bottom << '\n';
        for (int i = 0; i < 60; ++i) {
            RKFloatPoint q(uniform(0, 200), uniform(0, 200));
            for (uint8_t rule : {uint8_t(0), uint8_t(1)})
                out << "H " << q.x << ' ' << q.y << ' ' << int(rule) << ' ' << int(hit->HitTest(&polygon, &q, rule, 0))
                    << '\n';
        }
    }
    out.close();
    const std::string command = "/usr/bin/python3 " + RKTestSourceDir() + "/draw/tests/render_oracle.py " +
                                dir / "cases.txt" + " > " + dir / "result.txt" + " 2> " + dir / "detail.txt";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream result(dir / "result.txt");
    std::string line;
    std::getline(result, line);
    int stripCount = 0, outside = 0, hits = 0, wrong = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "strips %d outside %d hits %d wrong %d", &stripCount, &outside, &hits, &wrong),
              4)
        << line;
    EXPECT_GT(stripCount, 200);
    std::ifstream detail(dir / "detail.txt");
    const std::string details((std::istreambuf_iterator<char>(detail)), std::istreambuf_iterator<char>());
    EXPECT_EQ(outside, 0) << details;
    EXPECT_GT(hits, 4000);
    EXPECT_EQ(wrong, 0);
}

TEST(GdiRenderer, FillPathAndAddPathIntoADeviceContext)
{
    auto gdi = Make<IRKPolygonRenderGDI>(CLSID_RKPolygonRenderGDI, IID_IRKPolygonRenderGDI);
    std::vector<uint32_t> px(64 * 64, 0);
    RKSysDC* dc = RKSysDC::CreateOverStore(reinterpret_cast<uint8_t*>(px.data()), 64, 64, 64 * 4, nullptr);
    RKSysBrush* brush = RKSysBrush::CreateSolidBrush(0x0000FF);
    dc->SelectObject(brush);
    dc->SelectObject(RKSysGdiObject::GetStockObject(RKSYS_NULL_PEN));
    auto square = PolygonOf({{{10.7f, 10.2f}, {30, 10}, {30, 30}, {10, 30}}});
    // No transform: the identity.
    ASSERT_TRUE(gdi->FillPath(dc, &square, nullptr, nullptr));
    auto ink = [&](int x, int y) { return (px[y * 64 + x] & 0xFFFFFF) != 0; };
    EXPECT_TRUE(ink(20, 20));
    EXPECT_TRUE(ink(10, 10)); // 10.7 truncates to 10
    EXPECT_FALSE(ink(40, 20));
    // Through a transform: moved by 30 to the right.
    std::fill(px.begin(), px.end(), 0);
    RKMatrix4x4 move;
    move[3] = 30;
    move.AddFlags(RK_MATRIX_TRANSLATE_XY);
    RKGfxTransformChain chain(move);
    ASSERT_TRUE(gdi->FillPath(dc, &square, &chain, nullptr));
    EXPECT_FALSE(ink(20, 20));
    EXPECT_TRUE(ink(50, 20));
    // A contour closing with a curve back into its first point, into an open path.
    std::fill(px.begin(), px.end(), 0);
    auto dome = PolygonOf({{{10, 50}, {50, 50}, {50, 20, 24}, {10, 20, 24}}});
    dc->BeginPath();
    gdi->AddPath(dc, &dome);
    dc->EndPath();
    const auto* path = dc->GetPath();
    ASSERT_NE(path, nullptr);
    ASSERT_EQ(path->size(), 1u);
    EXPECT_EQ(path->front().points.back(), (std::pair<double, double>{10, 50}));
    EXPECT_TRUE(dc->FillPath());
    EXPECT_TRUE(ink(30, 40));
    EXPECT_FALSE(ink(30, 52));
    dc->SelectObject(RKSysGdiObject::GetStockObject(RKSYS_WHITE_BRUSH));
    RKSysGdiObject::DeleteObject(brush);
    RKSysDC::DeleteDC(dc);
}

TEST(IntersectRenderer, IsMadeAndRunsNoSweep)
{
    auto made = Make<IRKPolygonRenderIntersect>(CLSID_RKPolygonRenderIntersect, IID_IRKPolygonRenderIntersect);
    ASSERT_TRUE(made);
    auto* renderer = dynamic_cast<RKPolygonRenderIntersect*>(made.Get());
    made->Reserve(1, 2, 3, 4);
    EXPECT_EQ(renderer->GetByteTableSize(), 0u);
    renderer->ReserveSpans(7);
    EXPECT_EQ(renderer->GetByteTableSize(), 7u);
    EXPECT_EQ(renderer->GetRun(0), nullptr);
}

} // namespace RKOtherRenderersTest
