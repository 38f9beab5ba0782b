#include <gtest/gtest.h>

#include <cmath>

#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "rklib2/RKUtil2/RKMatrix4x4.h"
#include "rklib2/RKVector/RKContour.h"
#include "rklib2/RKVector/RKCurveFlattener.h"
#include "rklib2/RKVector/RKEditContour.h"

namespace {

RKInterfacePtr<IRKContour> MakeContour(std::initializer_list<std::tuple<float, float, uint8_t>> points)
{
    RKInterfacePtr<IRKContour> c;
    c.Attach(new RKContour());
    for (auto& [x, y, t] : points)
        c->AddPoint(x, y, t);
    return c;
}

std::vector<std::pair<float, float>> Points(IRKContour* c)
{
    std::vector<std::pair<float, float>> out;
    for (int32_t i = 0; i < c->GetPointCount(); ++i)
        out.emplace_back(c->GetXArray()[i], c->GetYArray()[i]);
    return out;
}

} // namespace

TEST(FloatRect, RoundToRectSnapsWithinAThousandthAndRoundsOutwardsOtherwise)
{
    struct Case {
        RKFloatRect in;
        RKRect out;
    } cases[] = {
        {{10.2f, 5.0f, 20.7f, 8.0f}, {10, 5, 21, 8}},
        {{10.0005f, 0.0f, 20.9995f, 1.0f}, {10, 0, 21, 1}},
        {{-0.5f, -0.5f, 0.5f, 0.5f}, {-1, -1, 1, 1}},
        {{NAN, -1e30f, 1e30f, INFINITY}, {0, INT32_MIN, INT32_MAX, INT32_MAX}},
    };
    for (const Case& c : cases) {
        RKRect r;
        c.in.GetRect(r);
        EXPECT_EQ(r.left, c.out.left);
        EXPECT_EQ(r.top, c.out.top);
        EXPECT_EQ(r.right, c.out.right);
        EXPECT_EQ(r.bottom, c.out.bottom);
    }
}

TEST(FloatRect, ContainsPointIncludesLeftAndTopOnly)
{
    RKFloatRect r(0, 0, 10, 10);
    EXPECT_TRUE(r.ContainsPoint({0, 0}));
    EXPECT_FALSE(r.ContainsPoint({10, 5}));
    EXPECT_FALSE(r.ContainsPoint({5, 10}));
    EXPECT_FALSE(r.ContainsPoint({NAN, 5}));
    EXPECT_FALSE(r.ContainsPoint({5, NAN}));
}

TEST(SmallHelpers, GuidsDifferingInTheLastByteDiffer)
{
    RKGUID a = RKMakeGUID("{47B0C90B-9630-4502-8114-8A8A968ADF17}");
    RKGUID b = a;
    b.Data4[7] ^= 1;
    EXPECT_FALSE(a == b);
    EXPECT_FALSE(IsEqualGUID(a, b));
}

TEST(Contour, PointEditingKeepsIdsStable)
{
    auto c = MakeContour({{0, 0, 16}, {10, 0, 20}, {10, 10, 20}});
    int32_t first = c->GetPointId(0);
    int32_t second = c->GetPointId(1);
    int32_t last = c->GetPointId(2);
    EXPECT_EQ(c->GetNextPointId(last), -1);
    EXPECT_EQ(c->GetPreviousPointId(first), -1);
    EXPECT_EQ(c->GetNextPointId(first), second);

    float x = 5, y = -5;
    EXPECT_TRUE(c->InsertPoint(second, x, y, 20));
    EXPECT_EQ(c->GetPointCount(), 4);
    EXPECT_EQ(c->GetPointIndex(second), 2);
    EXPECT_FALSE(c->InsertPoint(123456789, x, y, 20));
    EXPECT_TRUE(c->RemovePoint(second));
    EXPECT_EQ(c->GetPointIndex(second), -1);
    EXPECT_FALSE(c->RemovePointAt(3));
    EXPECT_EQ(c->GetPointCount(), 3);

    RKFloatPoint p;
    EXPECT_EQ(c->GetPoint(last, p, nullptr), 2);
    EXPECT_EQ(p, RKFloatPoint(10, 10));
    EXPECT_EQ(c->FindPointNear(RKFloatPoint(10, 10), 0.0f), -1);
    EXPECT_EQ(c->FindPointNear(RKFloatPoint(10.4f, 9.6f), 0.5f), last);

    EXPECT_TRUE(c->RemovePoints(1, 100));
    EXPECT_EQ(c->GetPointCount(), 1);
    EXPECT_FALSE(c->RemovePoints(0, 0));
}

TEST(Contour, RemovedPointsStayRemovedAfterTheArraysWereReused)
{
    auto c = MakeContour({{0, 0, 16}, {1, 0, 20}, {1, 1, 20}, {0, 1, 20}});
    c->RemoveAllPoints();
    c->AddPoint(5.0f, 5.0f, 16);
    c->AddPoint(6.0f, 5.0f, 20);
    EXPECT_TRUE(c->RemovePoints(1, 1));
    EXPECT_EQ(c->GetPointCount(), 1);
}

TEST(Contour, BoundsCoverTheFlattenedCurveAndAreCached)
{
    auto one = MakeContour({{3, 4, 16}});
    RKFloatRect r;
    one->GetBounds(r);
    EXPECT_EQ(r, RKFloatRect(3, 4, 3, 4));

    // Closes with a curve back to point 0 that bulges to x = 0.75·10 = 7.5.
    auto c = MakeContour({{0, 0, 16}, {0, 10, 20}, {10, 10, 24}, {10, 0, 24}});
    c->GetBounds(r);
    EXPECT_FLOAT_EQ(r.top, 0.0f);
    EXPECT_GT(r.right, 7.0f);
    EXPECT_LE(r.right, 7.5f);
    EXPECT_LT(r.right, 10.0f);

    c->Offset(RKFloatPoint(1, 2));
    RKFloatRect moved;
    c->GetBounds(moved);
    EXPECT_EQ(moved, r.Offset(1, 2));

    RKFloatRect untouched(9, 9, 9, 9);
    RKInterfacePtr<IRKContour> empty;
    empty.Attach(new RKContour());
    empty->GetBounds(untouched);
    EXPECT_EQ(untouched, RKFloatRect(9, 9, 9, 9));
}

TEST(Contour, DamagedCurveTailsCountAsLines)
{
    // A control point as the last point, and one at index 1 of two points:
    // no segment can be formed, so no walker may read past the arrays.
    auto tail = MakeContour({{0, 0, 16}, {5, 5, 20}, {9, 1, 24}});
    RKFloatRect r;
    tail->GetBounds(r);
    EXPECT_EQ(r, RKFloatRect(0, 0, 9, 5));
    auto lone = MakeContour({{2, 2, 24}, {3, 1, 24}});
    lone->GetBounds(r);
    EXPECT_EQ(r, RKFloatRect(2, 1, 3, 2));
}

TEST(Flattening, StraightCubicsGiveThreePointsAndCurvedOnesAtMostAHundred)
{
    float fx[100], fy[100];
    float lx[4] = {0, 1, 2, 3}, ly[4] = {0, 0, 0, 0};
    EXPECT_EQ(RKCurveFlattener::Flatten(lx, ly, fx, fy), 3);
    EXPECT_EQ(fx[1], 1.5f);
    float same[4] = {4, 4, 4, 4};
    EXPECT_EQ(RKCurveFlattener::Flatten(same, same, fx, fy), 3);
    float bx[4] = {0, 1e6f, -1e6f, 0}, by[4] = {0, 1e6f, 1e6f, 0};
    EXPECT_EQ(RKCurveFlattener::Flatten(bx, by, fx, fy), 100);
    EXPECT_EQ(fx[99], 0.0f);
    float nx[4] = {0, NAN, INFINITY, 0};
    EXPECT_EQ(RKCurveFlattener::Flatten(nx, by, fx, fy), 100);
    // A moderate curve lies on the Bezier within a small tolerance.
    float cx[4] = {0, 0, 100, 100}, cy[4] = {0, 100, 100, 0};
    int32_t n = RKCurveFlattener::Flatten(cx, cy, fx, fy);
    EXPECT_GT(n, 3);
    for (int32_t k = 0; k < n; ++k) {
        double best = 1e9;
        for (int i = 0; i <= 10000; ++i) {
            double t = i / 10000.0;
            double s = 1 - t;
            double ex = 3 * s * t * t * 100 + t * t * t * 100;
            double ey = 3 * s * s * t * 100 + 3 * s * t * t * 100;
            best = std::min(best, std::hypot(fx[k] - ex, fy[k] - ey));
        }
        EXPECT_LT(best, 0.05) << k;
    }
    EXPECT_NEAR(RKCurveFlattener::FastRecipSqrt(4.0f), 0.5f, 0.002f);
}

TEST(Contour, ClosingAndReversal)
{
    auto two = MakeContour({{0, 0, 17}, {1, 0, 20}});
    two->SetClosed(true);
    EXPECT_FALSE(two->IsClosed());
    RKInterfacePtr<IRKContour> empty;
    empty.Attach(new RKContour());
    EXPECT_FALSE(empty->IsClosed());

    auto open = MakeContour({{0, 0, 17}, {1, 0, 20}, {2, 0, 20}});
    open->Reverse();
    EXPECT_EQ(Points(open.Get()), (std::vector<std::pair<float, float>>{{2, 0}, {1, 0}, {0, 0}}));
    EXPECT_EQ(open->GetTypeArray()[0], 17);
    EXPECT_EQ(open->GetTypeArray()[2], 20);

    auto closed = MakeContour({{0, 0, 16}, {1, 0, 20}, {2, 0, 20}, {3, 0, 20}});
    int32_t id1 = closed->GetPointId(1);
    closed->Reverse();
    EXPECT_EQ(Points(closed.Get()), (std::vector<std::pair<float, float>>{{0, 0}, {3, 0}, {2, 0}, {1, 0}}));
    EXPECT_EQ(closed->GetPointIndex(id1), 3);
}

TEST(Contour, CopiesCompareEqualUntilAPointMoves)
{
    auto c = MakeContour({{0, 0, 16}, {4, 0, 20}, {4, 4, 24}, {0, 4, 24}});
    c->SetTag(77);
    RKInterfacePtr<IRKContour> copy;
    c->Clone(copy);
    EXPECT_TRUE(c->IsEqual(copy));
    EXPECT_EQ(copy->GetContourId(), c->GetContourId());
    EXPECT_EQ(copy->GetTag(), 77);
    EXPECT_EQ(copy->GetPointId(2), c->GetPointId(2));
    copy->OffsetPoint(copy->GetPointId(1), RKFloatPoint(0.5f, 0));
    EXPECT_FALSE(c->IsEqual(copy));
}

TEST(Contour, TransformsMoveOrDropTheCachedBounds)
{
    auto c = MakeContour({{0, 0, 16}, {4, 0, 20}, {4, 4, 20}});
    RKFloatRect r;
    c->GetBounds(r);
    RKMatrix4x4 m;
    m[3] = 10;
    m[7] = 20;
    m.SetFlags(RK_MATRIX_TRANSLATE_XY);
    RKGfxTransformChain shift(m);
    c->Transform(&shift);
    c->GetBounds(r);
    EXPECT_EQ(r, RKFloatRect(10, 20, 14, 24));
    RKMatrix4x4 s;
    s[0] = 2;
    s[5] = 2;
    s.SetFlags(RK_MATRIX_SCALE_XY);
    RKGfxTransformChain scale(s);
    c->Transform(&scale);
    c->GetBounds(r);
    EXPECT_EQ(r, RKFloatRect(20, 40, 28, 48));
}

TEST(Contour, InterpolationBlendsLinesAgainstCurvesAndStaysInBounds)
{
    auto a = MakeContour({{0, 0, 16}, {10, 0, 20}, {10, 10, 20}});
    RKInterfacePtr<IRKContour> out;
    out.Attach(new RKContour());
    out->Interpolate(a, a, 0.37);
    EXPECT_TRUE(out->IsEqual(a));

    auto b = MakeContour({{0, 0, 16}, {20, 0, 20}, {20, 20, 20}});
    out->Interpolate(a, b, 1.0);
    EXPECT_TRUE(out->IsEqual(b));
    out->Interpolate(a, b, 0.0);
    EXPECT_TRUE(out->IsEqual(a));

    // A curve where the other has a line: controls land on the line's ends.
    auto curve = MakeContour({{0, 0, 16}, {5, 5, 24}, {6, 6, 24}, {10, 0, 20}});
    auto line = MakeContour({{0, 0, 16}, {10, 0, 20}});
    out->Interpolate(curve, line, 1.0);
    ASSERT_EQ(out->GetPointCount(), 4);
    EXPECT_EQ(Points(out.Get()), (std::vector<std::pair<float, float>>{{0, 0}, {0, 0}, {10, 0}, {10, 0}}));
    // The mirror case at j = 0 and lists of different lengths read no point
    // outside either contour.
    auto lineFirst = MakeContour({{0, 0, 20}, {1, 1, 20}});
    auto curveFirst = MakeContour({{0, 0, 24}, {2, 2, 24}});
    out->Interpolate(lineFirst, curveFirst, 0.5);
    EXPECT_GE(out->GetPointCount(), 2);
    auto longer = MakeContour({{0, 0, 16}, {1, 0, 20}, {1, 1, 20}, {0, 1, 20}, {0, 2, 20}});
    out->Interpolate(line, longer, 0.5);
    EXPECT_EQ(out->GetPointCount(), 4);
    RKInterfacePtr<IRKContour> none;
    none.Attach(new RKContour());
    out->Interpolate(none, a, 0.5);
    EXPECT_EQ(out->GetPointCount(), 0);
}

TEST(Contour, SerialAccessSizesAndReversesBlocks)
{
    RKInterfacePtr<IRKContour> c;
    c.Attach(new RKContour(3, true));
    EXPECT_EQ(c->GetPointCount(), 3);
    // The last index got the lowest new id.
    EXPECT_LT(uint32_t(c->GetPointId(2)), uint32_t(c->GetPointId(0)));
    float xs[3] = {1, 2, 3}, ys[3] = {0, 0, 0};
    uint8_t ts[3] = {20, 20, 20};
    EXPECT_EQ(c->InsertPointArraysReversed(1, xs, ys, ts, 3), 6);
    EXPECT_EQ(c->GetXArray()[1], 3.0f);
    EXPECT_EQ(c->GetXArray()[3], 1.0f);
    EXPECT_EQ(c->SetUsedCount(2), 6);
    EXPECT_EQ(c->GetPointCount(), 2);
    EXPECT_EQ(c->SetUsedCount(1000), 6);
    EXPECT_EQ(c->GetPointCount(), 6);
}

TEST(EditContour, EditValuesFollowThePoints)
{
    RKInterfacePtr<IRKEditContour> e;
    auto* raw = new RKEditContour();
    e.Attach(raw);
    int32_t a = raw->AddPoint(0.0f, 0.0f, 16, 1u);
    int32_t b = raw->AddPoint(1.0f, 0.0f, 20, 2u);
    raw->AddPoint(1.0f, 1.0f, 20, 3u);
    (void)a;
    float x = 0.5f, y = 0.5f;
    raw->InsertPoint(b, x, y, 20);
    uint32_t* v = raw->GetEditValueArray();
    EXPECT_EQ(std::vector<uint32_t>(v, v + 4), (std::vector<uint32_t>{1, 0, 2, 3}));
    raw->RemovePointAt(0);
    v = raw->GetEditValueArray();
    EXPECT_EQ(std::vector<uint32_t>(v, v + 3), (std::vector<uint32_t>{0, 2, 3}));
}

TEST(EditContour, ClosingReversingAndCopying)
{
    auto* raw = new RKEditContour();
    RKInterfacePtr<IRKContour> c;
    c.Attach(static_cast<IRKContour*>(raw));
    const uint8_t types[] = {17, 24, 24, 20, 24, 24};
    for (int i = 0; i < 6; ++i)
        raw->AddPoint(float(i), 0.0f, types[i], uint32_t(i + 1));
    raw->SetClosed(true);
    uint32_t* v = raw->GetEditValueArray();
    EXPECT_EQ(std::vector<uint32_t>(v, v + 6), (std::vector<uint32_t>{0, 0, 3, 4, 5, 0}));

    auto* r = new RKEditContour();
    RKInterfacePtr<IRKContour> rc;
    rc.Attach(static_cast<IRKContour*>(r));
    for (int i = 0; i < 4; ++i)
        r->AddPoint(float(i), float(i * i), i == 0 ? 16 : 20, uint32_t(5 + i));
    r->Reverse();
    v = r->GetEditValueArray();
    EXPECT_EQ(std::vector<uint32_t>(v, v + 4), (std::vector<uint32_t>{5, 8, 7, 6}));

    auto plain = MakeContour({{0, 0, 16}, {1, 0, 20}});
    r->CopyFrom(plain);
    v = r->GetEditValueArray();
    EXPECT_EQ(std::vector<uint32_t>(v, v + 2), (std::vector<uint32_t>{0, 0}));

    auto* copy = new RKEditContour();
    RKInterfacePtr<IRKContour> cc;
    cc.Attach(static_cast<IRKContour*>(copy));
    copy->CopyFrom(c);
    v = copy->GetEditValueArray();
    EXPECT_EQ(std::vector<uint32_t>(v, v + 6), (std::vector<uint32_t>{0, 0, 3, 4, 5, 0}));
    // A clone is a plain contour.
    RKInterfacePtr<IRKContour> clone;
    c->Clone(clone);
    RKInterfacePtr<IRKEditContour> asEdit;
    EXPECT_FALSE(clone.QueryInto(IID_IRKEditContour, asEdit));
}
