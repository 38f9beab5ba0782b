// The measured outline of a path: flattening, the length table and the
// position and direction at a distance, by table and against the
// independent float model (testsupport/pathmodel.py).
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "PLXCommon/Objects/PLXPathTable.h"

namespace PathTableTest {

struct Pt {
    float x, y;
    uint8_t t;
};

PLXPathTable Measure(const std::vector<std::vector<Pt>>& contours, RKFloatPoint offset = RKFloatPoint())
{
    PLXPathTable table;
    for (const auto& c : contours) {
        std::vector<float> xs, ys;
        std::vector<uint8_t> ts;
        for (const Pt& p : c)
            xs.push_back(p.x), ys.push_back(p.y), ts.push_back(p.t);
        table.AddContour(xs.data(), ys.data(), ts.data(), int32_t(c.size()), offset, nullptr);
    }
    return table;
}

float FromBits(const std::string& hex) { return std::bit_cast<float>(uint32_t(std::stoul(hex, nullptr, 16))); }

bool SameFloat(float a, float b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    if (std::isinf(a) || std::isinf(b))
        return a == b;
    return std::fabs(a - b) <= 1e-5f * std::fmax(1.0f, std::fmax(std::fabs(a), std::fabs(b)));
}

} // namespace PathTableTest

using namespace PathTableTest;

TEST(PathTable, StraightPiecesMeasureInWholeUnits)
{
    struct Case {
        const char* name;
        std::vector<std::vector<Pt>> contours;
        float total;
        int32_t entries;
    };
    const Case cases[] = {
        {"3.9 x 4.9 cuts to 3 x 4", {{{0, 0, 17}, {3.9f, 4.9f, 20}}}, 5.0f, 2},
        {"closed square of side 100", {{{0, 0, 16}, {100, 0, 20}, {100, 100, 20}, {0, 100, 20}}}, 400.0f, 5},
        {"duplicate points add nothing", {{{0, 0, 17}, {10, 0, 20}, {10, 0, 20}, {10, 0, 20}}}, 10.0f, 2},
        {"sub-unit steps gather until a unit", {{{0, 0, 17}, {0.6f, 0, 20}, {1.2f, 0, 20}, {1.8f, 0, 20}}}, 1.0f, 2},
        {"a later contour carries the length on",
         {{{0, 0, 17}, {10, 0, 20}}, {{50, 50, 17}, {50, 60, 20}}},
         20.0f,
         4},
        {"one point", {{{7, 8, 17}}}, 0.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PLXPathTable t = Measure(c.contours);
        EXPECT_EQ(t.GetTotal(), c.total);
        EXPECT_EQ(t.GetCount(), c.entries);
        for (size_t i = 1; i < t.Lengths().size(); ++i)
            EXPECT_LE(t.Lengths()[i - 1], t.Lengths()[i]);
    }
    const PLXPathTable square = Measure({{{0, 0, 16}, {100, 0, 20}, {100, 100, 20}, {0, 100, 20}}});
    EXPECT_EQ(square.Xs().back(), 0.0f);
    EXPECT_EQ(square.Ys().back(), 0.0f);
    // The second contour's first point enters at the length reached.
    const PLXPathTable two = Measure({{{0, 0, 17}, {10, 0, 20}}, {{50, 50, 17}, {50, 60, 20}}});
    EXPECT_EQ(two.Lengths()[2], 10.0f);
}

TEST(PathTable, CurvesFlattenIntoTheStepCountOfTheirBend)
{
    float u = 0;
    const float straightX[4] = {0, 1, 2, 3}, straightY[4] = {0, 0, 0, 0};
    EXPECT_EQ(PLXPathBezierSteps(straightX, straightY, u), 2);
    EXPECT_EQ(u, 0.5f);
    std::vector<RKFloatPoint> points;
    PLXPathBezierPoints(straightX, straightY, 2, u, points);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_FLOAT_EQ(points[1].x, 1.5f);
    EXPECT_EQ(points[2].x, 3.0f);

    const float sharpX[4] = {0, 1e6f, -1e6f, 0}, sharpY[4] = {0, 1e6f, 1e6f, 0};
    EXPECT_EQ(PLXPathBezierSteps(sharpX, sharpY, u), 99);
    EXPECT_EQ(u, 0.01f);
    PLXPathBezierPoints(sharpX, sharpY, 99, u, points);
    EXPECT_EQ(points.size(), 100u);

    // Infinite and undefined bends still give a bounded count.
    const float infX[4] = {0, INFINITY, -INFINITY, 0}, nanX[4] = {0, NAN, 0, 0}, zeroY[4] = {0, 0, 0, 0};
    const int32_t inf = PLXPathBezierSteps(infX, zeroY, u), nan = PLXPathBezierSteps(nanX, zeroY, u);
    EXPECT_TRUE(inf >= 2 && inf <= 101) << inf;
    EXPECT_TRUE(nan >= 2 && nan <= 101) << nan;

    // A quarter circle lies close to the radius everywhere.
    const float k = 0.5523f * 100;
    const PLXPathTable arc = Measure({{{100, 0, 17}, {100, k, 24}, {k, 100, 24}, {0, 100, 20}}});
    EXPECT_NEAR(arc.GetTotal(), 157.08f, 0.5f);
    for (int32_t i = 0; i < arc.GetCount(); ++i)
        EXPECT_NEAR(std::hypot(arc.Xs()[size_t(i)], arc.Ys()[size_t(i)]), 100.0, 0.05);
}

TEST(PathTable, PositionsAndDirectionsAlongThePieces)
{
    const PLXPathTable line = Measure({{{0, 0, 17}, {100, 0, 20}}});
    struct Case {
        float d;
        float x, y;
    };
    for (const Case& c : {Case{50, 50, 0}, Case{-10, -9, 0}, Case{0, 0, 0}, Case{100, 100, 0}, Case{25.4f, 25, 0},
                          Case{25.5f, 26, 0}, Case{130, 130, 0}}) {
        RKFloatPoint p(1, 2);
        EXPECT_EQ(line.GetPositionAtLength(c.d, true, p), 0.0);
        EXPECT_EQ(p.x, c.x + 1) << c.d;
        EXPECT_EQ(p.y, c.y + 2) << c.d;
    }
    struct Way {
        float x, y;
        double angle;
    };
    const double pi = 3.141592653589793;
    for (const Way& w : {Way{0, 10, pi / 2}, Way{0, -10, -pi / 2}, Way{-10, 0, pi}, Way{10, 0, 0.0},
                         Way{10, 10, pi / 4}}) {
        const PLXPathTable t = Measure({{{0, 0, 17}, {w.x, w.y, 20}}});
        RKFloatPoint p;
        EXPECT_DOUBLE_EQ(t.GetPositionAtLength(1, true, p), w.angle) << w.x << "," << w.y;
        EXPECT_EQ(t.GetPositionAtLength(1, false, p), 0.0);
    }
    // A single entry: that point, and straight up.
    const PLXPathTable one = Measure({{{7, 8, 17}}});
    RKFloatPoint p;
    EXPECT_DOUBLE_EQ(one.GetPositionAtLength(30, true, p), -pi / 2);
    EXPECT_EQ(p.x, 7.0f);
    EXPECT_EQ(p.y, 8.0f);
    // Nothing measured: the point stays.
    const PLXPathTable none;
    RKFloatPoint q(3, 4);
    EXPECT_EQ(none.GetPositionAtLength(10, true, q), 0.0);
    EXPECT_EQ(q.x, 3.0f);
    EXPECT_EQ(none.GetTotal(), 0.0f);
    // Huge and undefined distances saturate.
    for (float d : {3e38f, -3e38f, INFINITY, NAN}) {
        RKFloatPoint r;
        line.GetPositionAtLength(d, true, r);
        EXPECT_TRUE(std::fabs(r.x) <= 2147483648.0f) << d;
    }
}

TEST(PathTable, AgreesWithTheFloatModel)
{
    const char* file = std::getenv("RK_PATH_MODEL");
    if (!file)
        GTEST_SKIP() << "RK_PATH_MODEL is not set";
    std::ifstream in(file);
    ASSERT_TRUE(in.good()) << file;
    std::string word;
    int32_t cases = 0;
    std::vector<std::vector<Pt>> contours;
    RKFloatPoint offset;
    PLXPathTable table;
    while (in >> word) {
        if (word == "case") {
            ++cases;
            std::string ox, oy;
            in >> ox >> oy;
            offset = RKFloatPoint(FromBits(ox), FromBits(oy));
            contours.clear();
        } else if (word == "contour") {
            int32_t n = 0;
            in >> n;
            contours.emplace_back();
            for (int32_t i = 0; i < n; ++i) {
                std::string x, y;
                int32_t t = 0;
                in >> x >> y >> t;
                contours.back().push_back({FromBits(x), FromBits(y), uint8_t(t)});
            }
        } else if (word == "table") {
            SCOPED_TRACE("case " + std::to_string(cases));
            table = Measure(contours, offset);
            int32_t m = 0;
            in >> m;
            ASSERT_EQ(table.GetCount(), m);
            for (size_t i = 0; i < size_t(m); ++i) {
                std::string l, x, y;
                in >> l >> x >> y;
                ASSERT_TRUE(SameFloat(table.Lengths()[i], FromBits(l))) << i << ": " << table.Lengths()[i];
                ASSERT_TRUE(SameFloat(table.Xs()[i], FromBits(x))) << i;
                ASSERT_TRUE(SameFloat(table.Ys()[i], FromBits(y))) << i;
            }
        } else if (word == "at") {
            SCOPED_TRACE("case " + std::to_string(cases));
            std::string d, rest;
            int32_t want = 0;
            in >> d >> want;
            std::getline(in, rest);
            std::istringstream r(rest);
            RKFloatPoint p;
            const double angle = table.GetPositionAtLength(FromBits(d), want != 0, p);
            std::string first;
            r >> first;
            if (first == "none") {
                EXPECT_EQ(table.GetCount(), 0);
                continue;
            }
            const double x = std::stod(first);
            double y = 0, a = 0;
            r >> y >> a;
            EXPECT_NEAR(p.x, x, std::fmax(1.0, std::fabs(x) * 1e-5)) << d;
            EXPECT_NEAR(p.y, y, std::fmax(1.0, std::fabs(y) * 1e-5)) << d;
            EXPECT_NEAR(angle, a, 1e-6) << d;
        }
    }
    EXPECT_GE(cases, 100);
}
