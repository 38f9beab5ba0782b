#include <gtest/gtest.h>
#include <pixman.h>

#include <cmath>
#include <cstring>
#include <map>

#include "draw/RKDrawLibrary.h"
#include "draw/tests/RenderTestSupport.h"
#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKGfxLib2/RKGfxGraduatedFill.h"
#include "rklib2/RKGfxLib2/RKGfxMapPointData.h"
#include "rklib2/RKGfxLib2/RKGfxSpanSelectors.h"
#include "rklib2/RKGfxLib2/RKGfxTextureMapper2.h"
#include "rklib2/RKGfxLib2/spans/RKGradientSpans.h"
#include "rklib2/RKGfxLib2/spans/RKTextureSpans.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "rklib2/RKUtil2/RKCpuFeatures.h"
#include "rklib2/RKUtil2/RKMatrix4x4.h"

namespace {

// What a nearest-texel routine would read at each covered pixel.
struct MapWalkProbe {
    std::map<std::pair<int, int>, std::pair<int, int>> texel;
    std::vector<std::tuple<int, float, float, float, float, int>> calls; // y, u, v, du, dv, spans
    int originX = 0;

    static void Routine(RKGfxSpanContext* c, RKGfxSpanLine* line, float u, float v, const float* du,
                        const float* dv)
    {
        auto* self = static_cast<MapWalkProbe*>(c->params);
        self->calls.emplace_back(line->y, u, v, *du, *dv, line->count);
        for (int32_t i = 0; i < line->count; ++i) {
            const RKGfxSpan& s = line->spans[i];
            if (s.kind != 1 && s.kind != 2)
                continue;
            float pu = u + float(s.x0 - c->originX) * *du;
            float pv = v + float(s.x0 - c->originX) * *dv;
            for (int32_t x = s.x0; x < s.x1; ++x, pu += *du, pv += *dv) {
                if (s.kind == 2 && *line->CoverageAt(x) == 0)
                    continue;
                float cu = std::clamp(pu, float(c->clamp.left), float(c->clamp.right));
                float cv = std::clamp(pv, float(c->clamp.top), float(c->clamp.bottom));
                self->texel[{x, line->y}] = {int(cu), int(cv)};
            }
        }
    }
};

// pixman's 128x128 picture of a 32x32 source whose pixels name their own
// coordinates (u in blue, v in green), drawn through the transform from
// destination to source with nearest filtering and padded edges.
std::vector<uint32_t> MapWalkPixmanNearestPad(pixman_transform_t transform)
{
    std::vector<uint32_t> src(32 * 32), dst(128 * 128);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            src[size_t(y * 32 + x)] = uint32_t(x) | uint32_t(y) << 8;
    pixman_image_t* s = pixman_image_create_bits(PIXMAN_x8r8g8b8, 32, 32, src.data(), 32 * 4);
    pixman_image_t* d = pixman_image_create_bits(PIXMAN_x8r8g8b8, 128, 128, dst.data(), 128 * 4);
    pixman_image_set_transform(s, &transform);
    pixman_image_set_filter(s, PIXMAN_FILTER_NEAREST, nullptr, 0);
    pixman_image_set_repeat(s, PIXMAN_REPEAT_PAD);
    pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, 128, 128);
    pixman_image_unref(s);
    pixman_image_unref(d);
    return dst;
}

class MapWalkTest : public ::testing::Test {
protected:
    MapWalkTest()
    {
        IRKLibraryEntryPoint* draw = RKGetDrawLibraryEntryPoint();
        app.RegisterLibrary(draw);
        draw->Release();
        mapper.Attach(new RKGfxTextureMapper2());
        std::memset(&context, 0, sizeof context);
        context.points = &points;
        context.params = &probe;
    }
    ~MapWalkTest() override
    {
        // Marks put in the real slots give way to the registered routines.
        RKGfxSpanSelectors::RegisterTextureRoutine(0, RK_TEXTURE_BILINEAR, 1, 1, nullptr);
        RKTextureSpans::Register();
        RKGradientSpans::Register();
    }
    void RunOver(IRKPolygon* polygon, const RKRect& clip, const RKRect& sourceClamp)
    {
        RKGfxDrawRequest request(RKGfxRegion(clip), 255);
        context.request = &request;
        context.areaKind = 1;
        context.polygon = polygon;
        context.option = 1;
        context.clamp = sourceClamp;
        mapper->Run(&context, MapWalkProbe::Routine, false);
        context.request = nullptr;
    }

    RKTestApp app;
    RKInterfacePtr<IRKGfxTextureMapper2> mapper;
    RKGfxSpanContext context;
    RKGfxMapPointData points;
    MapWalkProbe probe;
};

} // namespace

TEST_F(MapWalkTest, OneToOneWithAnOffsetReadsTheShiftedSource)
{
    points.SetRects(RKRect(0, 0, 64, 64), RKRect(10, 20, 74, 84));
    points.ResetDepths();
    EXPECT_EQ(points.GetMappingClass(), RK_MAP_ONE_TO_ONE);
    auto area = RectPolygon(10, 20, 74, 84);
    RunOver(area.Get(), RKRect(0, 0, 200, 200), RKRect(0, 0, 64, 64));
    EXPECT_EQ(context.mappingClass, RK_MAP_ONE_TO_ONE);
    EXPECT_EQ(context.clamp.right, 63);
    EXPECT_EQ(context.clamp.bottom, 63);
    ASSERT_FALSE(probe.calls.empty());
    for (auto& call : probe.calls) {
        EXPECT_EQ(std::get<3>(call), 1.0f);
        EXPECT_EQ(std::get<4>(call), 0.0f);
    }
    ASSERT_EQ(probe.texel.size(), 64u * 64u);
    for (auto& [xy, uv] : probe.texel) {
        EXPECT_EQ(uv.first, xy.first - 10);
        EXPECT_EQ(uv.second, xy.second - 20);
    }
}

TEST_F(MapWalkTest, ClampedCoordinatesReadTheEdgeTexels)
{
    // The area reaches beyond the mapped source on every side.
    points.SetRects(RKRect(0, 0, 64, 64), RKRect(0, 0, 64, 64));
    points.ResetDepths();
    auto area = RectPolygon(0, 0, 64, 64);
    context.clamp = RKRect(0, 0, 64, 64);
    RunOver(area.Get(), RKRect(0, 0, 64, 64), RKRect(8, 8, 40, 40));
    auto corner = std::make_pair(0, 0);
    auto far = std::make_pair(63, 63);
    EXPECT_EQ(probe.texel[corner], std::make_pair(8, 8));
    EXPECT_EQ(probe.texel[far], std::make_pair(39, 39));
}

TEST_F(MapWalkTest, AffineTexelsAgreeWithPixmanNearestPad)
{
    // Source 32x32 onto a rotated and scaled quad.
    const double angle = 0.3, scale = 1.7, tx = 40.3, ty = 12.6;
    const double ca = std::cos(angle) * scale, sa = std::sin(angle) * scale;
    RKMatrix4x4 m;
    m[0] = float(ca), m[1] = float(-sa), m[3] = float(tx);
    m[4] = float(sa), m[5] = float(ca), m[7] = float(ty);
    m.SetFlags(RK_MATRIX_LINEAR_XY | RK_MATRIX_SCALE_XY | RK_MATRIX_TRANSLATE_XY);
    RKGfxTransformChain chain(m);
    points.SetRects(RKRect(0, 0, 32, 32), RKRect(0, 0, 32, 32));
    points.TransformVertices(chain);
    EXPECT_EQ(points.GetMappingClass(), RK_MAP_AFFINE);
    RKInterfacePtr<IRKPolygon> area = PolygonOf({{{points.vertices[0].x, points.vertices[0].y},
                                                  {points.vertices[1].x, points.vertices[1].y},
                                                  {points.vertices[2].x, points.vertices[2].y},
                                                  {points.vertices[3].x, points.vertices[3].y}}});
    RunOver(area.Get(), RKRect(0, 0, 128, 128), RKRect(0, 0, 32, 32));
    ASSERT_GT(probe.texel.size(), 1500u);

    // pixman with the inverse transform.
    double det = ca * ca + sa * sa;
    double i00 = ca / det, i01 = sa / det, i10 = -sa / det, i11 = ca / det;
    pixman_transform_t t;
    pixman_transform_init_identity(&t);
    t.matrix[0][0] = pixman_double_to_fixed(i00);
    t.matrix[0][1] = pixman_double_to_fixed(i01);
    t.matrix[0][2] = pixman_double_to_fixed(-(i00 * tx + i01 * ty));
    t.matrix[1][0] = pixman_double_to_fixed(i10);
    t.matrix[1][1] = pixman_double_to_fixed(i11);
    t.matrix[1][2] = pixman_double_to_fixed(-(i10 * tx + i11 * ty));
    std::vector<uint32_t> dst = MapWalkPixmanNearestPad(t);
    size_t same = 0, near = 0;
    for (auto& [xy, uv] : probe.texel) {
        uint32_t p = dst[size_t(xy.second * 128 + xy.first)];
        int pu = int(p & 0xFF), pv = int((p >> 8) & 0xFF);
        same += pu == uv.first && pv == uv.second;
        near += std::abs(pu - uv.first) <= 1 && std::abs(pv - uv.second) <= 1;
    }
    // Both sample at the pixel centre across; the walk takes each line's
    // values at its top, so about half a row in v may differ.
    EXPECT_EQ(near, probe.texel.size());
    EXPECT_GT(same, probe.texel.size() * 6 / 10);
}

TEST_F(MapWalkTest, ProjectiveTexelsAgreeWithPixmanNearestPad)
{
    // A homography from the destination to a 32x32 source; the points carry
    // its depths, so the walk's 1/z, u/z and v/z are the same linear maps.
    const double h[3][3] = {{0.30, 0.05, -6.0}, {-0.04, 0.33, -4.0}, {0.0016, 0.0011, 1.0}};
    auto w = [&](double x, double y) { return h[2][0] * x + h[2][1] * y + h[2][2]; };
    auto map = [&](int r, double x, double y) { return (h[r][0] * x + h[r][1] * y + h[r][2]) / w(x, y); };
    const double corners[4][2] = {{20, 14}, {118, 10}, {126, 112}, {12, 120}};
    RKFloatPoint src[4];
    RKGfxMapVertex v[4];
    for (int i = 0; i < 4; ++i) {
        double x = corners[i][0], y = corners[i][1];
        src[i] = RKFloatPoint(float(map(0, x, y)), float(map(1, x, y)));
        v[i] = RKGfxMapVertex{float(x), float(y), float(1.0 / w(x, y))};
    }
    points.SetPoints(4, src, v);
    ASSERT_EQ(points.GetMappingClass(), RK_MAP_PERSPECTIVE);
    auto area = PolygonOf({{{20, 14}, {118, 10}, {126, 112}, {12, 120}}});
    RunOver(area.Get(), RKRect(0, 0, 128, 128), RKRect(0, 0, 32, 32));
    ASSERT_GT(probe.texel.size(), 5000u);

    pixman_transform_t t;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            t.matrix[r][c] = pixman_double_to_fixed(h[r][c]);
    std::vector<uint32_t> dst = MapWalkPixmanNearestPad(t);
    // Only where the exact sample lies on the source: pixman's projective
    // path does not pad coordinates just below 0 (it reads row 31 there).
    size_t same = 0, near = 0, compared = 0;
    for (auto& [xy, uv] : probe.texel) {
        double eu = map(0, xy.first + 0.5, xy.second + 0.5), ev = map(1, xy.first + 0.5, xy.second + 0.5);
        if (!(eu >= 0 && eu < 32 && ev >= 0 && ev < 32))
            continue;
        ++compared;
        uint32_t p = dst[size_t(xy.second * 128 + xy.first)];
        int pu = int(p & 0xFF), pv = int((p >> 8) & 0xFF);
        same += pu == uv.first && pv == uv.second;
        near += std::abs(pu - uv.first) <= 1 && std::abs(pv - uv.second) <= 1;
    }
    ASSERT_GT(compared, 5000u);
    // pixman samples pixel centres; the walk starts each 16-pixel chunk at
    // its column and each line at its top, and interpolates between chunk
    // ends: within a texel everywhere, most texels the same.
    EXPECT_EQ(near, compared);
    EXPECT_GT(same, compared / 2);
}

TEST_F(MapWalkTest, PerspectiveLinesCallOncePerChunkAndKeepGappedSpans)
{
    const RKFloatPoint src[4] = {{0, 0}, {64, 0}, {64, 64}, {0, 64}};
    const RKGfxMapVertex v[4] = {{0, 0, 1.0f}, {64, 0, 0.5f}, {64, 64, 0.5f}, {0, 64, 1.0f}};
    points.SetPoints(4, src, v);
    EXPECT_EQ(points.GetMappingClass(), RK_MAP_PERSPECTIVE);
    // Two pieces on every line: 0..5 and 20..30.
    auto area = PolygonOf({{{0, 0}, {5, 0}, {5, 64}, {0, 64}}, {{20, 0}, {30, 0}, {30, 64}, {20, 64}}});
    RunOver(area.Get(), RKRect(0, 0, 64, 64), RKRect(0, 0, 64, 64));
    std::map<int, int> perLine;
    for (auto& call : probe.calls)
        ++perLine[std::get<0>(call)];
    ASSERT_FALSE(perLine.empty());
    for (auto& [y, n] : perLine)
        EXPECT_EQ(n, 2) << y; // (30 - 0) / 16 + 1 chunks
    EXPECT_TRUE(probe.texel.count(std::make_pair(2, 10)));
    EXPECT_TRUE(probe.texel.count(std::make_pair(25, 10)));
    EXPECT_FALSE(probe.texel.count(std::make_pair(10, 10)));
}

TEST_F(MapWalkTest, ZeroWidthAffineLinesDivideByAThousandth)
{
    // A sliver: left and right edges meet at the top vertex.
    const RKFloatPoint src[3] = {{0, 0}, {10, 0}, {0, 10}};
    const RKGfxMapVertex v[3] = {{5, 0, 1}, {15, 20, 1}, {0, 20, 1}};
    points.SetPoints(3, src, v);
    auto area = PolygonOf({{{5, 0}, {15, 20}, {0, 20}}});
    RunOver(area.Get(), RKRect(0, 0, 64, 64), RKRect(0, 0, 64, 64));
    for (auto& call : probe.calls) {
        EXPECT_TRUE(std::isfinite(std::get<3>(call)));
        EXPECT_TRUE(std::isfinite(std::get<1>(call)));
    }
}

TEST_F(MapWalkTest, NothingWithoutRoutineAreaOrTriangles)
{
    points.SetRects(RKRect(0, 0, 8, 8), RKRect(0, 0, 8, 8));
    points.ResetDepths();
    auto area = RectPolygon(0, 0, 8, 8);
    context.areaKind = 3;
    mapper->Run(&context, MapWalkProbe::Routine, false);
    EXPECT_TRUE(probe.calls.empty());
    RKGfxDrawRequest request(RKGfxRegion(RKRect(0, 0, 8, 8)), 255);
    context.request = &request;
    context.areaKind = 1;
    context.polygon = area.Get();
    mapper->Run(&context, nullptr, false);
    const RKFloatPoint one[2] = {{0, 0}, {1, 1}};
    const RKGfxMapVertex v[2] = {{0, 0, 1}, {1, 1, 1}};
    points.SetPoints(2, one, v);
    mapper->Run(&context, MapWalkProbe::Routine, false);
    EXPECT_TRUE(probe.calls.empty());
    context.request = nullptr;
}

TEST_F(MapWalkTest, SelectorsPickSlotsByIdentity)
{
    RKGfxSpanRoutine marks[4];
    // Distinct routines for the slots under test.
    static auto r0 = [](RKGfxSpanContext*, RKGfxSpanLine*, float, float, const float*, const float*) {};
    static auto r1 = [](RKGfxSpanContext*, RKGfxSpanLine*, float, float, const float*, const float*) {};
    static auto r2 = [](RKGfxSpanContext*, RKGfxSpanLine*, float, float, const float*, const float*) {};
    static auto r3 = [](RKGfxSpanContext*, RKGfxSpanLine*, float, float, const float*, const float*) {};
    marks[0] = r0, marks[1] = r1, marks[2] = r2, marks[3] = r3;
    int32_t row = RKGfxSpanSelectors::TextureRow(false);
    int32_t largeRow = RKGfxSpanSelectors::TextureRow(true);
    ASSERT_TRUE(RKGfxSpanSelectors::RegisterTextureRoutine(row, RK_TEXTURE_NEAREST_TRANSLUCENT, 0, 3, marks[0]));
    ASSERT_TRUE(RKGfxSpanSelectors::RegisterTextureRoutine(largeRow, RK_TEXTURE_COPY, 3, 2, marks[1]));
    ASSERT_TRUE(RKGfxSpanSelectors::RegisterTextureRoutine(0, RK_TEXTURE_BILINEAR, 1, 1, marks[2]));
    EXPECT_FALSE(RKGfxSpanSelectors::RegisterTextureRoutine(4, 0, 0, 0, marks[0]));
    // Translucent bilinear takes the translucent nearest-texel family.
    EXPECT_EQ(mapper->SelectTextureRoutine(32, 0, 0, 0, 1, 0, 1, 0), marks[0]);
    EXPECT_EQ(mapper->SelectTextureRoutine(24, 1, 1, 0, 0, 1, 0, 1), marks[1]);
    EXPECT_EQ(mapper->SelectTextureRoutine(24, 1, 1, 1, 0, 1, 0, 1), marks[1]);
    EXPECT_EQ(mapper->SelectTextureRoutine(16, 1, 0, 0, 0, 0, 1, 0), marks[2]);
    EXPECT_EQ(mapper->SelectTextureRoutine(8, 0, 0, 0, 1, 0, 1, 0), nullptr);
    EXPECT_EQ(mapper->SelectTextureRoutine(32, 0, 0, 0, 0, 0, 2, 0), nullptr);
    if (RKCpuHasSSE()) {
        EXPECT_EQ(row, RK_SPAN_ROW_SSE);
        EXPECT_EQ(largeRow, RKCpuHasMMX() ? RK_SPAN_ROW_MMX : RK_SPAN_ROW_PLAIN);
    }
    if (!RKCpuHasSSE() && !RKCpuHasFXSR() && RKCpuHasMMX())
        EXPECT_EQ(row, RK_SPAN_ROW_MMX);

    RKInterfacePtr<IRKGfxGraduatedFill> gradients;
    gradients.Attach(new RKGfxGraduatedFill());
    ASSERT_TRUE(RKGfxSpanSelectors::RegisterGradientRoutine(1, 8, 1, 2, marks[3]));
    EXPECT_EQ(gradients->SelectGradientRoutine(24, 8, 1, 1), marks[3]);
    EXPECT_EQ(gradients->SelectGradientRoutine(8, 8, 1, 1), nullptr);
    EXPECT_EQ(gradients->SelectGradientRoutine(24, 9, 1, 1), nullptr);

    ASSERT_TRUE(RKGfxSpanSelectors::RegisterBumpRoutine(0, marks[0]));
    ASSERT_TRUE(RKGfxSpanSelectors::RegisterBumpRoutine(1, marks[1]));
    RKGfxPixelFormat f;
    f.SetDepth(16, false);
    RKGfxPixelBuffer b(f, RKRect(0, 0, 1, 1), 2, nullptr);
    RKGfxSpanContext c{};
    c.destBits = &b;
    int32_t bump = 2, none = 3;
    EXPECT_EQ(mapper->SelectEffectRoutine(&c, &bump), marks[0]);
    f.SetDepth(16, true);
    b.format = f;
    EXPECT_EQ(mapper->SelectEffectRoutine(&c, &bump), marks[1]);
    EXPECT_EQ(mapper->SelectEffectRoutine(&c, &none), nullptr);
    // The registered bilinear slots hold the plain members on every row.
    EXPECT_EQ(mapper->SelectTextureRoutine(15, 0, 1, 0, 0, 0, 1, 0), RKSpanBilinear_A2_15);
    EXPECT_EQ(mapper->SelectTextureRoutine(15, 0, 1, 0, 0, 0, 1, 1), RKSpanBilinear_A2_15);
}
