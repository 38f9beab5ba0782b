#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "draw/RKDrawLibrary.h"
#include "rklib2/RKGfxLib2/RKGfxBrushAlpha.h"
#include "rklib2/RKGfxLib2/RKGfxColourSpans.h"
#include "draw/tests/RenderTestSupport.h"
#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "rklib2/RKUtil2/RKMatrix4x4.h"

namespace {

struct Render {
    RKInterfacePtr<IRKPolygonRenderer> renderer;
    Recorder recorder;
    Render() { renderer.Attach(new RKPolygonRenderer()); }
    void Run(IRKPolygon* polygon, const RKGfxRegion* clip, bool winding = true, bool wholeClip = false,
             const RKGfxTransformChain* chain = nullptr, IRKAlphaSurface* mask = nullptr,
             const RKPoint* offset = nullptr)
    {
        recorder.rows.clear();
        RKGfxDrawRequest request;
        if (clip)
            request.updateRegion = *clip;
        renderer->RenderPolygon(Recorder::Callback, &recorder, polygon, chain, clip ? &request : nullptr,
                                winding, 0, wholeClip, mask, offset);
    }
};

std::vector<std::tuple<int, int, int>> Spans(const RecordedRow* row)
{
    std::vector<std::tuple<int, int, int>> out;
    for (const RKGfxSpan& s : row->spans)
        out.emplace_back(s.x0, s.x1, s.kind);
    return out;
}

} // namespace

TEST(Renderer, IntegerRectangleGivesEmptyEdgeSectionsAroundAFullRun)
{
    Render r;
    auto p = RectPolygon(10, 5, 20, 9);
    RKGfxRegion clip(RKRect(0, 0, 100, 100));
    r.Run(p.Get(), &clip);
    ASSERT_EQ(r.recorder.rows.size(), 4u);
    for (const RecordedRow& row : r.recorder.rows) {
        EXPECT_EQ(Spans(&row), (std::vector<std::tuple<int, int, int>>{{10, 10, 2}, {10, 20, 1}, {20, 20, 2}}))
            << row.y;
    }
    EXPECT_EQ(r.recorder.rows.front().y, 5);
    EXPECT_EQ(r.recorder.rows.back().y, 8);
}

TEST(Renderer, HalfPixelRectangleMatchesTheWorkedRows)
{
    Render r;
    auto p = RectPolygon(10.5f, 5.5f, 20.5f, 8.5f);
    RKGfxRegion clip(RKRect(0, 0, 100, 100));
    r.Run(p.Get(), &clip);
    ASSERT_EQ(r.recorder.rows.size(), 4u);
    const RecordedRow* row5 = r.recorder.Row(5);
    ASSERT_TRUE(row5);
    ASSERT_EQ(row5->spans.size(), 1u);
    EXPECT_EQ(row5->spans[0].kind, 2);
    EXPECT_EQ(row5->spans[0].x0, 0);
    EXPECT_EQ(row5->spans[0].x1, 100);
    EXPECT_EQ(r.recorder.At(10, 5), 63);
    EXPECT_EQ(r.recorder.At(20, 5), 63);
    for (int x = 11; x < 20; ++x)
        EXPECT_EQ(r.recorder.At(x, 5), 128) << x;
    EXPECT_EQ(r.recorder.At(9, 5), 0);
    for (int y = 6; y <= 7; ++y) {
        EXPECT_EQ(Spans(r.recorder.Row(y)),
                  (std::vector<std::tuple<int, int, int>>{{10, 11, 2}, {11, 20, 1}, {20, 21, 2}}));
        EXPECT_EQ(r.recorder.At(10, y), 127);
        EXPECT_EQ(r.recorder.At(20, y), 127);
    }
    EXPECT_EQ(r.recorder.At(10, 8), 63);
    EXPECT_EQ(r.recorder.At(15, 8), 127);
}

TEST(Renderer, PiecesOfARowAddUpToAFullPixel)
{
    // Many vertices inside row 10, all left of x = 50: the pixels at 60..69
    // stay inside for the whole row.
    std::vector<std::pair<float, float>> pts = {{0, 0}, {100, 0}, {100, 40}, {0, 40}};
    std::vector<std::pair<float, float>> zig;
    for (int i = 0; i <= 8; ++i)
        zig.emplace_back(i % 2 ? 5.0f : 10.0f, 10.0f + i * 0.1f);
    auto p = PolygonOf({{{0, 0}, {100, 0}, {100, 40}, {0, 40}}});
    RKInterfacePtr<IRKContour> c;
    p->RemoveAllContours();
    p->AddNewContour(c, false);
    c->AddPoint(40.0f, 0.0f, 16);
    c->AddPoint(100.0f, 0.0f, 20);
    c->AddPoint(100.0f, 40.0f, 20);
    c->AddPoint(40.0f, 40.0f, 20);
    for (auto it = zig.rbegin(); it != zig.rend(); ++it)
        c->AddPoint(it->first + 30.0f, it->second, 20);
    Render r;
    RKGfxRegion clip(RKRect(0, 0, 200, 200));
    r.Run(p.Get(), &clip);
    for (int x = 60; x < 70; ++x)
        EXPECT_EQ(r.recorder.At(x, 10), 255) << x;
}

TEST(Renderer, FillRulesDecideTheCentreOfAStarAndOfADoubledContour)
{
    std::vector<std::pair<float, float>> star;
    for (int i = 0; i < 5; ++i) {
        double a = -M_PI / 2 + i * 4 * M_PI / 5;
        star.emplace_back(float(50 + 40 * std::cos(a)), float(50 + 40 * std::sin(a)));
    }
    auto p = PolygonOf({star});
    RKGfxRegion clip(RKRect(0, 0, 100, 100));
    Render r;
    r.Run(p.Get(), &clip, true);
    EXPECT_EQ(r.recorder.At(50, 50), 255);
    r.Run(p.Get(), &clip, false);
    EXPECT_EQ(r.recorder.At(50, 50), 0);
    EXPECT_EQ(r.recorder.At(50, 15), 255);

    std::vector<std::pair<float, float>> sq = {{10, 10}, {30, 10}, {30, 30}, {10, 30}};
    auto twice = PolygonOf({sq, sq});
    r.Run(twice.Get(), &clip, true);
    EXPECT_EQ(r.recorder.At(20, 20), 255);
    r.Run(twice.Get(), &clip, false);
    EXPECT_EQ(r.recorder.At(20, 20), 0);
}

TEST(Renderer, WholeClipReportsTheClipOutsideTheShape)
{
    Render r;
    auto p = RectPolygon(10, 10, 20, 20);
    RKGfxRegion clip(RKRect(0, 0, 40, 40));
    r.Run(p.Get(), &clip, true, true);
    const RecordedRow* row = r.recorder.Row(15);
    ASSERT_TRUE(row);
    EXPECT_EQ(Spans(row),
              (std::vector<std::tuple<int, int, int>>{{0, 10, 0}, {10, 10, 2}, {10, 20, 1}, {20, 20, 2}, {20, 40, 0}}));
}

TEST(Renderer, NothingOutsideTheClipAndNothingWhenTheClipMissesTheRows)
{
    Render r;
    auto p = RectPolygon(-50.3f, -50.3f, 150.6f, 150.6f);
    RKGfxRegion clip(RKRect(10, 10, 30, 30));
    r.Run(p.Get(), &clip);
    ASSERT_EQ(r.recorder.rows.size(), 20u);
    for (const RecordedRow& row : r.recorder.rows) {
        for (const RKGfxSpan& s : row.spans) {
            EXPECT_GE(s.x0, 10);
            EXPECT_LE(s.x1, 30);
        }
        EXPECT_EQ(r.recorder.At(10, row.y), 255);
        EXPECT_EQ(r.recorder.At(29, row.y), 255);
    }
    RKGfxRegion above(RKRect(0, 0, 100, 5));
    auto low = RectPolygon(10, 20, 30, 40);
    r.Run(low.Get(), &above);
    EXPECT_TRUE(r.recorder.rows.empty());

    // A shape edge straddling the clip's side must not reach past it.
    auto slanted = PolygonOf({{{0, 0}, {20.2f, 0}, {20.8f, 10}, {0, 10}}});
    RKGfxRegion narrow(RKRect(0, 0, 20, 10));
    r.Run(slanted.Get(), &narrow);
    for (const RecordedRow& row : r.recorder.rows)
        for (const RKGfxSpan& s : row.spans)
            EXPECT_LE(s.x1, 20);
}

TEST(Renderer, MaskTakesCoverageAway)
{
    Render r;
    auto p = RectPolygon(0, 0, 10, 4);
    RKGfxRegion clip(RKRect(0, 0, 10, 10));
    auto mask = MakePlane(RKRect(0, 0, 10, 4), 0);
    for (int x = 0; x < 10; ++x)
        PlaneAt(mask.Get(), x, 1) = 255;
    PlaneAt(mask.Get(), 3, 2) = 128;
    RKPoint offset(0, 0);
    r.Run(p.Get(), &clip, true, false, nullptr, mask.Get(), &offset);
    EXPECT_EQ(r.recorder.At(5, 0), 255);
    EXPECT_EQ(r.recorder.At(5, 1), 0);
    EXPECT_EQ(r.recorder.At(3, 2), 127);
    for (const RecordedRow& row : r.recorder.rows)
        EXPECT_EQ(row.spans.size(), 1u);

    // Moved down by two rows: rows 0 and 1 lie outside the mask and are not
    // delivered.
    RKPoint down(0, 2);
    r.Run(p.Get(), &clip, true, false, nullptr, mask.Get(), &down);
    EXPECT_FALSE(r.recorder.Row(0));
    EXPECT_EQ(r.recorder.At(5, 3), 0);
    EXPECT_EQ(r.recorder.At(5, 2), 255);

    // A plane without storage cannot be read: nothing is drawn through it.
    RKInterfacePtr<RKDIBAlphaSurface> closed;
    closed.Attach(new RKDIBAlphaSurface(nullptr, nullptr));
    r.Run(p.Get(), &clip, true, false, nullptr, closed.Get(), &offset);
    EXPECT_TRUE(r.recorder.rows.empty());
}

TEST(Renderer, MaskCombinersAgree)
{
    std::vector<uint8_t> cov(1000), mask(1000);
    for (size_t i = 0; i < cov.size(); ++i) {
        cov[i] = uint8_t(i * 37 + 11);
        mask[i] = uint8_t(i * 91 + 3);
    }
    for (int kind : {1, 2}) {
        for (int n : {0, 1, 7, 8, 15, 16, 17, 999}) {
            auto a = cov, b = cov;
            RKPolygonRenderer::CombineMaskPlain(a.data() + 1, mask.data() + 1, n, kind);
            RKPolygonRenderer::CombineMaskSse2(b.data() + 1, mask.data() + 1, n, kind);
            EXPECT_EQ(a, b) << kind << " " << n;
        }
    }
}

TEST(Renderer, RenderMaskHandsOutMaskRowsInsideTheRegion)
{
    RKInterfacePtr<IRKPolygonRenderer> renderer;
    renderer.Attach(new RKPolygonRenderer());
    auto mask = MakePlane(RKRect(0, 0, 8, 4), 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            PlaneAt(mask.Get(), x, y) = uint8_t(y * 16 + x);
    RKGfxRegion region(RKRect(12, 0, 100, 100));
    RKGfxDrawRequest request(region, 255);
    RKPoint offset(10, 20);
    Recorder rec;
    renderer->RenderMask(Recorder::Callback, &rec, mask.Get(), &offset, &request, 0);
    ASSERT_EQ(rec.rows.size(), 4u);
    EXPECT_EQ(rec.rows[0].y, 20);
    EXPECT_EQ(Spans(&rec.rows[0]), (std::vector<std::tuple<int, int, int>>{{12, 18, 2}}));
    EXPECT_EQ(rec.At(12, 21), 16 + 2);
    EXPECT_EQ(rec.At(17, 23), 48 + 7);
    rec.rows.clear();
    renderer->RenderMask(Recorder::Callback, &rec, mask.Get(), &offset, &request, 1);
    EXPECT_EQ(rec.At(12, 21), 255 - 18);
    rec.rows.clear();
    renderer->RenderMask(Recorder::Callback, &rec, mask.Get(), &offset, nullptr, 0);
    EXPECT_TRUE(rec.rows.empty());
}

// Inverted rows as wide as a glyph's, cut by a region of two intervals:
// every byte handed out is 255 less the mask's, whatever the interval's
// start and length.
TEST(Renderer, RenderMaskInvertsWideRowsByteForByte)
{
    RKInterfacePtr<IRKPolygonRenderer> renderer;
    renderer.Attach(new RKPolygonRenderer());
    auto mask = MakePlane(RKRect(0, 0, 53, 3), 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 53; ++x)
            PlaneAt(mask.Get(), x, y) = uint8_t(x * 29 + y * 7 + 1);
    RKGfxRegion region(RKRect(3, 0, 22, 100));
    region.UnionRect(RKRect(23, 0, 60, 100));
    RKGfxDrawRequest request(region, 255);
    RKPoint offset(2, 5);
    Recorder rec;
    renderer->RenderMask(Recorder::Callback, &rec, mask.Get(), &offset, &request, 1);
    ASSERT_EQ(rec.rows.size(), 3u);
    for (const RecordedRow& row : rec.rows) {
        EXPECT_EQ(Spans(&row), (std::vector<std::tuple<int, int, int>>{{3, 22, 2}, {23, 55, 2}}));
        for (const auto& [x0, x1, kind] : Spans(&row))
            for (int x = x0; x < x1; ++x)
                ASSERT_EQ(rec.At(x, row.y), 255 - uint8_t((x - 2) * 29 + (row.y - 5) * 7 + 1)) << x << " " << row.y;
    }
}

// A clip of one rectangle around the shape is stepped as its two sides
// beside the sweep when it is clear of the shape; otherwise (touching
// sides, several rectangles, the whole-clip flag) through the sweep. Either
// way every row handed on, its sections and every coverage byte, must be
// those of the plain sweep: random outlines (crossing contours, both fill
// rules, turned and scaled, at fractional and whole places, some left open
// by a non-finite point) within clips of every margin.
TEST(Renderer, ClipsSteppedBesideTheSweepHandOnTheRowsOfThePlainSweep)
{
    std::mt19937 rng(20261220);
    auto uniform = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    const float margins[] = {0.0f, 0.03f, 0.07f, 0.5f, 1.0f, 3.25f, 40.0f};
    for (int trial = 0; trial < 400; ++trial) {
        std::vector<std::vector<std::pair<float, float>>> contours(1 + rng() % 3);
        const bool whole = trial % 5 == 0;
        for (auto& c : contours) {
            const int n = 3 + int(rng() % 10);
            for (int i = 0; i < n; ++i) {
                float x = uniform(0.0f, 30.0f), y = uniform(0.0f, 24.0f);
                if (whole) {
                    x = std::round(x);
                    y = std::round(y);
                }
                c.emplace_back(x, y);
            }
        }
        if (trial % 37 == 0)
            contours[0][1].first = NAN;
        auto polygon = PolygonOf(contours);
        RKMatrix4x4 m;
        const float a = uniform(-3.2f, 3.2f), k = uniform(0.3f, 2.5f);
        m[0] = k * std::cos(a);
        m[1] = -k * std::sin(a);
        m[4] = k * std::sin(a);
        m[5] = k * std::cos(a);
        m[3] = whole ? float(rng() % 200) : uniform(0.0f, 200.0f);
        m[7] = whole ? float(rng() % 200) : uniform(0.0f, 200.0f);
        if (trial % 3 == 0 || whole) {
            m = RKMatrix4x4();
            m[3] = float(10 + trial);
            m[7] = 10.0f;
        }
        m.SetFlags(RK_MATRIX_TRANSLATE_XY | RK_MATRIX_SCALE_XY | RK_MATRIX_LINEAR_XY);
        const RKGfxTransformChain chain(m);
        // The shape's box through the same transform, as the clip is made.
        float l = 1e30f, t = 1e30f, r = -1e30f, b = -1e30f;
        for (const auto& c : contours)
            for (const auto& [x, y] : c) {
                if (!std::isfinite(x))
                    continue;
                const float px = m[0] * x + m[1] * y + m[3], py = m[4] * x + m[5] * y + m[7];
                l = std::min(l, px);
                r = std::max(r, px);
                t = std::min(t, py);
                b = std::max(b, py);
            }
        const float margin = whole ? 0.0f : margins[size_t(trial) % std::size(margins)];
        RKGfxRegion clip(RKRect(int32_t(std::floor(l - margin)), int32_t(std::floor(t - margin)),
                                int32_t(std::ceil(r + margin)), int32_t(std::ceil(b + margin))));
        if (trial % 11 == 0)
            clip.UnionRect(RKRect(int32_t(r) + 50, int32_t(t), int32_t(r) + 60, int32_t(b)));
        if (trial % 13 == 0)
            clip = RKGfxRegion(RKRect(int32_t(l) + 3, int32_t(t) + 2, int32_t(r) - 2, int32_t(b) - 1));
        const bool winding = trial % 2 == 0, wholeClip = trial % 17 == 0;
        auto maskPlane = MakePlane(RKRect(0, 0, 64, 64), 0);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                PlaneAt(maskPlane.Get(), x, y) = uint8_t(x * 5 + y * 3);
        const RKPoint maskAt(int32_t(l) - 5, int32_t(t) - 5);
        const bool masked = trial % 7 == 0;

        Render plain, fast;
        RKPolygonRenderer::SetOuterClipShortcut(false);
        plain.Run(polygon.Get(), &clip, winding, wholeClip, &chain, masked ? maskPlane.Get() : nullptr, &maskAt);
        RKPolygonRenderer::SetOuterClipShortcut(true);
        fast.Run(polygon.Get(), &clip, winding, wholeClip, &chain, masked ? maskPlane.Get() : nullptr, &maskAt);
        ASSERT_EQ(plain.recorder.rows.size(), fast.recorder.rows.size()) << trial;
        for (size_t i = 0; i < plain.recorder.rows.size(); ++i) {
            const RecordedRow &p = plain.recorder.rows[i], &q = fast.recorder.rows[i];
            ASSERT_EQ(p.y, q.y) << trial;
            ASSERT_EQ(Spans(&p), Spans(&q)) << trial << " row " << p.y;
            ASSERT_EQ(p.value, q.value) << trial << " row " << p.y;
        }
    }
}

// A render met again is handed on from its recording: every row, its
// sections and coverage bytes as the sweep gives them, for the first,
// second (recorded) and later renders of random outlines in clips of one
// and of several rectangles, with the whole-clip flag and both rules, and
// none once the clip or the transform moves by the least step.
TEST(Renderer, RendersMetAgainHandOnTheRowsOfTheSweep)
{
    std::mt19937 rng(20261229);
    auto uniform = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    Render cached;
    for (int trial = 0; trial < 120; ++trial) {
        std::vector<std::vector<std::pair<float, float>>> contours(1 + rng() % 3);
        for (auto& c : contours) {
            const int n = 3 + int(rng() % 9);
            for (int i = 0; i < n; ++i) {
                float x = uniform(0.0f, 40.0f), y = uniform(0.0f, 30.0f);
                if (trial % 4 == 0) {
                    x = std::round(x);
                    y = std::round(y);
                }
                c.emplace_back(x, y);
            }
        }
        auto polygon = PolygonOf(contours);
        RKMatrix4x4 m;
        m[0] = uniform(0.5f, 2.0f);
        m[5] = uniform(0.5f, 2.0f);
        m[3] = trial % 3 ? uniform(0.0f, 50.0f) : float(trial % 7);
        m[7] = uniform(0.0f, 50.0f);
        m.SetFlags(RK_MATRIX_TRANSLATE_XY | RK_MATRIX_SCALE_XY);
        RKGfxRegion clip(RKRect(-5, -5, 150, 120));
        if (trial % 3 == 1)
            clip = RKGfxRegion(RKRect(10, 8, 60, 40));
        if (trial % 5 == 2)
            clip.UnionRect(RKRect(70, 20, 90, 100));
        const bool winding = trial % 2 == 0, wholeClip = trial % 6 == 0;
        for (int round = 0; round < 4; ++round) {
            RKMatrix4x4 mm = m;
            RKGfxRegion cc = clip;
            if (round == 3) {
                // A moved shape or clip is a render of its own.
                if (trial % 2)
                    mm[3] = std::nextafter(mm[3], 1e9f);
                else
                    cc.UnionRect(RKRect(0, 119, 1, 120));
            }
            const RKGfxTransformChain chain(mm);
            Render plain;
            RKPolygonRenderer::SetRowCache(false);
            plain.Run(polygon.Get(), &cc, winding, wholeClip, &chain);
            RKPolygonRenderer::SetRowCache(true);
            cached.Run(polygon.Get(), &cc, winding, wholeClip, &chain);
            ASSERT_EQ(plain.recorder.rows.size(), cached.recorder.rows.size()) << trial << " " << round;
            for (size_t i = 0; i < plain.recorder.rows.size(); ++i) {
                const RecordedRow &p = plain.recorder.rows[i], &q = cached.recorder.rows[i];
                ASSERT_EQ(p.y, q.y) << trial;
                ASSERT_EQ(Spans(&p), Spans(&q)) << trial << " " << round << " row " << p.y;
                ASSERT_EQ(p.value, q.value) << trial << " " << round << " row " << p.y;
            }
        }
    }
}

// More shapes than the renderer keeps recordings of, met again in changing
// orders: recordings are dropped and others take their places, and every
// render still hands on the rows of the sweep.
TEST(Renderer, ManyShapesMetAgainInAnyOrderHandOnTheRowsOfTheSweep)
{
    std::mt19937 rng(97097);
    auto uniform = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    std::vector<RKInterfacePtr<IRKPolygon>> shapes;
    for (int i = 0; i < 1300; ++i) {
        const float l = uniform(0.0f, 30.0f), t = uniform(0.0f, 20.0f);
        shapes.push_back(PolygonOf({{{l, t}, {l + uniform(1.0f, 9.0f), t + uniform(-2.0f, 2.0f)},
                                     {l + uniform(1.0f, 9.0f), t + uniform(2.0f, 6.0f)}}}));
    }
    std::vector<size_t> order(shapes.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    const RKGfxRegion clip(RKRect(0, 0, 48, 32));
    Render cached;
    for (int pass = 0; pass < 6; ++pass) {
        if (pass >= 3)
            std::shuffle(order.begin(), order.end(), rng);
        // The first passes meet a part of the shapes only, so some are
        // kept and replayed while others are still being met.
        const size_t count = pass < 2 ? 700 : order.size();
        for (size_t k = 0; k < count; ++k) {
            IRKPolygon* shape = shapes[order[k]].Get();
            Render plain;
            RKPolygonRenderer::SetRowCache(false);
            plain.Run(shape, &clip);
            RKPolygonRenderer::SetRowCache(true);
            cached.Run(shape, &clip);
            ASSERT_EQ(plain.recorder.rows.size(), cached.recorder.rows.size()) << pass << " " << order[k];
            for (size_t i = 0; i < plain.recorder.rows.size(); ++i) {
                const RecordedRow &p = plain.recorder.rows[i], &q = cached.recorder.rows[i];
                ASSERT_EQ(p.y, q.y) << pass << " " << order[k];
                ASSERT_EQ(Spans(&p), Spans(&q)) << pass << " " << order[k] << " row " << p.y;
                ASSERT_EQ(p.value, q.value) << pass << " " << order[k] << " row " << p.y;
            }
        }
    }
}

TEST(Renderer, TransformedShapesWithoutARequestUseTheirTransformedBounds)
{
    Render r;
    auto p = RectPolygon(0, 0, 10, 10);
    RKMatrix4x4 m;
    m[0] = 3;
    m[5] = 3;
    m.SetFlags(RK_MATRIX_SCALE_XY);
    RKGfxTransformChain chain(m);
    r.Run(p.Get(), nullptr, true, false, &chain);
    ASSERT_EQ(r.recorder.rows.size(), 30u);
    EXPECT_EQ(r.recorder.At(25, 25), 255);
}

TEST(Renderer, CurvesAndOpenContoursAreFilledAsClosedOutlines)
{
    // A circle of four cubic segments, radius 20 around (50, 50).
    const float k = 0.5522847f * 20;
    RKInterfacePtr<IRKPolygon> p;
    p.Attach(new RKPolygon());
    RKInterfacePtr<IRKContour> c;
    p->AddNewContour(c, false);
    c->AddPoint(70.0f, 50.0f, 17);
    c->AddPoint(70.0f, 50 + k, 24);
    c->AddPoint(50 + k, 70.0f, 24);
    c->AddPoint(50.0f, 70.0f, 20);
    c->AddPoint(50 - k, 70.0f, 24);
    c->AddPoint(30.0f, 50 + k, 24);
    c->AddPoint(30.0f, 50.0f, 20);
    c->AddPoint(30.0f, 50 - k, 24);
    c->AddPoint(50 - k, 30.0f, 24);
    c->AddPoint(50.0f, 30.0f, 20);
    c->AddPoint(50 + k, 30.0f, 24);
    c->AddPoint(70.0f, 50 - k, 24);
    RKGfxRegion clip(RKRect(0, 0, 100, 100));
    Render r;
    r.Run(p.Get(), &clip);
    double sum = 0;
    for (const RecordedRow& row : r.recorder.rows)
        for (auto& [x, v] : row.value)
            sum += v > 0 ? v : 0;
    // Flattening at tolerance 0.3 makes six chords a quarter: a 24-gon.
    EXPECT_NEAR(sum / 255.0, 12 * 400 * std::sin(M_PI / 12), 3.0);
    EXPECT_EQ(r.recorder.At(50, 50), 255);
    EXPECT_EQ(r.recorder.At(31, 31), 0);
}

TEST(Renderer, AbsurdCoordinatesDrawInsideTheClipOrNothing)
{
    const float nan = std::nanf("");
    const float inf = INFINITY;
    std::vector<std::vector<std::pair<float, float>>> cases = {
        {{0, 0}, {nan, 5}, {5, 5}},
        {{-1e30f, -1e30f}, {1e30f, -1e30f}, {1e30f, 1e30f}, {-1e30f, 1e30f}},
        {{0, 0}, {inf, 0}, {0, inf}},
        {{3e7f, 2e7f}, {-3e7f, 2e7f + 0.5f}, {5, 1e9f}},
        {{16777216.0f, 16777216.0f}, {16777300.0f, 16777216.0f}, {16777216.0f, 16777300.0f}},
    };
    RKGfxRegion clip(RKRect(0, 0, 64, 64));
    RKGfxRegion infinite;
    infinite.SetInfinite();
    Render r;
    for (const auto& pts : cases) {
        auto p = PolygonOf({pts});
        r.Run(p.Get(), &clip);
        for (const RecordedRow& row : r.recorder.rows) {
            EXPECT_GE(row.y, 0);
            EXPECT_LT(row.y, 64);
            for (const RKGfxSpan& s : row.spans) {
                EXPECT_GE(s.x0, 0);
                EXPECT_LE(s.x1, 64);
            }
        }
        // Without a clip, or with an infinite one, the work is bounded by
        // the extent the renderer keeps to; rows are only counted here.
        int64_t rows = 0;
        auto count = [](void* user, RKGfxSpanLine* line) {
            ++*static_cast<int64_t*>(user);
            for (int32_t i = 0; i < line->count; ++i)
                ASSERT_LE(line->spans[i].x0, line->spans[i].x1);
        };
        r.renderer->RenderPolygon(count, &rows, p.Get(), nullptr, nullptr, 1, 0, 0, nullptr, nullptr);
        RKGfxDrawRequest request(infinite, 255);
        r.renderer->RenderPolygon(count, &rows, p.Get(), nullptr, &request, 1, 0, 0, nullptr, nullptr);
        EXPECT_LE(rows, 2 * 2 * int64_t(RKPolygonRenderer::kExtent) + 2);
    }
    // The huge square covers the whole clip.
    auto big = PolygonOf({cases[1]});
    r.Run(big.Get(), &clip);
    EXPECT_EQ(r.recorder.rows.size(), 64u);
    EXPECT_EQ(r.recorder.At(30, 30), 255);
}

TEST(DrawLibrary, CreatesTheRendererByClassId)
{
    RKTestApp app;
    app.RegisterThread();
    app.RegisterLibrary(RKGetDrawLibraryEntryPoint());
    RKInterfacePtr<IRKPolygonRenderer> renderer;
    EXPECT_TRUE(app.CreateInstance(CLSID_RKPolygonRenderer, IID_IRKPolygonRenderer, renderer));
    EXPECT_TRUE(renderer);
    app.UnregisterThread();
}

namespace {

// Steps every row in full: what the sweep's repeated upright rows must equal.
class StepEveryRow : public RKPolygonRenderer {
public:
    bool RepeatRow(float, void*) override { return false; }
};

bool SameRows(const Recorder& a, const Recorder& b)
{
    if (a.rows.size() != b.rows.size())
        return false;
    for (size_t i = 0; i < a.rows.size(); ++i) {
        const RecordedRow &x = a.rows[i], &y = b.rows[i];
        if (x.y != y.y || x.value != y.value || x.spans.size() != y.spans.size())
            return false;
        for (size_t k = 0; k < x.spans.size(); ++k)
            if (x.spans[k].x0 != y.spans[k].x0 || x.spans[k].x1 != y.spans[k].x1 || x.spans[k].kind != y.spans[k].kind)
                return false;
    }
    return true;
}

} // namespace

TEST(Renderer, RepeatedUprightRowsEqualRowsSteppedInFull)
{
    RKGfxRegion two(RKRect(0, 0, 60, 30));
    two.UnionRect(RKRect(5, 40, 35, 70));
    RKGfxRegion whole(RKRect(-10, -10, 100, 100));
    struct Case {
        RKInterfacePtr<IRKPolygon> shape;
        const RKGfxRegion* clip;
    } cases[] = {
        {RectPolygon(10, 5, 20, 60), &whole},
        {RectPolygon(10.25f, 5.5f, 40.75f, 60.3f), &whole},
        {RectPolygon(10.25f, 5.5f, 40.75f, 60.3f), &two},
        {RectPolygon(-3.6f, 0.1f, 80.2f, 90.9f), &two},
        // Upright rows between slanted ones, and a doubled contour.
        {PolygonOf({{{10, 2}, {30, 2}, {30, 40}, {20, 50}, {10, 40}}, {{12.5f, 10}, {25, 10}, {25, 20}, {12.5f, 20}}}),
         &two},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        for (bool winding : {false, true})
            for (bool wholeClip : {false, true}) {
                Render repeated;
                Render full;
                full.renderer.Attach(new StepEveryRow());
                repeated.Run(cases[i].shape.Get(), cases[i].clip, winding, wholeClip);
                full.Run(cases[i].shape.Get(), cases[i].clip, winding, wholeClip);
                EXPECT_FALSE(full.recorder.rows.empty());
                EXPECT_TRUE(SameRows(repeated.recorder, full.recorder)) << i << " " << winding << " " << wholeClip;
            }
}

TEST(Renderer, RepeatedRowsEqualRowsSteppedInFullOverSeededRectanglesAndClips)
{
    // Rectangles and bands of rectangles, fractional and whole, under clips
    // of one to four rectangles: every repeated row is the row stepped anew.
    std::mt19937 rng(7731);
    auto coord = [&](float lo, float hi) {
        float v = std::uniform_real_distribution<float>(lo, hi)(rng);
        return rng() % 3 == 0 ? std::round(v) : std::round(v * 4.0f) / 4.0f;
    };
    for (int trial = 0; trial < 60; ++trial) {
        std::vector<std::vector<std::pair<float, float>>> contours;
        const int parts = 1 + int(rng() % 3);
        for (int c = 0; c < parts; ++c) {
            float l = coord(-20, 90), t = coord(-20, 90);
            float r = l + coord(0.25f, 60), b = t + coord(0.25f, 60);
            contours.push_back({{l, t}, {r, t}, {r, b}, {l, b}});
        }
        auto shape = PolygonOf(contours);
        RKGfxRegion clip;
        const int rects = 1 + int(rng() % 4);
        for (int c = 0; c < rects; ++c) {
            int l = int(rng() % 90) - 10, t = int(rng() % 90) - 10;
            clip.UnionRect(RKRect(l, t, l + 1 + int(rng() % 60), t + 1 + int(rng() % 60)));
        }
        for (bool winding : {false, true})
            for (bool wholeClip : {false, true}) {
                Render repeated;
                Render full;
                full.renderer.Attach(new StepEveryRow());
                repeated.Run(shape.Get(), &clip, winding, wholeClip);
                full.Run(shape.Get(), &clip, winding, wholeClip);
                EXPECT_TRUE(SameRows(repeated.recorder, full.recorder)) << trial << " " << winding << " " << wholeClip;
            }
    }
}

namespace {

// Between lo and hi, on a whole pixel or a quarter of one.
float GridCoordinate(std::mt19937& rng, float lo, float hi)
{
    const float v = std::uniform_real_distribution<float>(lo, hi)(rng);
    return rng() % 2 == 0 ? std::round(v) : std::round(v * 4.0f) / 4.0f;
}

} // namespace

TEST(Renderer, ColourRoutinesFillRepeatedRowsAsRowsSteppedInFull)
{
    // The colour routines take a run of repeated rows at once: every mode,
    // depth and form over seeded frames, bands and fractional rectangles
    // under clips, from odd pixel starts, equal the rows stepped one by one.
    std::mt19937 rng(6477);
    constexpr int kW = 97, kH = 90;
    auto coord = [&](float lo, float hi) { return GridCoordinate(rng, lo, hi); };
    static const int kDepths[] = {15, 16, 24, 32};
    int drawn = 0;
    for (int trial = 0; trial < 48; ++trial) {
        const int depth = kDepths[trial % 4];
        const int bytes = depth == 15 ? 2 : depth / 8;
        const int mode = (trial / 4) % 6, form = (trial / 24) % 2;
        std::vector<std::vector<std::pair<float, float>>> contours;
        const int parts = 1 + int(rng() % 3);
        for (int c = 0; c < parts; ++c) {
            const float l = coord(-10, 80), t = coord(-10, 70), r = l + coord(1, 50), b = t + coord(1, 50);
            contours.push_back({{l, t}, {r, t}, {r, b}, {l, b}});
            if (rng() % 2) // a hole: a frame
                contours.push_back({{l + 3, t + 3}, {r - 3, t + 3}, {r - 3, b - 3}, {l + 3, b - 3}});
        }
        auto shape = PolygonOf(contours);
        RKGfxRegion clip;
        for (int c = 0, n = 1 + int(rng() % 3); c < n; ++c) {
            const int l = int(rng() % 90) - 5, t = int(rng() % 80) - 5;
            clip.UnionRect(RKRect(l, t, l + 1 + int(rng() % 70), t + 1 + int(rng() % 70)));
        }
        RKGfxDrawRequest request;
        request.updateRegion = clip;
        const int32_t pitch = kW * bytes + int32_t(rng() % 5);
        const size_t offset = rng() % 4;
        std::vector<uint8_t> seed(size_t(pitch) * kH + 8), alphaSeed(size_t(kW) * kH);
        for (auto& b : seed)
            b = uint8_t(rng());
        for (auto& b : alphaSeed)
            b = rng() % 4 == 0 ? 0 : uint8_t(rng());
        const uint32_t colour = uint32_t(rng()) & (depth == 32 ? 0xFFFFFFFFu : depth == 24 ? 0xFFFFFFu : 0xFFFFu);
        const uint8_t opacity = uint8_t(rng() % 3 == 0 ? 255 : rng());
        auto draw = [&](RKPolygonRenderer* renderer, std::vector<uint8_t>& pixels, std::vector<uint8_t>& alpha) {
            pixels = seed;
            alpha = alphaSeed;
            RKGfxPixelFormat format;
            format.SetDepth(depth == 15 ? 16 : depth, depth == 16);
            RKGfxPixelBuffer dest(format, RKRect(0, 0, kW, kH), pitch, pixels.data() + offset);
            RKGfxPixelFormat a;
            a.bitsPerPixel = 8;
            RKGfxPixelBuffer plane(a, RKRect(0, 0, kW, kH), kW, alpha.data());
            RKGfxColourSpanContext ctx;
            ctx.destBits = &dest;
            ctx.alphaBits = &plane;
            ctx.colourPixel = colour;
            ctx.opacity = opacity;
            const int depthIndex = depth == 15 ? 0 : depth == 16 ? 1 : depth == 24 ? 2 : 3;
            RKGfxDrawRequest inside;
            inside.updateRegion = clip;
            inside.updateRegion.ClipToRect(RKRect(0, 0, kW, kH));
            renderer->RenderPolygon(RKGfxGetColourSpanRoutine(mode, depthIndex, form), &ctx, shape.Get(), nullptr,
                                    &inside, trial % 3 == 0, 0, trial % 5 == 0, nullptr, nullptr);
        };
        RKInterfacePtr<RKPolygonRenderer> together, apart;
        together.Attach(new RKPolygonRenderer());
        apart.Attach(new StepEveryRow());
        std::vector<uint8_t> gotPixels, gotAlpha, wantPixels, wantAlpha;
        draw(together.Get(), gotPixels, gotAlpha);
        draw(apart.Get(), wantPixels, wantAlpha);
        ASSERT_EQ(gotPixels, wantPixels) << "trial " << trial << " mode " << mode << " depth " << depth;
        ASSERT_EQ(gotAlpha, wantAlpha) << "trial " << trial << " mode " << mode << " depth " << depth;
        drawn += gotPixels != seed;
    }
    EXPECT_GT(drawn, 20);
}

TEST(Renderer, AlphaIntersectFillsRepeatedRowsAsRowsSteppedInFull)
{
    // The plane's intersect routines on runs of repeated rows, under an area
    // that cuts rows and columns off, equal the rows stepped one by one.
    std::mt19937 rng(6478);
    constexpr int kW = 90, kH = 80;
    auto coord = [&](float lo, float hi) { return GridCoordinate(rng, lo, hi); };
    int changed = 0;
    for (int trial = 0; trial < 40; ++trial) {
        std::vector<std::vector<std::pair<float, float>>> contours;
        for (int c = 0, parts = 1 + int(rng() % 3); c < parts; ++c) {
            const float l = coord(-10, 70), t = coord(-10, 60), r = l + coord(1, 50), b = t + coord(1, 50);
            contours.push_back({{l, t}, {r, t}, {r, b}, {l, b}});
        }
        auto shape = PolygonOf(contours);
        const int al = int(rng() % 20), at = int(rng() % 20);
        const RKRect area(al, at, al + 40 + int(rng() % (kW - 60)), at + 30 + int(rng() % (kH - 50)));
        std::vector<uint8_t> seed(size_t(kW) * kH);
        for (auto& b : seed)
            b = uint8_t(rng());
        auto draw = [&](RKPolygonRenderer* renderer, std::vector<uint8_t>& plane) {
            plane = seed;
            RKGfxPixelFormat a;
            a.bitsPerPixel = 8;
            RKGfxPixelBuffer bits(a, RKRect(0, 0, kW, kH), kW, plane.data());
            RKGfxAlphaContext ctx;
            ctx.alphaBits = &bits;
            ctx.area = area;
            ctx.areaHeight = area.Height();
            ctx.vector = uint8_t(trial % (RKGfxAlphaVectorLevel() + 1));
            RKGfxDrawRequest request;
            request.updateRegion = RKGfxRegion(RKRect(-5, -5, kW + 5, kH + 5));
            renderer->RenderPolygon(trial % 4 < 2 ? RKGfxBrushAlpha::IntersectLine : RKGfxBrushAlpha::IntersectLineMmx,
                                    &ctx, shape.Get(), nullptr, &request, trial % 3 == 0, 0, 1, nullptr, nullptr);
        };
        RKInterfacePtr<RKPolygonRenderer> together, apart;
        together.Attach(new RKPolygonRenderer());
        apart.Attach(new StepEveryRow());
        std::vector<uint8_t> got, want;
        draw(together.Get(), got);
        draw(apart.Get(), want);
        ASSERT_EQ(got, want) << "trial " << trial;
        changed += got != seed;
    }
    EXPECT_GT(changed, 30);
}

TEST(Renderer, OneRendererDrawsASeededRunOfShapesAsFreshOnesDo)
{
    // What a render leaves in its coverage row must not reach the next one:
    // slanted and upright shapes of changing widths, clips and masks, drawn
    // one after another by one renderer, equal each drawn by a new renderer.
    std::mt19937 rng(9127);
    auto real = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    Render reused;
    for (int trial = 0; trial < 80; ++trial) {
        const float size = trial % 7 == 0 ? 600.0f : 70.0f;
        std::vector<std::vector<std::pair<float, float>>> contours(1);
        if (trial % 2) {
            const float l = real(-10, size), t = real(-10, 60);
            contours[0] = {{l, t}, {l + real(1, size), t}, {l + real(1, size), t + real(1, 60)}, {l, t + real(1, 60)}};
        } else {
            const int points = 3 + int(rng() % 7);
            for (int i = 0; i < points; ++i)
                contours[0].emplace_back(real(-10, size), real(-10, 80));
        }
        auto shape = PolygonOf(contours);
        RKGfxRegion clip;
        for (int c = 0, n = 1 + int(rng() % 3); c < n; ++c) {
            int l = int(rng() % 60) - 10, t = int(rng() % 60) - 10;
            clip.UnionRect(RKRect(l, t, l + 1 + int(rng() % int(size)), t + 1 + int(rng() % 70)));
        }
        RKInterfacePtr<RKDIBAlphaSurface> mask;
        RKPoint offset(int32_t(rng() % 9) - 4, int32_t(rng() % 9) - 4);
        if (trial % 3 == 0) {
            mask = MakePlane(RKRect(0, 0, 80, 80), 0);
            for (int y = 0; y < 80; ++y)
                for (int x = 0; x < 80; ++x)
                    PlaneAt(mask.Get(), x, y) = uint8_t(rng() % 4 == 0 ? rng() : 0);
        }
        const bool winding = rng() % 2, wholeClip = rng() % 4 == 0;
        Render fresh;
        fresh.Run(shape.Get(), &clip, winding, wholeClip, nullptr, mask.Get(), &offset);
        reused.Run(shape.Get(), &clip, winding, wholeClip, nullptr, mask.Get(), &offset);
        EXPECT_TRUE(SameRows(reused.recorder, fresh.recorder)) << trial;
    }
}
