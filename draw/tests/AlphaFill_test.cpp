#include <gtest/gtest.h>
#include <pixman.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "draw/RKDrawLibrary.h"
#include "draw/tests/RenderTestSupport.h"
#include "rklib2/RKGfxLib2/RKByteCursor.h"
#include "rklib2/RKGfxLib2/RKGfxBrushAlpha.h"
#include "rklib2/RKGfxLib2/RKGfxFillAlpha.h"
#include "rklib2/RKGfxLib2/RKGfxFillColour.h"
#include "rklib2/RKGfxLib2/tests/SurfaceFixture.h"
#include "rklib2/RKUtil2/RKCpuFeatures.h"

namespace {

// One line of a 1-row plane: the context over [0, width) and a coverage row.
struct LineRig {
    explicit LineRig(std::vector<uint8_t> plane, uint8_t inverted = 0) : row(std::move(plane))
    {
        int32_t w = int32_t(row.size());
        format.bitsPerPixel = 8;
        bits = RKGfxPixelBuffer(format, RKRect(0, 0, w, 1), w, row.data());
        context.alphaBits = &bits;
        context.area = RKRect(0, 0, w, 1);
        context.areaHeight = 1;
        context.invertedPlane = inverted;
        coverage.assign(row.size(), 0);
    }
    void Run(RKGfxLineCallback routine, std::vector<RKGfxSpan> spans)
    {
        RKGfxSpanLine line{coverage.data(), 0, spans.data(), int32_t(spans.size()), 0};
        routine(&context, &line);
    }
    std::vector<uint8_t> row;
    std::vector<uint8_t> coverage;
    RKGfxPixelFormat format;
    RKGfxPixelBuffer bits;
    RKGfxAlphaContext context;
};

class AlphaFillTest : public SurfaceTest {
protected:
    AlphaFillTest()
    {
        IRKLibraryEntryPoint* draw = RKGetDrawLibraryEntryPoint();
        app.RegisterLibrary(draw);
        draw->Release();
        fill.Attach(new RKGfxFillAlpha());
    }
    RKInterfacePtr<IRKGfxBrush> Brush()
    {
        RKInterfacePtr<IRKGfxBrush> brush;
        fill->CreateBrush(brush);
        return brush;
    }
    // The plane's bytes row after row, read and written under one lock.
    static std::vector<uint8_t> Bytes(RKDIBAlphaSurface* plane)
    {
        const RKRect r = plane->GetRect();
        std::vector<uint8_t> out;
        RKGfxPixelBuffer* bits = plane->LockBits(r, 0, 0);
        for (int32_t y = r.top; y < r.bottom; ++y) {
            const uint8_t* row = bits->GetPixelAddress(r.left, y);
            out.insert(out.end(), row, row + r.Width());
        }
        plane->UnlockBits();
        return out;
    }
    static void Load(RKDIBAlphaSurface* plane, const std::vector<uint8_t>& bytes)
    {
        const RKRect r = plane->GetRect();
        RKGfxPixelBuffer* bits = plane->LockBits(r, 0, 0);
        for (int32_t y = r.top; y < r.bottom; ++y)
            std::memcpy(bits->GetPixelAddress(r.left, y), bytes.data() + size_t(y - r.top) * size_t(r.Width()),
                        size_t(r.Width()));
        plane->UnlockBits();
    }

    RKInterfacePtr<RKGfxFillAlpha> fill;
};

std::vector<uint8_t> Pattern(int w, int h)
{
    std::vector<uint8_t> v(size_t(w * h));
    for (int i = 0; i < w * h; ++i)
        v[size_t(i)] = uint8_t((i * 37 + (i / w) * 11) & 0xFF);
    return v;
}

// pixman on a8 images: dest = op(coverage, dest).
std::vector<uint8_t> PixmanA8(pixman_op_t op, const std::vector<uint8_t>& coverage, std::vector<uint8_t> dest,
                              int w, int h)
{
    int stride = (w + 3) & ~3;
    std::vector<uint32_t> s(size_t(stride * h / 4 + 1)), d(size_t(stride * h / 4 + 1));
    auto* sb = reinterpret_cast<uint8_t*>(s.data());
    auto* db = reinterpret_cast<uint8_t*>(d.data());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            sb[y * stride + x] = coverage[size_t(y * w + x)];
            db[y * stride + x] = dest[size_t(y * w + x)];
        }
    pixman_image_t* si = pixman_image_create_bits(PIXMAN_a8, w, h, s.data(), stride);
    pixman_image_t* di = pixman_image_create_bits(PIXMAN_a8, w, h, d.data(), stride);
    pixman_image_composite32(op, si, nullptr, di, 0, 0, 0, 0, 0, 0, w, h);
    pixman_image_unref(si);
    pixman_image_unref(di);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            dest[size_t(y * w + x)] = db[y * stride + x];
    return dest;
}

} // namespace

TEST(AlphaFillLines, AddOnPlainAndInvertedPlanes)
{
    struct Case {
        uint8_t stored;
        uint8_t inverted;
        int32_t kind;
        uint8_t coverage;
        uint8_t want;
    } cases[] = {
        {0, 0, 2, 128, 128}, {255, 0, 2, 128, 255}, {255, 1, 2, 128, 127},
        {90, 1, 1, 0, 0},    {90, 0, 1, 0, 255},    {77, 0, 3, 200, 77},
    };
    for (const Case& c : cases) {
        LineRig rig({c.stored, c.stored}, c.inverted);
        rig.coverage[1] = c.coverage;
        rig.Run(RKGfxBrushAlpha::AddLine, {{1, 2, c.kind}});
        EXPECT_EQ(rig.row[1], c.want) << int(c.stored) << " kind " << c.kind;
        EXPECT_EQ(rig.row[0], c.stored);
    }
}

TEST(AlphaFillLines, ReplaceClearsEveryUncoveredRun)
{
    LineRig rig(std::vector<uint8_t>(40, 99));
    for (int x = 10; x < 30; ++x)
        rig.coverage[size_t(x)] = uint8_t(100 + x);
    rig.Run(RKGfxBrushAlpha::ReplaceLine, {{10, 20, 2}, {21, 30, 2}});
    for (int x = 0; x < 40; ++x) {
        uint8_t want = (x < 10 || x == 20 || x >= 30) ? 0 : uint8_t(100 + x);
        EXPECT_EQ(rig.row[size_t(x)], want) << x;
    }
    // Full and outside spans keep the plane but count as covered.
    LineRig kept(std::vector<uint8_t>(8, 50), 1);
    kept.coverage[5] = 30;
    kept.Run(RKGfxBrushAlpha::ReplaceLine, {{1, 3, 1}, {3, 5, 0}, {5, 6, 2}});
    EXPECT_EQ(kept.row, (std::vector<uint8_t>{0, 50, 50, 50, 50, 225, 0, 0}));
}

TEST(AlphaFillLines, IntersectGroupsPlainAndMmx)
{
    for (bool mmx : {false, true}) {
        LineRig rig(std::vector<uint8_t>(14, 200));
        const uint8_t cov[14] = {255, 255, 255, 255, 255, 0, 128, 64, 0, 0, 0, 0, 255, 128};
        std::memcpy(rig.coverage.data(), cov, 14);
        rig.row[0] = 17;
        rig.Run(mmx ? RKGfxBrushAlpha::IntersectLineMmx : RKGfxBrushAlpha::IntersectLine, {{0, 14, 2}});
        std::vector<uint8_t> want = {17, 200, 200, 200, uint8_t(mmx ? 200 : 199), 0, 100, 50, 0, 0, 0, 0, 199, 100};
        EXPECT_EQ(rig.row, want) << mmx;
    }
    LineRig outside(std::vector<uint8_t>(6, 200));
    outside.Run(RKGfxBrushAlpha::IntersectLine, {{0, 2, 0}, {2, 4, 1}});
    EXPECT_EQ(outside.row, (std::vector<uint8_t>{0, 0, 200, 200, 200, 200}));
}

TEST(AlphaFillLines, EveryCoverageOverEveryPlaneByteGivesThePlainBytes)
{
    // One span of 65,536 bytes pairs each coverage value with each plane
    // value, through every step width this processor has.
    std::vector<uint8_t> plane(65536);
    for (size_t i = 0; i < plane.size(); ++i)
        plane[i] = uint8_t(i);
    for (RKGfxLineCallback routine :
         {RKGfxBrushAlpha::AddLine, RKGfxBrushAlpha::IntersectLine, RKGfxBrushAlpha::IntersectLineMmx}) {
        std::vector<uint8_t> want;
        for (uint8_t level = 0; level <= RKGfxAlphaVectorLevel(); ++level) {
            LineRig rig(plane);
            for (size_t i = 0; i < plane.size(); ++i)
                rig.coverage[i] = uint8_t(i >> 8);
            rig.context.vector = level;
            rig.Run(routine, {{0, 65536, 2}});
            if (level == 0)
                want = rig.row;
            else
                ASSERT_EQ(rig.row, want) << "level " << int(level);
        }
    }
}

TEST(AlphaFillLines, SixteenByteStepsGiveThePlainBytes)
{
    // Spans of every length to 140 at every start within a group, over
    // coverage with full, empty and mixed runs, at every step width.
    uint32_t seed = 7;
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    struct Routine {
        RKGfxLineCallback line;
        const char* name;
    } routines[] = {{RKGfxBrushAlpha::AddLine, "add"},
                    {RKGfxBrushAlpha::IntersectLine, "intersect"},
                    {RKGfxBrushAlpha::IntersectLineMmx, "intersect mmx"}};
    for (const Routine& r : routines)
        for (int32_t length = 1; length <= 140; ++length)
            for (int32_t start = 0; start < 4; ++start) {
                std::vector<uint8_t> plane(150);
                for (auto& b : plane)
                    b = uint8_t(next());
                LineRig plain(plane);
                for (size_t i = 0; i < plane.size(); ++i) {
                    uint32_t pick = next() % 8;
                    uint8_t c = pick < 3 ? 255 : pick < 5 ? 0 : uint8_t(next());
                    // Runs: the byte before often repeats.
                    if (i > 0 && next() % 4 != 0)
                        c = plain.coverage[i - 1];
                    plain.coverage[i] = c;
                }
                plain.context.vector = 0;
                std::vector<RKGfxSpan> spans{{start, start + length, 2}};
                plain.Run(r.line, spans);
                for (uint8_t level = 1; level <= RKGfxAlphaVectorLevel(); ++level) {
                    LineRig vector(plane);
                    vector.coverage = plain.coverage;
                    vector.context.vector = level;
                    vector.Run(r.line, spans);
                    ASSERT_EQ(plain.row, vector.row)
                        << r.name << " " << length << " " << start << " level " << int(level);
                }
            }
}

TEST(AlphaFillLines, WindowsDrawTheBytesOfTheirLinesAtEveryStepWidth)
{
    // Seeded lines of full, empty and mixed spans with gaps, under the whole
    // row or a cut area, made into a window and drawn at every step width,
    // against the line routine's plain bytes.
    std::mt19937 rng(4417);
    for (RKGfxLineCallback routine :
         {RKGfxBrushAlpha::AddLine, RKGfxBrushAlpha::IntersectLine, RKGfxBrushAlpha::IntersectLineMmx}) {
        const RKGfxLineWindowForm* form = RKGfxBrushAlpha::WindowFormOf(routine);
        ASSERT_NE(form, nullptr);
        int drawn = 0;
        for (int trial = 0; trial < 400; ++trial) {
            std::vector<uint8_t> plane(200);
            for (auto& b : plane)
                b = uint8_t(rng());
            LineRig line(plane);
            for (size_t i = 0; i < plane.size(); ++i) {
                const uint32_t pick = rng() % 8;
                line.coverage[i] = i > 0 && rng() % 4 != 0 ? line.coverage[i - 1]
                                   : pick < 3              ? 255
                                   : pick < 5              ? 0
                                                           : uint8_t(rng());
            }
            std::vector<RKGfxSpan> spans;
            for (int32_t x = int32_t(rng() % 8); x < 200;) {
                const int32_t end = std::min<int32_t>(200, x + 1 + int32_t(rng() % 60));
                spans.push_back({x, end, int32_t(rng() % 3)});
                x = end + int32_t(rng() % 3);
            }
            const int32_t left = trial % 2 ? 0 : int32_t(rng() % 40);
            const RKRect area(left, 0, trial % 2 ? 200 : 160 + int32_t(rng() % 41), 1);
            int32_t lo = INT32_MAX, hi = INT32_MIN;
            for (const RKGfxSpan& sp : spans)
                if (sp.kind != 0 || form->kindZero) {
                    lo = std::min(lo, sp.x0);
                    hi = sp.x1;
                }
            if (hi <= lo)
                continue;
            line.context.area = area;
            line.Run(routine, spans);
            for (uint8_t level = 0; level <= RKGfxAlphaVectorLevel(); ++level) {
                LineRig window(plane);
                window.coverage = line.coverage;
                window.context.area = area;
                window.context.vector = level;
                RKGfxSpanLine l{window.coverage.data(), 0, spans.data(), int32_t(spans.size()), 0};
                std::vector<uint8_t> bytes(size_t(hi - lo) * size_t(form->unit));
                if (!form->make(&window.context, l, lo, hi, bytes.data()))
                    break; // a span the area cuts: drawn by its line
                form->apply(&window.context, 0, 1, bytes.data(), lo, hi);
                ASSERT_EQ(window.row, line.row) << trial << " level " << int(level);
                LineRig run(plane);
                run.context = window.context;
                run.context.alphaBits = &run.bits;
                const RKGfxWindowLine kept[2] = {{0, 0, 0, lo, hi - lo}, {0, 1, 0, lo, 0}};
                form->applyLines(&run.context, bytes.data(), kept, 2, sizeof(RKGfxWindowLine));
                ASSERT_EQ(run.row, line.row) << trial << " level " << int(level) << " as a run";
                drawn += level == 0;
            }
        }
        EXPECT_GT(drawn, 150);
    }
}

TEST(AlphaFillLines, ThresholdRampAndFlip)
{
    RKInterfacePtr<RKGfxFillAlpha> fill;
    fill.Attach(new RKGfxFillAlpha());
    fill->SetThresholds(64, 192);
    int32_t one = 1;
    fill->SetSubMode(one);
    struct Case {
        uint8_t flip;
        uint8_t s;
        uint8_t want; // over d = 200
    } cases[] = {
        {0, 10, (200 * 255) >> 8}, {0, 200, 0}, {0, 128, (200 * 128) >> 8}, {0, 64, 200},
        {1, 64, 0},                {1, 200, (200 * 255) >> 8}, {1, 128, (200 * 127) >> 8},
    };
    for (const Case& c : cases) {
        LineRig rig({200, 200});
        std::vector<uint8_t> mask = {c.s, c.s};
        RKGfxPixelBuffer maskBits(rig.format, RKRect(0, 0, 2, 1), 2, mask.data());
        rig.context.maskBits = &maskBits;
        rig.context.fill = fill.Get();
        fill->SetFlip(c.flip);
        rig.Run(RKGfxBrushAlpha::ThresholdLine, {{0, 1, 2}, {1, 2, 1}});
        EXPECT_EQ(rig.row[0], c.want) << int(c.flip) << " s " << int(c.s);
        EXPECT_EQ(rig.row[1], 200); // only coverage spans
    }
}

TEST(AlphaFillLines, Selection)
{
    RKInterfacePtr<RKGfxFillAlpha> fill;
    fill.Attach(new RKGfxFillAlpha());
    EXPECT_EQ(fill->GetSubMode(), 0);
    EXPECT_EQ(RKGfxBrushAlpha::SelectAlphaRoutine(fill.Get(), true), &RKGfxBrushAlpha::AddLine);
    int32_t zero = 0, one = 1, seven = 7;
    fill->SetSubMode(zero);
    EXPECT_EQ(RKGfxBrushAlpha::SelectAlphaRoutine(fill.Get(), false), &RKGfxBrushAlpha::IntersectLine);
    EXPECT_EQ(RKGfxBrushAlpha::SelectAlphaRoutine(fill.Get(), true), &RKGfxBrushAlpha::IntersectLineMmx);
    fill->SetSubMode(one);
    EXPECT_EQ(RKGfxBrushAlpha::SelectAlphaRoutine(fill.Get(), true), &RKGfxBrushAlpha::ThresholdLine);
    fill->SetSubMode(seven);
    EXPECT_EQ(RKGfxBrushAlpha::SelectAlphaRoutine(fill.Get(), true), nullptr);
}

TEST_F(AlphaFillTest, PolygonEditsMatchPixmanOnA8Planes)
{
    const int w = 61, h = 37;
    const RKRect all(0, 0, w, h);
    auto polygon = PolygonOf({{{3.3f, 2.7f}, {55.6f, 9.2f}, {41.1f, 34.8f}, {8.4f, 30.1f}}});
    RKGfxDrawRequest request{RKGfxRegion(all), 255};

    // The renderer's coverage: added to an empty plane.
    auto coveragePlane = MakePlane(all, 0);
    ASSERT_TRUE(Brush()->FillTransformed(coveragePlane.Get(), polygon.Get(), 1, nullptr, &request, nullptr, nullptr));
    std::vector<uint8_t> coverage = Bytes(coveragePlane.Get());
    int inside = 0;
    for (uint8_t c : coverage)
        inside += c == 255;
    ASSERT_GT(inside, 500);

    struct Case {
        int32_t subMode; // -1: add
        pixman_op_t op;
        int tolerance; // the plane's c x d >> 8 against pixman's rounded c x d / 255
    } cases[] = {{-1, PIXMAN_OP_OVER, 1}, {0, PIXMAN_OP_IN, 2}};
    for (const Case& c : cases) {
        for (uint32_t narrowed : {0u, uint32_t(RK_CPU_MMX)}) {
            uint32_t saved = RKCpuGetFeatures();
            RKCpuClearFeatures(narrowed);
            fill.Attach(new RKGfxFillAlpha());
            if (c.subMode >= 0) {
                fill->SetSubMode(c.subMode);
                fill->SetWholeArea(1);
            }
            auto plane = MakePlane(all, 0);
            std::vector<uint8_t> start = Pattern(w, h);
            Load(plane.Get(), start);
            bool ok = Brush()->FillTransformed(plane.Get(), polygon.Get(), 1, nullptr, &request, nullptr, nullptr);
            RKCpuSetFeatures(saved);
            ASSERT_TRUE(ok);
            std::vector<uint8_t> want = PixmanA8(c.op, coverage, start, w, h);
            std::vector<uint8_t> got = Bytes(plane.Get());
            for (size_t i = 0; i < got.size(); ++i)
                ASSERT_NEAR(got[i], want[i], c.tolerance) << c.subMode << " at " << i % w << "," << i / w;
        }
    }
}

// Fills drawn again (add in its line and window forms, replace, intersect
// in its line and rows forms, whole area on and off, plain and inverted
// planes) leave the bytes of the same fills swept each time:
// the same shapes filled three times over into one plane with the
// renderer's recorded rows, and into another without.
TEST_F(AlphaFillTest, RepeatedFillsGiveTheBytesOfFreshSweeps)
{
    const int w = 71, h = 45;
    const RKRect all(0, 0, w, h);
    auto star = PolygonOf({{{35.5f, 1.2f}, {44.1f, 17.3f}, {69.0f, 18.0f}, {48.2f, 29.6f}, {56.3f, 43.9f},
                            {35.5f, 34.0f}, {14.7f, 43.9f}, {22.8f, 29.6f}, {2.0f, 18.0f}, {26.9f, 17.3f}}});
    auto box = PolygonOf({{{5.0f, 4.0f}, {40.0f, 4.0f}, {40.0f, 30.0f}, {5.0f, 30.0f}}});
    auto slanted = PolygonOf({{{10.25f, 3.0f}, {60.0f, 3.0f}, {50.5f, 40.75f}, {9.0f, 41.0f}}});
    RKGfxDrawRequest request{RKGfxRegion(all), 255};
    RKGfxDrawRequest part{RKGfxRegion(RKRect(7, 6, 52, 33)), 255};
    // Beyond the plane: the spans reach past the area the routines cut them to.
    RKGfxDrawRequest beyond{RKGfxRegion(RKRect(-9, -3, w + 6, h + 2)), 255};
    struct Case {
        int32_t mode; // 0 add, 1 replace, 2 intersect
        uint8_t wholeArea;
        bool inverted = false;
    } cases[] = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {0, 1}, {0, 0, true}, {1, 0, true}};
    for (const Case& c : cases) {
        for (uint32_t narrowed : {0u, uint32_t(RK_CPU_MMX)}) {
            std::vector<uint8_t> planes[2];
            for (int cachedRows = 0; cachedRows < 2; ++cachedRows) {
                RKPolygonRenderer::SetRowCache(cachedRows != 0);
                uint32_t saved = RKCpuGetFeatures();
                RKCpuClearFeatures(narrowed);
                fill.Attach(new RKGfxFillAlpha());
                if (c.mode == 1) {
                    uint8_t record[26] = {1, 255, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 1};
                    RKByteCursor in(static_cast<const uint8_t*>(record), sizeof record);
                    fill->Read(in);
                } else if (c.mode == 2) {
                    fill->SetSubMode(0);
                }
                fill->SetWholeArea(c.wholeArea);
                auto plane = MakePlane(all, 0);
                plane->SetInverted(c.inverted);
                Load(plane.Get(), Pattern(w, h));
                auto brush = Brush();
                for (int round = 0; round < 3; ++round)
                    for (IRKPolygon* p : {star.Get(), box.Get(), slanted.Get()})
                        for (const RKGfxDrawRequest* r : {&request, &part, &beyond})
                            ASSERT_TRUE(brush->FillTransformed(plane.Get(), p, 1, nullptr, r, nullptr, nullptr));
                RKCpuSetFeatures(saved);
                planes[cachedRows] = Bytes(plane.Get());
            }
            RKPolygonRenderer::SetRowCache(true);
            ASSERT_EQ(planes[0], planes[1]) << c.mode << " " << int(c.wholeArea) << " " << narrowed;
        }
    }
}

// A fill replayed from the renderer's recorded rows (the third time its
// shape is met) leaves the bytes of the same fill swept, each on a fresh
// plane: seeded boxes with whole and cut corners (long repeated rows, long
// runs that change nothing, frames with holes) and seeded polygons, for add
// and intersect on plain and inverted planes, narrow and wide.
TEST_F(AlphaFillTest, ReplayedFillsOnFreshPlanesGiveTheBytesOfSweeps)
{
    const int w = 263, h = 131;
    const RKRect all(0, 0, w, h);
    std::mt19937 random(97);
    auto coordinate = [&](int limit, bool whole) {
        const float v = float(std::uniform_int_distribution<int>(-8, limit + 8)(random));
        return whole ? v : v + float(std::uniform_int_distribution<int>(1, 7)(random)) / 8.0f;
    };
    std::vector<RKInterfacePtr<IRKPolygon>> shapes;
    for (int i = 0; i < 24; ++i) {
        const bool whole = i % 3 != 2;
        float l = coordinate(w, whole), r = coordinate(w, whole), t = coordinate(h, whole), b = coordinate(h, whole);
        if (l > r)
            std::swap(l, r);
        if (t > b)
            std::swap(t, b);
        std::vector<std::vector<std::pair<float, float>>> contours = {{{l, t}, {r, t}, {r, b}, {l, b}}};
        if (i % 2 && r - l > 80 && b - t > 20)
            contours.push_back({{l + 37, t + 5}, {r - 41, t + 5}, {r - 41, b - 6}, {l + 37, b - 6}});
        shapes.push_back(PolygonOf(contours));
    }
    for (int i = 0; i < 8; ++i) {
        std::vector<std::pair<float, float>> points;
        for (int k = 0; k < 5 + i % 4; ++k)
            points.emplace_back(coordinate(w, false), coordinate(h, false));
        shapes.push_back(PolygonOf({points}));
    }
    RKGfxDrawRequest request{RKGfxRegion(all), 255};
    RKGfxDrawRequest part{RKGfxRegion(RKRect(19, 7, 230, 117)), 255};
    struct Case {
        int32_t subMode; // -1 add, 0 intersect
        uint8_t wholeArea;
        bool inverted;
    } cases[] = {{-1, 0, false}, {-1, 0, true}, {0, 0, false}, {0, 1, false}, {0, 1, true}};
    const std::vector<uint8_t> start = Pattern(w, h);
    for (const Case& c : cases)
        for (uint32_t narrowed : {0u, uint32_t(RK_CPU_MMX)})
            for (const RKGfxDrawRequest* r : {&request, &part}) {
                uint32_t saved = RKCpuGetFeatures();
                RKCpuClearFeatures(narrowed);
                fill.Attach(new RKGfxFillAlpha());
                if (c.subMode >= 0)
                    fill->SetSubMode(c.subMode);
                fill->SetWholeArea(c.wholeArea);
                auto swept = Brush(), replayed = Brush();
                for (size_t i = 0; i < shapes.size(); ++i) {
                    const uint8_t winding = uint8_t(i % 2);
                    auto plane = MakePlane(all, 0);
                    plane->SetInverted(c.inverted);
                    Load(plane.Get(), start);
                    RKPolygonRenderer::SetRowCache(false);
                    ASSERT_TRUE(swept->FillTransformed(plane.Get(), shapes[i].Get(), winding, nullptr, r, nullptr,
                                                       nullptr));
                    const std::vector<uint8_t> want = Bytes(plane.Get());
                    RKPolygonRenderer::SetRowCache(true);
                    for (int round = 0; round < 3; ++round) {
                        Load(plane.Get(), start);
                        ASSERT_TRUE(replayed->FillTransformed(plane.Get(), shapes[i].Get(), winding, nullptr, r,
                                                              nullptr, nullptr));
                    }
                    ASSERT_EQ(Bytes(plane.Get()), want)
                        << "shape " << i << " mode " << c.subMode << " whole " << int(c.wholeArea) << " inverted "
                        << c.inverted << " narrowed " << narrowed << " part " << (r == &part);
                }
                RKCpuSetFeatures(saved);
            }
}

TEST_F(AlphaFillTest, InvertedPlaneIsPerOperation)
{
    auto polygon = RectPolygon(0, 0, 4, 4);
    RKGfxDrawRequest request{RKGfxRegion(RKRect(0, 0, 8, 8)), 255};
    auto inverted = MakePlane(RKRect(0, 0, 8, 8), 255);
    inverted->SetInverted(true);
    auto brush = Brush();
    ASSERT_TRUE(brush->FillTransformed(inverted.Get(), polygon.Get(), 1, nullptr, &request, nullptr, nullptr));
    EXPECT_EQ(PlaneAt(inverted.Get(), 1, 1), 0);
    EXPECT_EQ(PlaneAt(inverted.Get(), 5, 5), 255);
    // The next, plain, target is not treated as inverted.
    auto plain = MakePlane(RKRect(0, 0, 8, 8), 0);
    ASSERT_TRUE(brush->FillTransformed(plain.Get(), polygon.Get(), 1, nullptr, &request, nullptr, nullptr));
    EXPECT_EQ(PlaneAt(plain.Get(), 1, 1), 255);
}

TEST_F(AlphaFillTest, RefusesWhatItCannotDraw)
{
    auto polygon = RectPolygon(0, 0, 4, 4);
    RKGfxDrawRequest request{RKGfxRegion(RKRect(0, 0, 8, 8)), 255};
    // A colour surface without an alpha plane.
    auto noPlane = Make(RKRect(0, 0, 8, 8), 32);
    EXPECT_FALSE(Brush()->FillTransformed(noPlane.Get(), polygon.Get(), 1, nullptr, &request, nullptr, nullptr));
    // The threshold needs the mask of FillAt.
    int32_t one = 1;
    fill->SetSubMode(one);
    auto plane = MakePlane(RKRect(0, 0, 8, 8), 77);
    EXPECT_FALSE(Brush()->FillTransformed(plane.Get(), polygon.Get(), 1, nullptr, &request, nullptr, nullptr));
    EXPECT_FALSE(Brush()->FillAt(plane.Get(), nullptr, nullptr, &request));
    EXPECT_EQ(PlaneAt(plane.Get(), 1, 1), 77);
    // A brush pointed at a fill of another kind.
    auto brush = Brush();
    RKInterfacePtr<IRKGfxFill> colour;
    colour.Attach(static_cast<IRKGfxFill*>(new RKGfxFillColour()));
    brush->SetFill(colour);
    EXPECT_FALSE(brush->FillTransformed(plane.Get(), polygon.Get(), 1, nullptr, &request, nullptr, nullptr));
    EXPECT_EQ(PlaneAt(plane.Get(), 1, 1), 77);
}

TEST_F(AlphaFillTest, ThresholdThroughAMaskStaysInsideAnOffsetArea)
{
    // Plane and mask over rows 10-19; the request covers rows 12-15.
    const RKRect rect(0, 10, 6, 20);
    auto plane = MakePlane(rect, 200);
    auto mask = MakePlane(rect, 0);
    for (int y = 10; y < 20; ++y)
        for (int x = 0; x < 6; ++x)
            PlaneAt(mask.Get(), x, y) = uint8_t(y < 14 ? 250 : 10);
    int32_t one = 1;
    fill->SetSubMode(one);
    fill->SetThresholds(64, 192);
    RKPoint origin(0, 0);
    RKGfxDrawRequest request{RKGfxRegion(RKRect(0, 12, 6, 16)), 255};
    ASSERT_TRUE(Brush()->FillAt(plane.Get(), mask.Get(), &origin, &request));
    for (int y = 10; y < 20; ++y) {
        uint8_t want = (y < 12 || y >= 16) ? 200 : y < 14 ? 0 : uint8_t((200 * 255) >> 8);
        EXPECT_EQ(PlaneAt(plane.Get(), 2, y), want) << y;
    }
    // Flipped: rows 12-15 mirror inside the area (12 <-> 15, 13 <-> 14).
    auto flipped = MakePlane(rect, 200);
    fill->SetFlip(1);
    ASSERT_TRUE(Brush()->FillAt(flipped.Get(), mask.Get(), &origin, &request));
    for (int y = 10; y < 20; ++y) {
        uint8_t want = (y < 12 || y >= 16) ? 200 : y < 14 ? uint8_t((200 * 255) >> 8) : 0;
        EXPECT_EQ(PlaneAt(flipped.Get(), 2, y), want) << y;
    }
}

TEST_F(AlphaFillTest, StoredFormAndCopies)
{
    fill->SetThresholds(-3, 1000);
    fill->SetFlip(1);
    fill->SetWholeArea(1);
    fill->SetOpacity(128);
    uint8_t bytes[31];
    RKByteCursor out(bytes, sizeof bytes);
    ASSERT_EQ(fill->GetSize(), 31);
    ASSERT_TRUE(fill->Write(out));
    const uint8_t head[] = {31, 0, 0, 0, 3, 1, 128, 0, 0, 0, 0, 0, 0, 0xE8, 3, 0, 0, 0xFD, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(std::memcmp(bytes, head, sizeof head), 0);
    EXPECT_EQ(bytes[29], 1);
    EXPECT_EQ(bytes[30], 1);
    // The sub-mode survives in mode 0.
    bytes[25] = 1;
    RKInterfacePtr<RKGfxFillAlpha> back;
    back.Attach(new RKGfxFillAlpha());
    RKByteCursor in(static_cast<const uint8_t*>(bytes + 5), 26);
    ASSERT_TRUE(back->Read(in));
    EXPECT_EQ(back->GetMode(), 0);
    EXPECT_EQ(back->GetSubMode(), 1);
    EXPECT_EQ(back->GetLowThreshold(), -3);
    EXPECT_FALSE(back->IsEqual(fill.Get()));
    back->CopyFrom(fill.Get());
    EXPECT_TRUE(back->IsEqual(fill.Get()));

    RKInterfacePtr<IRKGfxFill> mixed;
    RKInterfacePtr<IRKGfxFill> colour;
    colour.Attach(static_cast<IRKGfxFill*>(new RKGfxFillColour()));
    fill->Interpolate(mixed, colour.Get(), 0.5);
    ASSERT_TRUE(mixed);
    EXPECT_TRUE(fill->IsEqual(mixed.Get()));
    EXPECT_NE(mixed.Get(), static_cast<IRKGfxFill*>(fill.Get()));

    // A short record leaves the defaults.
    RKByteCursor shortIn(static_cast<const uint8_t*>(bytes + 5), 25);
    EXPECT_FALSE(back->Read(shortIn));
    EXPECT_EQ(back->GetHighThreshold(), 255);
    EXPECT_EQ(back->GetOpacity(), 255);
}

TEST_F(AlphaFillTest, LibraryMakesBothClasses)
{
    RKInterfacePtr<IRKGfxFillAlpha> made;
    EXPECT_TRUE(app.CreateInstance(CLSID_RKGfxFillAlpha, IID_IRKGfxFillAlpha, made));
    EXPECT_TRUE(made);
    RKInterfacePtr<IRKGfxBrushAlpha> brush;
    EXPECT_TRUE(app.CreateInstance(CLSID_RKGfxBrushAlpha, IID_IRKGfxBrushAlpha, brush));
    EXPECT_TRUE(brush);
}
