#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKVector/IRKEditContour.h"
#include "rklib2/RKVector/RKPolygon.h"
#include "rklib2/RKVector/RKPolygonCreator.h"
#include "rklib2/RKVector/RKVectorLibrary.h"
#include "testsupport/RKTestTempDir.h"

namespace RKPolygonCreatorTest {

struct P {
    float x, y;
    int type;
    bool operator==(const P& o) const { return x == o.x && y == o.y && type == o.type; }
};
using Contour = std::vector<P>;

std::ostream& operator<<(std::ostream& s, const P& p)
{
    return s << "(" << p.x << "," << p.y << " " << p.type << ")";
}

RKInterfacePtr<IRKPolygon> NewPolygon()
{
    RKInterfacePtr<IRKPolygon> p;
    p.Attach(new RKPolygon());
    return p;
}

std::vector<Contour> Contours(IRKPolygon* polygon)
{
    std::vector<Contour> out;
    RKPolygonPosition pos = polygon->GetHeadPosition();
    while (pos) {
        RKInterfacePtr<IRKContour> c;
        polygon->GetNext(c, &pos);
        Contour points;
        for (int32_t i = 0; i < c->GetPointCount(); ++i)
            points.push_back({c->GetXArray()[i], c->GetYArray()[i], c->GetTypeArray()[i]});
        out.push_back(points);
    }
    return out;
}

bool IsEditable(IRKPolygon* polygon)
{
    RKPolygonPosition pos = polygon->GetHeadPosition();
    while (pos) {
        RKInterfacePtr<IRKContour> c;
        polygon->GetNext(c, &pos);
        RKInterfacePtr<IRKEditContour> e;
        if (!c.QueryInto(IID_IRKEditContour, e))
            return false;
    }
    return true;
}

Contour Corners(const std::vector<std::pair<float, float>>& xy)
{
    Contour c;
    for (size_t i = 0; i < xy.size(); ++i)
        c.push_back({xy[i].first, xy[i].second, i == 0 ? 16 : 20});
    return c;
}

struct Fixture : ::testing::Test {
    RKPolygonCreator creator;
    RKInterfacePtr<IRKPolygon> polygon = NewPolygon();
    const RKFloatRect box{0, 0, 100, 50};
};

TEST_F(Fixture, RectanglesInBothDirections)
{
    const RKFloatRect r(0, 0, 10, 20);
    creator.AddRectangle(polygon, &r, false);
    creator.AddRectangle(polygon, &r, true);
    const auto c = Contours(polygon.Get());
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0], Corners({{0, 0}, {10, 0}, {10, 20}, {0, 20}}));
    EXPECT_EQ(c[1], Corners({{0, 0}, {0, 20}, {10, 20}, {10, 0}}));
    EXPECT_TRUE(IsEditable(polygon.Get()));
}

TEST_F(Fixture, RoundedRectanglesClampTheirRadii)
{
    const RKFloatPoint none(0, 0), huge(1000, NAN);
    creator.AddRoundedRectangle(polygon, &box, &none, false);
    creator.AddRoundedRectangle(polygon, &box, &huge, false);
    const auto c = Contours(polygon.Get());
    ASSERT_EQ(c[0].size(), 16u);
    // Radii 0: each corner group collapses onto its corner, anticlockwise from the bottom left.
    EXPECT_EQ(c[0][0], (P{0, 50, 16}));
    EXPECT_EQ(c[0][3], (P{0, 50, 20}));
    EXPECT_EQ(c[0][7], (P{100, 50, 20}));
    EXPECT_EQ(c[0][11], (P{100, 0, 20}));
    EXPECT_EQ(c[0][15], (P{0, 0, 20}));
    // rx clamps to the width, a NaN ry to 0.
    EXPECT_EQ(c[1][3], (P{100, 50, 20}));
    EXPECT_EQ(c[1][2], (P{0.45f * 100, 50, 24}));
    EXPECT_EQ(c[1][0], (P{0, 50, 16}));
}

TEST_F(Fixture, PartRoundedRectangleRoundsOnlyNamedCorners)
{
    const RKFloatRect r(0, 0, 11, 21);
    const RKFloatPoint radii(4, 2);
    struct Case {
        int32_t mask;
        size_t points;
    };
    for (const Case& k : {Case{0, 4}, Case{2, 10}, Case{1, 10}, Case{5, 16}, Case{15, 16}}) {
        auto p = NewPolygon();
        creator.AddPartRoundedRectangle(p, &r, &radii, k.mask);
        const auto c = Contours(p.Get());
        ASSERT_EQ(c.size(), 1u);
        EXPECT_EQ(c[0].size(), k.points) << k.mask;
    }
    creator.AddPartRoundedRectangle(polygon, &r, &radii, 2);
    const auto c = Contours(polygon.Get())[0];
    const Contour expected = {{0, 2, 16},  {0, 0.9f, 24}, {1.8f, 0, 24}, {4, 0, 20},  {6, 0, 20},
                              {8.2f, 0, 24}, {10, 0.9f, 24}, {10, 2, 20}, {10, 20, 20}, {0, 20, 20}};
    EXPECT_EQ(c, expected);
}

TEST_F(Fixture, EllipseIsFourArcsClosedOnItsStart)
{
    creator.AddEllipse(polygon, &box, false);
    const auto c = Contours(polygon.Get())[0];
    ASSERT_EQ(c.size(), 13u);
    EXPECT_EQ(c[0], (P{0, 25, 16}));
    EXPECT_EQ(c[1], (P{0, 50 - 0.225f * 50, 24}));
    EXPECT_EQ(c[3], (P{50, 50, 20}));
    EXPECT_EQ(c[6], (P{100, 25, 20}));
    EXPECT_EQ(c[9], (P{50, 0, 20}));
    EXPECT_EQ(c[12], (P{0, 25, 20}));
}

TEST_F(Fixture, RegularPolygonsAndStars)
{
    creator.AddRegularPolygon(polygon, nullptr, 4);
    creator.AddRegularPolygon(polygon, nullptr, 3);
    creator.AddStar(polygon, nullptr, 3, 0);
    creator.AddStar(polygon, nullptr, 5, 0);
    const auto c = Contours(polygon.Get());
    ASSERT_EQ(c.size(), 4u);
    const float d = 50.0f / std::sqrt(2.0f);
    const float corners[4][2] = {{d, -d}, {d, d}, {-d, d}, {-d, -d}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(c[0][i].x, corners[i][0], 1e-4) << i;
        EXPECT_NEAR(c[0][i].y, corners[i][1], 1e-4) << i;
        EXPECT_EQ(c[0][i].type, i == 0 ? 16 : 20);
    }
    EXPECT_EQ(c[1][0], (P{0, -50, 16}));
    EXPECT_NEAR(c[1][1].x, 50 * std::sin(2 * M_PI / 3), 1e-4);
    ASSERT_EQ(c[2].size(), 6u);
    ASSERT_EQ(c[3].size(), 10u);
    EXPECT_NEAR(std::hypot(c[2][1].x, c[2][1].y), 15, 1e-4);
    EXPECT_NEAR(std::hypot(c[3][1].x, c[3][1].y), 25, 1e-4);
    EXPECT_NEAR(std::hypot(c[3][4].x, c[3][4].y), 50, 1e-4);
}

TEST_F(Fixture, CountsFromRecordsAddNothingOutsideTheirRange)
{
    for (int32_t n : {0, -5, INT32_MIN, INT32_MAX}) {
        creator.AddRegularPolygon(polygon, nullptr, n);
        creator.AddStar(polygon, nullptr, n, 0);
    }
    const float p = 1;
    creator.AddCurveShape(polygon, &box, 5, &p);
    creator.AddCurveShape(polygon, &box, -1, &p);
    EXPECT_EQ(polygon->GetContourCount(), 0);
}

TEST_F(Fixture, CurveShapesInIntegers)
{
    const RKFloatRect r(100.7f, 50.2f, 0.5f, 0.9f); // normalised first
    const float none = 0;
    for (int32_t kind = 0; kind <= 3; ++kind)
        creator.AddCurveShape(polygon, &r, kind, &none);
    const auto c = Contours(polygon.Get());
    ASSERT_EQ(c.size(), 4u);
    ASSERT_EQ(c[0].size(), 12u);
    EXPECT_EQ(c[0][0].type, 16);
    // hx = trunc(100.2) >> 1 = 50, hy = trunc(49.3) >> 1 = 24; q = 13, p = 27.
    const Contour arch = {{0, 50, 17},  {0, 37, 24}, {23, 0, 24}, {50, 0, 20},
                          {77, 0, 24}, {100, 37, 24}, {100, 50, 20}};
    EXPECT_EQ(c[1], arch);
    const Contour right = {{0, 0, 17},   {27, 0, 24},  {100, 11, 24}, {100, 24, 20},
                           {100, 37, 24}, {27, 50, 24}, {0, 50, 20}};
    EXPECT_EQ(c[2], right);
    // a = trunc(0.5 + 25) = 25, c = trunc(100.7 - 25) = 75.
    const Contour wave = {{0, 24, 17}, {6, 12, 24},  {13, 0, 24},  {25, 0, 20},  {50, 0, 24},
                          {50, 50, 24}, {75, 50, 20}, {87, 50, 24}, {94, 36, 24}, {100, 24, 20}};
    EXPECT_EQ(c[3], wave);
}

TEST_F(Fixture, SpiralStartsBelowTheCentreAndIsCapped)
{
    const RKFloatRect r(0, 0, 100, 100);
    const float zero = 0, tiny = 1e-30f;
    creator.AddCurveShape(polygon, &r, 4, &zero);
    creator.AddCurveShape(polygon, &r, 4, &tiny);
    const auto c = Contours(polygon.Get());
    ASSERT_EQ(c.size(), 2u);
    // Growth 0.8: n = trunc(50 / (pi/2 * 0.8) + 1) = 40 spiral points, 3n - 2 in all.
    ASSERT_EQ(c[0].size(), 118u);
    EXPECT_EQ(c[0][0], (P{50, 51, 17})); // trunc(50 + 0.8 * pi/2)
    EXPECT_EQ(c[0][1].type, 24);
    EXPECT_EQ(c[0][3].type, 20);
    // Odd step: the first control keeps the previous point's y.
    EXPECT_EQ(c[0][1].y, c[0][0].y);
    EXPECT_EQ(c[0][2].x, c[0][3].x);
    EXPECT_EQ(c[1].size(), size_t(3 * RKPolygonCreator::kMaxSpiralTurnPoints - 2));
}

TEST_F(Fixture, FramesOfTheWorkedValues)
{
    const float w = 4;
    creator.AddRectangleFrame(polygon, &box, &w);
    const auto c = Contours(polygon.Get());
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0], Corners({{-2, -2}, {102, -2}, {102, 52}, {-2, 52}}));
    EXPECT_EQ(c[1], Corners({{2, 2}, {98, 2}, {98, 48}, {2, 48}}));
}

TEST_F(Fixture, BorderSidesMakeOneContourPerRun)
{
    const float w = 4; // hw 2; r1 = 99, b1 = 49
    auto sides = [&](int32_t mask) {
        auto p = NewPolygon();
        creator.AddBorderSides(p, &box, &w, mask);
        EXPECT_TRUE(IsEditable(p.Get()));
        return Contours(p.Get());
    };
    EXPECT_TRUE(sides(0).empty());
    const auto top = sides(2);
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0], Corners({{-2, -2}, {101, -2}, {101, 2}, {-2, 2}}));
    const auto u = sides(7);
    ASSERT_EQ(u.size(), 1u);
    EXPECT_EQ(u[0], Corners({{-2, 51}, {-2, -2}, {101, -2}, {101, 51}, {97, 51}, {97, 2}, {2, 2}, {2, 51}}));
    const auto apart = sides(10);
    ASSERT_EQ(apart.size(), 2u);
    EXPECT_EQ(apart[1], Corners({{101, 51}, {-2, 51}, {-2, 47}, {101, 47}}));
    // A run that wraps past the list's end: bottom, left, top.
    const auto wrapped = sides(11);
    ASSERT_EQ(wrapped.size(), 1u);
    EXPECT_EQ(wrapped[0].size(), 8u);
    EXPECT_EQ(wrapped[0][0], (P{101, 51, 16}));

    auto all = NewPolygon(), frame = NewPolygon();
    creator.AddBorderSides(all, &box, &w, 15);
    creator.AddRectangleFrame(frame, &box, &w);
    EXPECT_EQ(Contours(all.Get()), Contours(frame.Get()));
}

TEST_F(Fixture, RoundedSidesKeepWholeCornersAtTheirEnds)
{
    const float w = 4;
    const RKFloatPoint radii(10, 10);
    creator.AddRoundedBorderSides(polygon, &box, &w, &radii, 2);
    const auto c = Contours(polygon.Get());
    ASSERT_EQ(c.size(), 1u);
    // Two corners out, the end cut, two corners back, the start cut.
    ASSERT_EQ(c[0].size(), 8u + 1u + 8u + 2u);
    EXPECT_EQ(c[0][0], (P{-2, 8, 16}));
    EXPECT_EQ(c[0][8], (P{101, 12, 20}));
    EXPECT_EQ(c[0][17], (P{-2, 12, 20}));
    EXPECT_EQ(c[0][18], (P{-2, 8, 20})); // back onto the first point

    auto all = NewPolygon(), frame = NewPolygon();
    creator.AddRoundedBorderSides(all, &box, &w, &radii, 15);
    creator.AddRoundedFrame(frame, &box, &w, &radii);
    EXPECT_EQ(Contours(all.Get()), Contours(frame.Get()));
}

TEST_F(Fixture, RoundedFrameInnerRadiiClampToZero)
{
    const float w = 4;
    const RKFloatPoint radii(3, 3);
    creator.AddRoundedFrame(polygon, &box, &w, &radii);
    const auto c = Contours(polygon.Get());
    ASSERT_EQ(c.size(), 2u);
    // The inner one is reversed; its corner groups sit on the corners.
    for (const P& p : c[1]) {
        EXPECT_TRUE(p.x == 2 || p.x == 98) << p;
        EXPECT_TRUE(p.y == 2 || p.y == 48) << p;
    }
    EXPECT_EQ(c[0][0], (P{-2, 49, 16}));
}

TEST_F(Fixture, CornerBrackets)
{
    const float w = 4;
    for (int32_t kind = -1; kind <= 8; ++kind)
        creator.AddCornerBracket(polygon, &box, &kind, &w);
    const auto c = Contours(polygon.Get());
    ASSERT_EQ(c.size(), 10u);
    EXPECT_TRUE(c[0].empty());
    EXPECT_TRUE(c[9].empty());
    EXPECT_EQ(c[1], Corners({{2, 52}, {2, 2}, {102, 2}, {102, -2}, {-2, -2}, {-2, 52}}));
    EXPECT_EQ(c[8], Corners({{98, 2}, {98, 48}, {2, 48}, {-2, 52}, {102, 52}, {102, -2}}));
}

// Cubic segments sampled finely, for areas.
std::vector<std::pair<double, double>> Flatten(const Contour& c)
{
    std::vector<std::pair<double, double>> out;
    const size_t n = c.size();
    for (size_t i = 0; i < n; ++i) {
        if (c[i].type == 24 && i + 1 < n && out.size()) {
            const P& p0 = c[i - 1];
            const P& p1 = c[i];
            const P& p2 = c[i + 1];
            const P& p3 = i + 2 < n ? c[i + 2] : c[0];
            for (int s = 1; s <= 64; ++s) {
                const double t = s / 64.0, u = 1 - t;
                out.emplace_back(u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x,
                                 u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y);
            }
            i += 2;
            continue;
        }
        out.emplace_back(c[i].x, c[i].y);
    }
    return out;
}

// Areas of ellipses, stars, polygons and frames against shapely.
TEST(PolygonCreatorOracle, AreasMatchShapely)
{
    RKPolygonCreator creator;
    RKTestTempDir dir;
    std::ofstream f(dir / "cases.txt");
    auto write = [&](const std::string& head, IRKPolygon* p) {
        f << "K " << head << "\n";
        for (const Contour& c : Contours(p)) {
            f << "C";
            for (const auto& [x, y] : Flatten(c))
                f << " " << x << " " << y;
            f << "\n";
        }
        f << "E\n";
    };
    int cases = 0;
    const RKFloatRect rects[] = {{0, 0, 100, 50}, {-20.5f, 3, 40, 90.25f}, {10, 10, 200, 30}};
    for (const RKFloatRect& r : rects) {
        std::ostringstream box;
        box << r.left << " " << r.top << " " << r.right << " " << r.bottom;
        auto e = NewPolygon();
        creator.AddEllipse(e, &r, false);
        write("ellipse sum " + box.str(), e.Get());
        for (float w : {2.0f, 6.5f}) {
            auto fr = NewPolygon(), ef = NewPolygon(), rf = NewPolygon();
            creator.AddRectangleFrame(fr, &r, &w);
            creator.AddEllipseFrame(ef, &r, &w);
            const RKFloatPoint radii(8, 8);
            creator.AddRoundedFrame(rf, &r, &w, &radii);
            write("frame ring " + box.str() + " " + std::to_string(w), fr.Get());
            write("ellipseframe ring " + box.str() + " " + std::to_string(w), ef.Get());
            write("roundedframe ring " + box.str() + " " + std::to_string(w) + " 8", rf.Get());
            for (int32_t mask : {1, 2, 5, 7, 10, 11, 13, 14}) {
                auto s = NewPolygon();
                creator.AddBorderSides(s, &r, &w, mask);
                write("sides sum " + box.str() + " " + std::to_string(w) + " " + std::to_string(mask), s.Get());
                ++cases;
            }
            // Mitred brackets 4 and 7 split the frame along a diagonal.
            auto b = NewPolygon();
            const int32_t k4 = 4, k7 = 7;
            creator.AddCornerBracket(b, &r, &k4, &w);
            creator.AddCornerBracket(b, &r, &k7, &w);
            write("frame sum " + box.str() + " " + std::to_string(w), b.Get());
            cases += 4;
        }
        ++cases;
    }
    for (int32_t n : {3, 4, 5, 7, 12}) {
        auto s = NewPolygon(), p = NewPolygon();
        creator.AddStar(s, nullptr, n, 0);
        creator.AddRegularPolygon(p, nullptr, n);
        write("star sum " + std::to_string(n), s.Get());
        write("polygon sum " + std::to_string(n), p.Get());
        cases += 2;
    }
    f.close();
    const std::string command = "/usr/bin/python3 " + RKTestSourceDir() +
                                "/rklib2/RKVector/tests/shape_oracle.py " + dir / "cases.txt" + " " + dir / "out.txt";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(dir / "out.txt");
    std::string line;
    int i = 0;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string tag, verdict;
        double ours = 0, theirs = 0;
        s >> tag >> verdict >> ours >> theirs;
        EXPECT_EQ(verdict, "same") << i << ": " << ours << " against " << theirs;
        ++i;
    }
    EXPECT_EQ(i, cases);
}

TEST(PolygonCreatorModule, CreatedByClassId)
{
    RKTestApp app;
    app.RegisterThread();
    app.RegisterLibrary(RKGetVectorLibraryEntryPoint());
    RKInterfacePtr<IRKPolygonCreator> c;
    ASSERT_TRUE(app.CreateInstance(CLSID_RKPolygonCreator, IID_IRKPolygonCreator, c));
    auto p = NewPolygon();
    const RKFloatRect r(0, 0, 1, 1);
    c->AddRectangle(p, &r, false);
    EXPECT_EQ(p->GetContourCount(), 1);
    app.UnregisterThread();
}

} // namespace RKPolygonCreatorTest
