#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "draw/tests/RenderTestSupport.h"

namespace {

// The render base with a recording edge step: what the sweep hands on.
class Probe : public RKPolygonRenderBase {
public:
    struct Step {
        int32_t kind;
        float y;
        float step;
        int32_t edges;
    };
    std::vector<Step> steps;
    std::vector<int32_t> events;

    int32_t Build(std::initializer_list<PolygonRenderInput> list)
    {
        RKArray2<PolygonRenderInput, 10> inputs;
        for (const PolygonRenderInput& in : list)
            inputs.Add(in);
        return BuildEdges(inputs, nullptr);
    }
    void Run(int32_t n, int32_t rule = 0)
    {
        int32_t context = rule;
        int32_t mode = 0;
        float size = 1.0f;
        Sweep(GetEdges(), n, &context, &mode, &size);
    }
    bool StepEdges(const int32_t* kind, const float* y, const float* step, void* context) override
    {
        int32_t n = 0;
        for (PolygonEdge* e = m_active; e; e = e->nextActive)
            ++n;
        steps.push_back({*kind, *y, *step, n});
        return RKPolygonRenderBase::StepEdges(kind, y, step, context);
    }
    void ProcessEdge(PolygonEdge*, const float*, const int32_t*, void*) override {}
    bool Crossing(float* step)
    {
        float y = 0;
        return FindCrossing(&y, step);
    }
    PolygonEdge*& Active() { return m_active; }
    bool Resorting() const { return m_resort != 0; }
};

} // namespace

TEST(EdgeProcessor, YSnapsToQuarterPixels)
{
    Probe probe;
    auto flat = PolygonOf({{{0, 0.05f}, {10, 0.1f}}});
    int32_t n = probe.Build({{0, flat.Get(), 0}});
    ASSERT_EQ(n, 2);
    EXPECT_EQ(probe.GetEdges()[0].horizontal, 1);
    auto sloped = PolygonOf({{{0, 0.12f}, {10, 0.13f}}});
    n = probe.Build({{0, sloped.Get(), 0}});
    ASSERT_EQ(n, 2);
    const PolygonEdge& e = probe.GetEdges()[0];
    EXPECT_EQ(e.horizontal, 0);
    EXPECT_EQ(e.top, 0.0f);
    EXPECT_EQ(e.bottom, 0.25f);
    EXPECT_EQ(e.direction, 1);
    EXPECT_EQ(e.slope, 40.0f);
}

TEST(EdgeProcessor, TriangleEventsAndRegionSides)
{
    Probe probe;
    auto tri = PolygonOf({{{0, 0}, {10, 5}, {3, 9}}});
    int32_t n = probe.Build({{0, tri.Get(), 0}});
    ASSERT_EQ(n, 3);
    PolygonVertexEvent event;
    std::vector<int32_t> kinds;
    const int32_t* order = probe.GetVertexOrder();
    for (int32_t k = 0; k < n; ++k) {
        float y = probe.GetEdges()[order[k]].vertexY;
        probe.OnVertex(order[k], &y, event);
        kinds.push_back(event.kind);
        int32_t active = 0;
        for (PolygonEdge* e = probe.GetActiveHead(); e; e = e->nextActive)
            ++active;
        if (k < n - 1)
            EXPECT_EQ(active, 2);
        else
            EXPECT_EQ(active, 0);
    }
    EXPECT_EQ(kinds.front(), 2);
    EXPECT_EQ(kinds.back(), 3);

    // A region rectangle: its sides are active exactly from top to bottom,
    // its top and bottom never.
    RKGfxRegion region(RKRect(2, 3, 7, 8));
    n = probe.Build({{1, &region, 1}});
    ASSERT_EQ(n, 4);
    EXPECT_EQ(probe.GetEdges()[1].horizontal, 1);
    EXPECT_EQ(probe.GetEdges()[0].steepness, 9999.0f);
    order = probe.GetVertexOrder();
    std::vector<std::pair<float, int32_t>> activeAfter;
    for (int32_t k = 0; k < n; ++k) {
        float y = probe.GetEdges()[order[k]].vertexY;
        probe.OnVertex(order[k], &y, event);
        int32_t active = 0;
        for (PolygonEdge* e = probe.GetActiveHead(); e; e = e->nextActive)
            ++active;
        activeAfter.emplace_back(y, active);
    }
    EXPECT_EQ(activeAfter[1], std::make_pair(3.0f, 2));
    EXPECT_EQ(activeAfter[3], std::make_pair(8.0f, 0));
}

// The vertex order is the gap sort's, ties and all: each gap halves once a
// pass swaps nothing. Shapes on a coarse grid give many equal vertices.
TEST(EdgeProcessor, VertexOrderIsTheGapSortsOverEdges)
{
    std::mt19937 rng(64077);
    Probe probe;
    for (int c = 0; c < 200; ++c) {
        std::vector<std::vector<std::pair<float, float>>> contours(1 + rng() % 3);
        for (auto& contour : contours)
            for (uint32_t i = 0, n = 3 + rng() % 40; i < n; ++i)
                contour.emplace_back(float(rng() % 50), float(rng() % (c % 2 ? 6 : 60)) * 0.5f);
        auto shape = PolygonOf(contours);
        const int32_t n = probe.Build({{0, shape.Get(), 0}});
        ASSERT_GT(n, 0);
        std::vector<int32_t> want(static_cast<size_t>(n));
        for (int32_t k = 0; k < n; ++k)
            want[size_t(k)] = k;
        const PolygonEdge* edges = probe.GetEdges();
        for (int32_t gap = n < 2 ? 1 : n / 2; gap > 0;) {
            bool swapped = false;
            for (int32_t k = 0; k + gap < n; ++k)
                if (edges[want[size_t(k)]].vertexY > edges[want[size_t(k + gap)]].vertexY) {
                    std::swap(want[size_t(k)], want[size_t(k + gap)]);
                    swapped = true;
                }
            if (!swapped)
                gap /= 2;
        }
        const int32_t* order = probe.GetVertexOrder();
        ASSERT_EQ(std::vector<int32_t>(order, order + n), want) << "case " << c;
    }
}

TEST(EdgeProcessor, RowsAreCutAtVerticesAndWholeRowsAreSteppedOnce)
{
    Probe probe;
    auto p = RectPolygon(10.5f, 5.5f, 20.5f, 7.0f);
    RKGfxRegion clip(RKRect(0, 0, 50, 50));
    int32_t n = probe.Build({{0, p.Get(), 0}, {1, &clip, 1}});
    probe.Run(n, 1);
    // Rows 5 (two pieces), 6 (whole) and row 7, the range's last, with the
    // clip's sides only.
    ASSERT_EQ(probe.steps.size(), 4u);
    EXPECT_EQ(probe.steps[3].edges, 2);
    EXPECT_EQ(probe.steps[0].kind, RK_STEP_FIRST_PIECE);
    EXPECT_EQ(probe.steps[0].step, 0.5f);
    EXPECT_EQ(probe.steps[1].kind, RK_STEP_LAST_PIECE);
    EXPECT_EQ(probe.steps[2].kind, RK_STEP_WHOLE_ROW);
    EXPECT_EQ(probe.steps[2].edges, 4);
}

TEST(EdgeProcessor, CrossingEdgesStepToTheCrossingAndSwap)
{
    Probe probe;
    // An hourglass: its two slanted edges cross at y = 5 inside row 4..5?
    auto bow = PolygonOf({{{0, 0}, {10, 0}, {0, 10.5f}, {10, 10.5f}}});
    RKGfxRegion clip(RKRect(-5, -5, 50, 50));
    int32_t n = probe.Build({{0, bow.Get(), 0}, {1, &clip, 1}});
    probe.Run(n, 0);
    bool cut = false;
    for (const auto& s : probe.steps)
        if (std::fabs(s.y + s.step - 5.25f) < 1e-4f && s.kind != RK_STEP_WHOLE_ROW)
            cut = true;
    EXPECT_TRUE(cut);

    // Overlapping parallel edges out of order: a 1/16 step and a re-sort.
    PolygonEdge a{}, b{};
    a.x = 5, a.slope = 1;
    b.x = 4, b.slope = 1;
    a.nextActive = &b;
    probe.Active() = &a;
    float step = 1.0f;
    EXPECT_FALSE(probe.Crossing(&step));
    EXPECT_EQ(step, 0.0625f);
    EXPECT_TRUE(probe.Resorting());
    probe.Active() = nullptr;
}

TEST(EdgeProcessor, OpenContoursCloseAndCurvesEndingAtTheStartAddNoLine)
{
    Probe probe;
    auto open = PolygonOf({{{0, 0}, {10, 0}, {10, 10}}}, 17);
    EXPECT_EQ(probe.Build({{0, open.Get(), 0}}), 3);
    RKInterfacePtr<IRKPolygon> curve;
    curve.Attach(new RKPolygon());
    RKInterfacePtr<IRKContour> c;
    curve->AddNewContour(c, false);
    c->AddPoint(0.0f, 0.0f, 16);
    c->AddPoint(10.0f, 0.0f, 20);
    c->AddPoint(10.0f, 10.0f, 24);
    c->AddPoint(0.0f, 10.0f, 24);
    int32_t n = probe.Build({{0, curve.Get(), 0}});
    // One line, then the flattened curve (n points, the first a zero-length
    // edge) and its last edge back to point 0: no closing line.
    const PolygonEdge* edges = probe.GetEdges();
    EXPECT_EQ(edges[n - 1].next, 0);
    EXPECT_EQ(edges[n - 1].vertexX, 0.0f);
    EXPECT_EQ(edges[1].horizontal, 1);
}
