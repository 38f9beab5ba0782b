#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKUtil2/RKUtil2Library.h"
#include "rklib2/RKVector/RKPolygon.h"
#include "rklib2/RKVector/RKVectorDrawPen.h"
#include "rklib2/RKVector/RKVectorLibrary.h"
#include "rklib2/RKVector/RKVectorPenItem.h"
#include "rklib2/RKVector/RKVectorPenStyle.h"
#include "rklib2/RKVector/RKVectorProperties.h"
#include "rklib2/RKVector/RKVectorStrokeShapes.h"
#include "rklib2/RKVector/tests/RKVectorTestFixture.h"
#include "testsupport/RKTestTempDir.h"

namespace RKStrokeTest {

using RKVectorTestFixture::P;
using RKVectorTestFixture::Shape;
using RKVectorTestFixture::Make;
using RKVectorTestFixture::Read;
using RKVectorTestFixture::NewPolygon;

std::vector<P> Polyline(std::initializer_list<std::pair<float, float>> points, bool closed)
{
    std::vector<P> c;
    for (auto [x, y] : points)
        c.push_back({x, y, uint8_t(c.empty() ? (closed ? 16 : 17) : 20)});
    return c;
}

struct App : RKVectorTestFixture::TestApp {
    App() : TestApp({RKGetUtil2LibraryEntryPoint, RKGetGfxLibraryEntryPoint, RKGetVectorLibraryEntryPoint}) {}
};

struct Pen {
    RKVectorDrawPen* raw = new RKVectorDrawPen();
    RKInterfacePtr<IRKVectorDrawPen> pen;
    RKVectorPenProperties2* props = new RKVectorPenProperties2();
    RKInterfacePtr<IRKVectorPenProperties2> description;
    RKVectorPenStyle* style = nullptr;
    Pen(float width, int32_t join)
    {
        pen.Attach(raw);
        description.Attach(props);
        props->SetWidth(width);
        props->SetJoinKind(join);
        pen->SetProperties(RKInterfacePtr<IRKVectorPenProperties>(props));
    }
    RKVectorPenStyle* Style(uint32_t kind, std::vector<float> dashes = {}, float offset = 0.0f)
    {
        style = new RKVectorPenStyle();
        RKInterfacePtr<IRKVectorPenStyle> s;
        s.Attach(style);
        style->SetKind(kind);
        style->SetDashes(dashes.data(), uint32_t(dashes.size()), offset, 0);
        props->SetStyle(s);
        return style;
    }
    Shape Stroke(const Shape& input)
    {
        RKInterfacePtr<IRKPolygon> in = Make(input);
        RKInterfacePtr<IRKPolygon> out = NewPolygon();
        pen->Stroke(out.Get(), in.Get());
        return Read(out.Get());
    }
};

TEST(Stroke, ClosedSquareSegmentsAndJoins)
{
    App app;
    const Shape square = {Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true)};
    Pen bevel(2.0f, kRKJoinBevel);
    Shape out = bevel.Stroke(square);
    EXPECT_EQ(out.size(), 8u);
    Pen none(2.0f, kRKJoinNone);
    EXPECT_EQ(none.Stroke(square).size(), 4u);
    // Round joins of a plain line: capsules, no join contours.
    Pen round(2.0f, kRKJoinRound);
    Shape capsules = round.Stroke(square);
    ASSERT_EQ(capsules.size(), 4u);
    EXPECT_EQ(capsules[0].size(), 8u);
    EXPECT_EQ(capsules[0][1].type, 24);
}

TEST(Stroke, OpenPolylineJoins)
{
    App app;
    const Shape open = {Polyline({{0, 0}, {10, 0}, {10, 10}}, false)};
    Pen plain(2.0f, kRKJoinBevel);
    EXPECT_EQ(plain.Stroke(open).size(), 3u); // two segments, one join

    // Dashed {3, -2}: the middle vertex at 2 lies inside a dash, at 4 in a
    // gap.
    Pen inside(2.0f, kRKJoinBevel);
    inside.Style(kRKPenStyleDashed, {3.0f, -2.0f});
    Shape a = inside.Stroke({Polyline({{0, 0}, {2, 0}, {2, 1}}, false)});
    // Dash [0, 2], the join, the dash [2, 3] of the second segment.
    EXPECT_EQ(a.size(), 3u);
    Pen gap(2.0f, kRKJoinBevel);
    gap.Style(kRKPenStyleDashed, {3.0f, -2.0f});
    Shape b = gap.Stroke({Polyline({{0, 0}, {4, 0}, {4, 1}}, false)});
    // Dash [0, 3] only; the second segment lies in the gap.
    EXPECT_EQ(b.size(), 1u);
}

TEST(Stroke, MitreJoins)
{
    App app;
    RKInterfacePtr<IRKPolygon> out = NewPolygon();
    // Straight continuation: four points.
    const float sx[] = {0, 5, 10}, sy[] = {0, 0, 0};
    RKVDPJoinInfo straight{sx, sy, 3, 1.0f, 0.0f, 1};
    RKVectorDrawPen::JoinMitre(out.Get(), straight);
    // Right angle, half width 1, no extra: the tip at sqrt 2 is cut.
    const float rx[] = {0, 10, 10}, ry[] = {0, 0, 10};
    RKVDPJoinInfo right{rx, ry, 3, 1.0f, 0.0f, 1};
    RKVectorDrawPen::JoinMitre(out.Get(), right);
    // With room for the tip: five points, the tip at (11, -1).
    RKVDPJoinInfo roomy{rx, ry, 3, 1.0f, 1.0f, 1};
    RKVectorDrawPen::JoinMitre(out.Get(), roomy);
    Shape s = Read(out.Get());
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].size(), 4u);
    EXPECT_EQ(s[1].size(), 6u);
    ASSERT_EQ(s[2].size(), 5u);
    EXPECT_NEAR(std::fabs(s[2][4].x - 10.0f), 1.0, 0.01);
    EXPECT_NEAR(std::fabs(s[2][4].y), 1.0, 0.01);
    // The cut points lie on the line at the limit (1) from the vertex,
    // across the corner's outer bisector (1, -1) / sqrt 2.
    for (int i = 4; i < 6; ++i)
        EXPECT_NEAR(((s[1][size_t(i)].x - 10.0f) - s[1][size_t(i)].y) / std::sqrt(2.0), 1.0, 1e-3);
}

TEST(Stroke, CurveFlattening)
{
    App app;
    RKVDPStrokeState state;
    RKVDPPointBuffer buffer(100);
    state.curves[0].buffer = &buffer;
    state.halfWidth = 1.0f;
    RKVDPLineInfo info(1);
    info.styleKind = 1;
    int calls = 0;
    info.polyline = [](IRKPolygon*, RKVDPLineInfo&, RKVDPStrokeState&, const RKFloatPoint*) {};
    (void)calls;
    // Collinear, equally spaced controls: three points.
    const RKFloatPoint line[4] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}};
    info.strokeScale = 1.0f;
    RKVectorDrawPen::FlattenCubic(nullptr, info, state, line);
    EXPECT_EQ(buffer.count, 3);
    EXPECT_EQ(state.curves[0].end, 3);
    EXPECT_EQ(buffer.x[1], 1.5f);
    EXPECT_EQ(buffer.x[2], 3.0f);
    // A very large curve: 100 points.
    const RKFloatPoint big[4] = {{0, 0}, {0, 100000}, {100000, 100000}, {100000, 0}};
    RKVectorDrawPen::FlattenCubic(nullptr, info, state, big);
    EXPECT_EQ(buffer.count, 100);
    EXPECT_EQ(buffer.x[99], 100000.0f);
    EXPECT_NEAR(buffer.x[50], 50000.0, 1.0); // symmetric, half way at t = 0.5
    // Without a stroke scale every curve is three points.
    info.strokeScale = 0.0f;
    RKVectorDrawPen::FlattenCubic(nullptr, info, state, big);
    EXPECT_EQ(buffer.count, 3);
    // A middle-sized curve: n about sqrt(sqrt(D) / 0.3).
    info.strokeScale = 1.0f;
    const RKFloatPoint mid[4] = {{0, 0}, {0, 30}, {30, 30}, {30, 0}};
    RKVectorDrawPen::FlattenCubic(nullptr, info, state, mid);
    const double D = 30.0 * 30.0 + 30.0 * 30.0;
    EXPECT_EQ(buffer.count, int(std::lround(std::sqrt(std::sqrt(D) / 0.3))) + 1);
}

TEST(Stroke, DashCursorOverASegment)
{
    App app;
    const float entries[] = {3.0f, -2.0f};
    RKVDPLineInfo info(1);
    info.dash.entries = entries;
    info.dash.count = 2;
    info.styleKind = kRKPenStyleDashed;
    RKVDPStrokeState state;
    state.halfWidth = 1.0f;
    state.previousX = 0;
    state.previousY = 0;
    state.currentX = 12;
    state.currentY = 0;
    RKInterfacePtr<IRKPolygon> out = NewPolygon();
    RKStrokeDashSegment(out.Get(), info, state);
    Shape s = Read(out.Get());
    ASSERT_EQ(s.size(), 3u);
    const float starts[] = {0, 5, 10}, ends[] = {3, 8, 12};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(s[i][0].x, starts[i]) << i;
        EXPECT_FLOAT_EQ(s[i][2].x, ends[i]) << i;
    }
    EXPECT_FLOAT_EQ(info.dash.offset, 2.0f);
    // The next segment begins with one unit of dash.
    EXPECT_FLOAT_EQ(info.dash.Start(), 1.0f);
    state.previousX = 12;
    state.currentX = 20;
    RKInterfacePtr<IRKPolygon> next = NewPolygon();
    RKStrokeDashSegment(next.Get(), info, state);
    Shape n = Read(next.Get());
    ASSERT_GE(n.size(), 1u);
    EXPECT_FLOAT_EQ(n[0][0].x, 12.0f);
    EXPECT_FLOAT_EQ(n[0][2].x, 13.0f);

    // A pattern of zero lengths draws the segment solid; stamps are not
    // placed.
    const float zeros[] = {0.0f, 0.0f};
    info.dash.entries = zeros;
    info.dash.offset = 5.0f;
    RKInterfacePtr<IRKPolygon> solid = NewPolygon();
    RKStrokeDashSegment(solid.Get(), info, state);
    EXPECT_EQ(Read(solid.Get()).size(), 1u);
}

TEST(Stroke, ShapeRoutines)
{
    App app;
    RKInterfacePtr<IRKPolygon> out = NewPolygon();
    RKStrokeRectangle(out.Get(), RKFloatPoint(0, 0), RKFloatPoint(10, 0), 1.0f);
    Shape r = Read(out.Get());
    ASSERT_EQ(r.size(), 1u);
    const float a = 10.0f * RKFastRsqrt(100.0f);
    EXPECT_GT(a, 0.998f);
    EXPECT_LT(a, 0.999f);
    const float ex[] = {0, 0, 10, 10}, ey[] = {a, -a, -a, a};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(r[0][i].x, ex[i]);
        EXPECT_EQ(r[0][i].y, ey[i]);
    }
    EXPECT_EQ(r[0][0].type, 16);
    EXPECT_EQ(r[0][3].type, 20);

    for (auto [radius, points] : {std::pair{1.0f, 8u}, {3.0f, 8u}, {4.0f, 16u}, {10.0f, 40u}, {-4.0f, 16u}}) {
        RKInterfacePtr<IRKPolygon> c = NewPolygon();
        RKStrokeCircle(c.Get(), 0, 0, radius);
        Shape s = Read(c.Get());
        ASSERT_EQ(s.size(), 1u);
        EXPECT_EQ(s[0].size(), points) << radius;
        EXPECT_EQ(s[0][0].x, std::fabs(radius));
    }
    // A huge radius is bounded.
    RKInterfacePtr<IRKPolygon> huge = NewPolygon();
    RKStrokeCircle(huge.Get(), 0, 0, 1e9f);
    EXPECT_EQ(Read(huge.Get())[0].size(), size_t(8 * kRKStrokeMaxCircleK));

    // Nib value 1: a horizontal segment is a sliver of zero height.
    RKVDPLineInfo info(1);
    info.styleValue = 1.0f;
    RKVDPStrokeState state;
    state.halfWidth = 2.0f;
    state.currentX = 10;
    RKInterfacePtr<IRKPolygon> nib = NewPolygon();
    RKStrokeNibSegment(nib.Get(), info, state);
    Shape n = Read(nib.Get());
    ASSERT_EQ(n.size(), 1u);
    for (const P& p : n[0])
        EXPECT_EQ(p.y, 0.0f);
    EXPECT_EQ(std::fabs(n[0][0].x), 2.0f);
    // Outside [-1, 1] the nib is clamped, never NaN.
    info.styleValue = 3.0f;
    RKInterfacePtr<IRKPolygon> nib3 = NewPolygon();
    RKStrokeNibSegment(nib3.Get(), info, state);
    const Shape n3 = Read(nib3.Get());
    for (const P& p : n3[0])
        EXPECT_FALSE(std::isnan(p.x) || std::isnan(p.y));

    // Capsule: eight points, cubic ends.
    RKInterfacePtr<IRKPolygon> cap = NewPolygon();
    RKStrokeCapsule(cap.Get(), RKFloatPoint(0, 0), RKFloatPoint(0, 0), 1.0f); // nothing
    RKStrokeCapsule(cap.Get(), RKFloatPoint(0, 0), RKFloatPoint(10, 0), 1.0f);
    Shape c = Read(cap.Get());
    ASSERT_EQ(c.size(), 1u);
    const uint8_t types[] = {16, 24, 24, 20, 20, 24, 24, 20};
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(c[0][i].type, types[i]);
    EXPECT_FLOAT_EQ(c[0][1].x, -1.333333f);
}

TEST(Stroke, SprayStampAndScatter)
{
    App app;
    RKVDPLineInfo info(1);
    app.app.GetSingleton(CLSID_RKRandomNumberManager, IID_IRKRandomNumberManager, info.random, nullptr, true);
    ASSERT_TRUE(info.random);
    info.random->StartCursor(7, &info.randomCursor);
    RKVDPStrokeState state;
    state.halfWidth = 1.0f;
    state.currentX = 12;
    RKInterfacePtr<IRKPolygon> spray = NewPolygon();
    const int32_t before = info.randomCursor;
    RKStrokeSpraySegment(spray.Get(), info, state);
    EXPECT_EQ(Read(spray.Get()).size(), 3u); // dots at 0, 5, 10
    EXPECT_EQ(info.randomCursor - before, 9);
    // Ten thousand dots a million wide: every dot is laid down, each with a
    // coarser circle, so that the stroke stays within its point budget.
    RKVDPStrokeState wide;
    wide.halfWidth = 1e6f;
    wide.currentX = 50000;
    RKInterfacePtr<IRKPolygon> wideSpray = NewPolygon();
    RKStrokeSpraySegment(wideSpray.Get(), info, wide);
    const Shape dots = Read(wideSpray.Get());
    EXPECT_EQ(dots.size(), 10000u);
    size_t points = 0;
    for (const auto& d : dots)
        points += d.size();
    EXPECT_LE(int64_t(points), kRKStrokeMaxSprayPoints);
    EXPECT_GT(points, 8u * dots.size()); // the budget is used, not just the smallest circles

    // Stamps at every element boundary of {3, -2} over 12 units.
    auto* item = new RKVectorPenItemSingleContour();
    RKInterfacePtr<IRKVectorPenItemSingleContour> dot;
    dot.Attach(item);
    RKInterfacePtr<IRKContour> contour;
    contour.Attach(dynamic_cast<IRKContour*>(RKCreateContour(nullptr)));
    contour->AddPoint(0.0f, 0.0f, 16);
    contour->AddPoint(0.1f, 0.0f, 20);
    contour->AddPoint(0.0f, 0.1f, 20);
    dot->SetContour(contour);
    RKInterfacePtr<IRKPolygon> stamps = NewPolygon();
    dot->SetOutputPolygon(stamps);
    info.stampItem = static_cast<IRKVectorPenItem*>(item);
    const float entries[] = {3.0f, -2.0f};
    info.dash.entries = entries;
    info.dash.count = 2;
    info.dash.offset = 0.0f;
    RKStrokeStampSegment(nullptr, info, state);
    Shape s = Read(stamps.Get());
    const float at[] = {0, 3, 5, 8, 10};
    ASSERT_EQ(s.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(s[i][0].x, at[i]) << i;

    // Scatter: two draws per item; the same seed gives the same stroke.
    auto scatter = [&](int32_t seed) {
        RKInterfacePtr<IRKPolygon> o = NewPolygon();
        dot->SetOutputPolygon(o);
        info.dash.offset = 0.0f;
        info.random->StartCursor(seed, &info.randomCursor);
        const int32_t c0 = info.randomCursor;
        RKStrokeScatterSegment(nullptr, info, state);
        EXPECT_EQ(info.randomCursor - c0, 10);
        return Read(o.Get());
    };
    Shape s1 = scatter(11), s2 = scatter(11);
    ASSERT_EQ(s1.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(s1[i][0].x, s2[i][0].x);
        EXPECT_EQ(s1[i][0].y, s2[i][0].y);
        EXPECT_LE(std::fabs(s1[i][0].x - at[i]), 0.5f);
    }
    info.stampItem.Release();
}

TEST(Stroke, StylesThroughThePen)
{
    App app;
    const Shape line = {Polyline({{0, 0}, {20, 0}}, false)};
    // Dotted: a dot of radius half width at each element boundary.
    Pen dotted(2.0f, kRKJoinRound);
    dotted.Style(kRKPenStyleDotted, {4.0f, -4.0f});
    Shape d = dotted.Stroke(line);
    ASSERT_EQ(d.size(), 5u); // 0, 4, 8, 12, 16
    EXPECT_EQ(d[1][0].x, 4.0f + 1.0f);
    EXPECT_EQ(dotted.raw->GetDotRadius(), 1.0f);
    // Spray, nib and scatter lay something down; round dashes use capsules.
    Pen spray(2.0f, kRKJoinRound);
    spray.Style(kRKPenStyleSpray);
    EXPECT_EQ(spray.Stroke(line).size(), 4u);
    Pen nib(2.0f, kRKJoinRound);
    auto* ns = nib.Style(kRKPenStyleNib);
    float t = 0.5f;
    ns->SetNibValue(t);
    EXPECT_EQ(nib.Stroke(line).size(), 1u);
    EXPECT_EQ(nib.raw->GetLineInfo().styleValue, 0.5f);
    Pen roundDash(2.0f, kRKJoinRound);
    roundDash.Style(kRKPenStyleRoundDashed, {3.0f, -2.0f});
    Shape rd = roundDash.Stroke(line);
    ASSERT_EQ(rd.size(), 4u);
    EXPECT_EQ(rd[0].size(), 8u);
    // After the stroke the cursor holds no entries and no stamp item.
    EXPECT_EQ(roundDash.raw->GetLineInfo().dash.entries, nullptr);
    EXPECT_FALSE(dotted.raw->GetLineInfo().stampItem);
    // A pen without a description lays down nothing.
    RKInterfacePtr<IRKVectorDrawPen> empty;
    empty.Attach(static_cast<IRKVectorDrawPen*>(new RKVectorDrawPen()));
    RKInterfacePtr<IRKPolygon> in = Make(line), out = NewPolygon();
    empty->Stroke(out.Get(), in.Get());
    EXPECT_EQ(out->GetContourCount(), 0);
}

TEST(Stroke, CurvesThroughThePen)
{
    App app;
    // A closed contour ending with a curve back to its first point.
    const Shape dome = {{{0, 0, 16}, {10, 0, 20}, {10, 10, 24}, {0, 10, 24}}};
    Pen plain(2.0f, kRKJoinNone);
    float scale = 1.0f;
    plain.pen->SetScale(scale);
    Shape s = plain.Stroke(dome);
    ASSERT_EQ(s.size(), 2u); // the segment and the curve's polyline
    EXPECT_EQ(s[1].size(), 2 * size_t(plain.raw->GetState().curves[0].end) + 4);
    // A damaged curve (no room for its points) is a straight segment.
    const Shape damaged = {{{0, 0, 17}, {10, 0, 20}, {10, 10, 24}}};
    Pen p2(2.0f, kRKJoinNone);
    EXPECT_EQ(p2.Stroke(damaged).size(), 2u);
    // A three-point curve step is a straight segment.
    const Shape step = {{{0, 0, 17}, {10, 0, 25}, {10, 10, 20}}};
    Pen p3(2.0f, kRKJoinNone);
    Shape st = p3.Stroke(step);
    ASSERT_EQ(st.size(), 2u);
    EXPECT_EQ(st[0].size(), 4u);
    // Dashed curves go through the dash polyline.
    Pen dashed(2.0f, kRKJoinNone);
    dashed.pen->SetScale(scale);
    dashed.Style(kRKPenStyleDashed, {3.0f, -2.0f});
    const Shape arc = {{{0, 0, 17}, {0, 20, 24}, {20, 20, 24}, {20, 0, 20}}};
    Shape ds = dashed.Stroke(arc);
    EXPECT_GE(ds.size(), 5u);
}

// Stroke areas against shapely's buffers, dash unions against a Python
// dash model.
TEST(Stroke, MatchesShapely)
{
    App app;
    RKTestTempDir dir;
    struct Case {
        const char* kind; // plain, bevel, round, dash
        std::vector<std::pair<float, float>> points;
        bool closed;
        float width;
        std::vector<float> dashes;
    };
    const std::vector<Case> cases = {
        {"bevel", {{0, 0}, {40, 0}, {40, 30}, {70, 50}}, false, 4.0f, {}},
        {"round", {{0, 0}, {40, 0}, {40, 30}, {70, 50}}, false, 4.0f, {}},
        {"bevel", {{0, 0}, {50, 0}, {50, 50}, {0, 50}}, true, 6.0f, {}},
        {"round", {{10, 10}, {60, 20}, {30, 70}}, true, 3.0f, {}},
        {"dash", {{0, 0}, {40, 0}, {40, 30}, {90, 30}}, false, 2.0f, {5.0f, -3.0f}},
        {"dash", {{0, 0}, {33, 7}, {60, 60}}, false, 3.0f, {7.0f, -2.0f, 1.0f, -2.0f}},
    };
    std::ofstream f(dir / "cases.txt");
    for (const Case& k : cases) {
        const bool dash = std::string(k.kind) == "dash";
        const int32_t join = std::string(k.kind) == "round" ? kRKJoinRound : dash ? kRKJoinNone : kRKJoinBevel;
        Pen pen(k.width, join);
        if (dash)
            pen.Style(kRKPenStyleDashed, k.dashes);
        std::vector<P> c;
        for (auto [x, y] : k.points)
            c.push_back({x, y, uint8_t(c.empty() ? (k.closed ? 16 : 17) : 20)});
        Shape out = pen.Stroke({c});
        f << "K " << k.kind << " " << (k.closed ? 1 : 0) << " " << k.width << " " << k.dashes.size();
        for (float d : k.dashes)
            f << " " << d;
        f << " " << k.points.size();
        for (auto [x, y] : k.points)
            f << " " << x << " " << y;
        f << "\n";
        for (const auto& contour : out) {
            // Cubic steps sampled for the oracle.
            f << "C";
            for (size_t i = 0; i < contour.size(); ++i) {
                if (contour[i].type == 24 && i + 2 < contour.size() + 1) {
                    const P& p0 = contour[i - 1];
                    const P& p1 = contour[i];
                    const P& p2 = contour[i + 1];
                    const P& p3 = contour[(i + 2) % contour.size()];
                    for (int s = 1; s <= 16; ++s) {
                        const float t = s / 16.0f, u = 1 - t;
                        f << " " << u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x
                          << " " << u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y;
                    }
                    i += 2;
                    continue;
                }
                f << " " << contour[i].x << " " << contour[i].y;
            }
            f << "\n";
        }
        f << "E\n";
    }
    f.close();
    const std::string command = "/usr/bin/python3 " + RKTestSourceDir() + "/rklib2/RKVector/tests/stroke_oracle.py " +
                                dir / "cases.txt" + " " + dir / "out.txt";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(dir / "out.txt");
    std::string line;
    size_t i = 0;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string tag, verdict;
        double ours = 0, theirs = 0;
        s >> tag >> verdict >> ours >> theirs;
        EXPECT_EQ(verdict, "same") << i << ": " << ours << " against " << theirs;
        ++i;
    }
    EXPECT_EQ(i, cases.size());
}

} // namespace RKStrokeTest
