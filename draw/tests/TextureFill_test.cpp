#include <gtest/gtest.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "draw/RKDrawLibrary.h"
#include "draw/tests/RenderTestSupport.h"
#include "rklib2/RKGfxLib2/RKGfxBrushTexture.h"
#include "rklib2/RKGfxLib2/RKGfxFillColour.h"
#include "rklib2/RKGfxLib2/RKGfxFillTexture.h"
#include "rklib2/RKGfxLib2/RKGfxSpanSelectors.h"
#include "rklib2/RKGfxLib2/spans/RKTextureSpans.h"
#include "rklib2/RKGfxLib2/tests/SurfaceFixture.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "rklib2/RKVector/RKVectorLibrary.h"

namespace {

// A nearest-texel routine written from the span contract: pixel x of a span
// takes (u, v) advanced by (x - originX) steps, clamped to the clamp
// rectangle and truncated; partly covered pixels are taken from half
// coverage on. It copies 32-bit pixels and counts its calls by family.
struct Reference {
    static inline int calls[5] = {};
    template <int Family>
    static void Routine(RKGfxSpanContext* c, RKGfxSpanLine* line, float u, float v, const float* du,
                        const float* dv)
    {
        ++calls[Family];
        RKGfxPixelBuffer* d = c->destBits;
        if (line->y < d->rect.top || line->y >= d->rect.bottom)
            return;
        for (int32_t i = 0; i < line->count; ++i) {
            const RKGfxSpan& s = line->spans[i];
            if (s.kind != 1 && s.kind != 2)
                continue;
            for (int32_t x = std::max(s.x0, d->rect.left); x < std::min(s.x1, d->rect.right); ++x) {
                if (s.kind == 2 && *line->CoverageAt(x) < 128)
                    continue;
                float pu = u + float(x - c->originX) * *du;
                float pv = v + float(x - c->originX) * *dv;
                int tu = int(std::clamp(pu, float(c->clamp.left), float(c->clamp.right)));
                int tv = int(std::clamp(pv, float(c->clamp.top), float(c->clamp.bottom)));
                std::memcpy(d->GetPixelAddress(x, line->y), c->sourceBits->GetPixelAddress(tu, tv), 4);
            }
        }
    }
};

class TextureFillTest : public SurfaceTest {
protected:
    TextureFillTest()
    {
        for (IRKLibraryEntryPoint* e : {RKGetDrawLibraryEntryPoint(), RKGetVectorLibraryEntryPoint()}) {
            app.RegisterLibrary(e);
            e->Release();
        }
        Slots(true);
        std::fill(std::begin(Reference::calls), std::end(Reference::calls), 0);
    }
    ~TextureFillTest() override
    {
        // The real routines go back into the slots for the tests that follow.
        Slots(false);
        RKTextureSpans::Register();
    }
    // The 32-bit, no-alpha slots of every processor row.
    static void Slots(bool fill)
    {
        for (int row = 0; row < 4; ++row) {
            RKGfxSpanSelectors::RegisterTextureRoutine(row, RK_TEXTURE_NEAREST, 0, 3,
                                                       fill ? Reference::Routine<RK_TEXTURE_NEAREST> : nullptr);
            RKGfxSpanSelectors::RegisterTextureRoutine(
                row, RK_TEXTURE_NEAREST_TRANSLUCENT, 0, 3,
                fill ? Reference::Routine<RK_TEXTURE_NEAREST_TRANSLUCENT> : nullptr);
            RKGfxSpanSelectors::RegisterTextureRoutine(row, RK_TEXTURE_COPY, 0, 3,
                                                       fill ? Reference::Routine<RK_TEXTURE_COPY> : nullptr);
            RKGfxSpanSelectors::RegisterTextureRoutine(
                row, RK_TEXTURE_COPY_TRANSLUCENT, 0, 3,
                fill ? Reference::Routine<RK_TEXTURE_COPY_TRANSLUCENT> : nullptr);
        }
        RKGfxSpanSelectors::RegisterTextureRoutine(0, RK_TEXTURE_BILINEAR, 0, 3,
                                                   fill ? Reference::Routine<RK_TEXTURE_BILINEAR> : nullptr);
    }
    // A source whose pixels name their own coordinates.
    RKInterfacePtr<RKDIBSurface> Source(int w, int h)
    {
        auto s = Make(RKRect(0, 0, w, h), 32);
        RKGfxPixelBuffer* b = s->LockDib(s->GetRect(), 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint32_t p = uint32_t(x) | uint32_t(y) << 8 | 0x800000u;
                std::memcpy(b->GetPixelAddress(x, y), &p, 4);
            }
        s->UnlockDib();
        return s;
    }
    static uint32_t At(RKDIBSurface* s, int x, int y)
    {
        RKGfxPixelBuffer* b = s->LockDib(s->GetRect(), 1);
        uint32_t v;
        std::memcpy(&v, b->GetPixelAddress(x, y), 4);
        s->UnlockDib();
        return v & 0xFFFFFF;
    }
    // pixman's picture of the same source through the affine map m
    // (destination = m x source), nearest filter, padded edges.
    static std::vector<uint32_t> Pixman(int sw, int sh, int dw, int dh, const double m[6])
    {
        std::vector<uint32_t> src(size_t(sw * sh)), dst(size_t(dw * dh));
        for (int y = 0; y < sh; ++y)
            for (int x = 0; x < sw; ++x)
                src[size_t(y * sw + x)] = uint32_t(x) | uint32_t(y) << 8 | 0x800000u;
        pixman_image_t* s = pixman_image_create_bits(PIXMAN_x8r8g8b8, sw, sh, src.data(), sw * 4);
        pixman_image_t* d = pixman_image_create_bits(PIXMAN_x8r8g8b8, dw, dh, dst.data(), dw * 4);
        double det = m[0] * m[4] - m[1] * m[3];
        double i00 = m[4] / det, i01 = -m[1] / det, i10 = -m[3] / det, i11 = m[0] / det;
        pixman_transform_t t;
        pixman_transform_init_identity(&t);
        t.matrix[0][0] = pixman_double_to_fixed(i00);
        t.matrix[0][1] = pixman_double_to_fixed(i01);
        t.matrix[0][2] = pixman_double_to_fixed(-(i00 * m[2] + i01 * m[5]));
        t.matrix[1][0] = pixman_double_to_fixed(i10);
        t.matrix[1][1] = pixman_double_to_fixed(i11);
        t.matrix[1][2] = pixman_double_to_fixed(-(i10 * m[2] + i11 * m[5]));
        pixman_image_set_transform(s, &t);
        pixman_image_set_filter(s, PIXMAN_FILTER_NEAREST, nullptr, 0);
        pixman_image_set_repeat(s, PIXMAN_REPEAT_PAD);
        pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, dw, dh);
        pixman_image_unref(s);
        pixman_image_unref(d);
        return dst;
    }
    static RKGfxTransformChain Affine(const double m[6])
    {
        RKMatrix4x4 x;
        x[0] = float(m[0]), x[1] = float(m[1]), x[3] = float(m[2]);
        x[4] = float(m[3]), x[5] = float(m[4]), x[7] = float(m[5]);
        x.SetFlags(RK_MATRIX_LINEAR_XY | RK_MATRIX_SCALE_XY | RK_MATRIX_TRANSLATE_XY);
        return RKGfxTransformChain(x);
    }
    // Every texel drawn lies within one texel of pixman's, most of them on it.
    static void ExpectNearPixman(RKDIBSurface* target, const std::vector<uint32_t>& want, int dw, int dh)
    {
        size_t drawn = 0, same = 0;
        for (int y = 0; y < dh; ++y)
            for (int x = 0; x < dw; ++x) {
                uint32_t got = At(target, x, y);
                if (!(got & 0x800000u))
                    continue;
                ++drawn;
                uint32_t p = want[size_t(y * dw + x)] & 0xFFFFFF;
                int du = int(got & 0xFF) - int(p & 0xFF), dv = int(got >> 8 & 0xFF) - int(p >> 8 & 0xFF);
                ASSERT_LE(std::abs(du), 1) << x << "," << y;
                ASSERT_LE(std::abs(dv), 1) << x << "," << y;
                same += du == 0 && dv == 0;
            }
        EXPECT_GT(drawn, 400u);
        EXPECT_GT(same, drawn * 6 / 10);
    }
};

} // namespace

TEST_F(TextureFillTest, RotatedTextureFillAgreesWithPixmanNearest)
{
    const double angle = 0.4, scale = 1.6;
    const double m[6] = {std::cos(angle) * scale, -std::sin(angle) * scale, 30.2,
                         std::sin(angle) * scale, std::cos(angle) * scale,  4.7};
    auto source = Source(24, 20);
    auto target = Make(RKRect(0, 0, 64, 64), 32);
    RKInterfacePtr<RKGfxFillTexture> fill;
    fill.Attach(new RKGfxFillTexture());
    RKInterfacePtr<IRKGfxSurface> texture(static_cast<IRKGfxSurface*>(source.Get()));
    fill->SetTexture(texture);
    RKInterfacePtr<IRKGfxBrush> brush;
    fill->CreateBrush(brush);
    auto* textured = dynamic_cast<IRKGfxBrushTexture*>(brush.Get());
    ASSERT_TRUE(textured);
    dynamic_cast<IRKGfxBrushMapBase*>(brush.Get())->SetSourceRect(RKRect(0, 0, 24, 20));
    dynamic_cast<IRKGfxBrushMapBase*>(brush.Get())->SetPolygonPreTransformed(0);
    textured->SetMappingMode(RK_TEXTURE_MAP_NEAREST);
    auto polygon = RectPolygon(0, 0, 24, 20);
    auto chain = Affine(m);
    RKGfxDrawRequest request{RKGfxRegion(RKRect(0, 0, 64, 64)), 255};
    ASSERT_TRUE(brush->FillTransformed(target.Get(), polygon.Get(), 0, &chain, &request, nullptr, nullptr));
    EXPECT_GT(Reference::calls[RK_TEXTURE_NEAREST], 0);
    EXPECT_EQ(dynamic_cast<RKGfxBrushTexture*>(brush.Get())->GetLastTransparency(), 0);
    ExpectNearPixman(target.Get(), Pixman(24, 20, 64, 64, m), 64, 64);
}

TEST_F(TextureFillTest, ScaledAndRotatedSurfacesDrawThroughTheTextureFill)
{
    session->userValue = RK_TEXTURE_MAP_NEAREST; // the surfaces' texture mode
    auto source = Source(20, 16);
    {
        // Scaled by 2.5 x 3 to (5, 3).
        auto target = Make(RKRect(0, 0, 64, 64), 32);
        source->DrawStretched(target.Get(), RKRect(0, 0, 20, 16), RKRect(5, 3, 55, 51),
                              RKGfxRegion(RKRect(0, 0, 64, 64)), 255, 0);
        const double m[6] = {2.5, 0, 5, 0, 3, 3};
        ExpectNearPixman(target.Get(), Pixman(20, 16, 64, 64, m), 64, 64);
    }
    {
        // Rotated (and enlarged: at 1:1 half the pixels sit on a texel edge).
        const double angle = -0.5, k = 2.0;
        const double m[6] = {k * std::cos(angle), -k * std::sin(angle), 12, k * std::sin(angle), k * std::cos(angle),
                             25};
        auto target = Make(RKRect(0, 0, 64, 64), 32);
        source->DrawTransformed(target.Get(), RKRect(0, 0, 20, 16), Affine(m), RKGfxRegion(RKRect(0, 0, 64, 64)),
                                255, 0);
        ExpectNearPixman(target.Get(), Pixman(20, 16, 64, 64, m), 64, 64);
    }
    // The surface's fill keeps no reference on it: the source is released
    // with the test's last reference (checked by the leak checker).
}

TEST_F(TextureFillTest, SelectionByTransparencyAndMapping)
{
    auto source = Source(8, 8);
    auto target = Make(RKRect(0, 0, 32, 32), 32);
    RKInterfacePtr<RKGfxFillTexture> fill;
    fill.Attach(new RKGfxFillTexture());
    RKInterfacePtr<IRKGfxSurface> texture(static_cast<IRKGfxSurface*>(source.Get()));
    fill->SetTexture(texture);
    RKInterfacePtr<IRKGfxBrush> brush;
    fill->CreateBrush(brush);
    auto* textured = dynamic_cast<RKGfxBrushTexture*>(brush.Get());
    ASSERT_TRUE(textured);
    textured->SetSourceRect(RKRect(0, 0, 8, 8));
    auto polygon = RectPolygon(0, 0, 8, 8);
    RKMatrix4x4 t;
    t[3] = 3;
    t[7] = 4;
    t.SetFlags(RK_MATRIX_TRANSLATE_XY);
    RKGfxTransformChain move(t);

    // A translation in mapping mode 1 still copies one to one.
    textured->SetMappingMode(RK_TEXTURE_MAP_BILINEAR);
    RKGfxDrawRequest half{RKGfxRegion(RKRect(0, 0, 32, 32)), 128};
    ASSERT_TRUE(brush->FillTransformed(target.Get(), polygon.Get(), 0, &move, &half, nullptr, nullptr));
    EXPECT_EQ(textured->GetLastTransparency(), 128); // 255 - (255 x 128 >> 8)
    EXPECT_EQ(Reference::calls[RK_TEXTURE_BILINEAR], 0);
    EXPECT_GT(Reference::calls[RK_TEXTURE_COPY] + Reference::calls[RK_TEXTURE_COPY_TRANSLUCENT], 0);
    EXPECT_EQ(At(target.Get(), 3 + 5, 4 + 6), 0x800605u & 0xFFFFFF);
    EXPECT_EQ(fill->GetOpacity(), 255);

    // Scaled and opaque in mode 1: bilinear.
    RKMatrix4x4 s;
    s[0] = 2;
    s[5] = 2;
    s.SetFlags(RK_MATRIX_SCALE_XY);
    RKGfxTransformChain scale(s);
    RKGfxDrawRequest opaque{RKGfxRegion(RKRect(0, 0, 32, 32)), 255};
    ASSERT_TRUE(brush->FillTransformed(target.Get(), polygon.Get(), 0, &scale, &opaque, nullptr, nullptr));
    EXPECT_GT(Reference::calls[RK_TEXTURE_BILINEAR], 0);

    // Another kind of fill leaves the brush without a texture fill.
    RKInterfacePtr<IRKGfxFill> colour;
    colour.Attach(static_cast<IRKGfxFill*>(new RKGfxFillColour()));
    brush->SetFill(colour);
    EXPECT_FALSE(brush->FillTransformed(target.Get(), polygon.Get(), 0, &scale, &opaque, nullptr, nullptr));
}

TEST_F(TextureFillTest, FillCopiesAndComparisons)
{
    auto source = Source(4, 4);
    RKInterfacePtr<RKGfxFillTexture> fill;
    fill.Attach(new RKGfxFillTexture());
    RKInterfacePtr<IRKGfxSurface> texture(static_cast<IRKGfxSurface*>(source.Get()));
    fill->SetTexture(texture);
    fill->SetOpacity(40);
    RKInterfacePtr<IRKGfxFill> clone;
    fill->Clone(clone);
    auto* c = dynamic_cast<RKGfxFillTexture*>(clone.Get());
    ASSERT_TRUE(c);
    EXPECT_EQ(c->GetTexture(), nullptr);
    EXPECT_EQ(c->GetOpacity(), 255);
    EXPECT_FALSE(fill->IsEqual(fill.Get()));
    c->CopyFrom(fill.Get());
    EXPECT_EQ(c->GetTexture(), fill->GetTexture());
    EXPECT_EQ(c->GetOpacity(), 40);
    // Without a texture nothing is drawn.
    RKInterfacePtr<RKGfxFillTexture> bare;
    bare.Attach(new RKGfxFillTexture());
    RKInterfacePtr<IRKGfxBrush> brush;
    bare->CreateBrush(brush);
    auto target = Make(RKRect(0, 0, 8, 8), 32);
    auto polygon = RectPolygon(0, 0, 4, 4);
    RKGfxDrawRequest request{RKGfxRegion(RKRect(0, 0, 8, 8)), 255};
    EXPECT_FALSE(brush->FillTransformed(target.Get(), polygon.Get(), 0, nullptr, &request, nullptr, nullptr));
}

TEST_F(TextureFillTest, PaintShapeFillsACoverageMaskWithTheOffsetTexture)
{
    // A disk of full coverage in target coordinates, the texture placed at
    // (5, 7); pixman composes the same source through the same mask. The
    // texture's rectangle bounds the area: inverted, everything of it
    // outside the disk.
    const int w = 40, h = 36, sw = 24, sh = 20, ox = 5, oy = 7;
    auto source = Source(sw, sh);
    auto shape = MakePlane(RKRect(0, 0, w, h), 0);
    std::vector<uint8_t> mask(size_t(w * h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((x - 17) * (x - 17) + (y - 16) * (y - 16) < 100)
                PlaneAt(shape.Get(), x, y) = mask[size_t(y * w + x)] = 255;
    auto expect = [&](bool outside) {
        std::vector<uint32_t> src(size_t(sw * sh)), dst(size_t(w * h), 0);
        for (int y = 0; y < sh; ++y)
            for (int x = 0; x < sw; ++x)
                src[size_t(y * sw + x)] = uint32_t(x) | uint32_t(y) << 8 | 0x800000u;
        std::vector<uint8_t> m(mask);
        if (outside)
            for (auto& c : m)
                c = uint8_t(255 - c);
        pixman_image_t* s = pixman_image_create_bits(PIXMAN_x8r8g8b8, sw, sh, src.data(), sw * 4);
        pixman_image_t* a = pixman_image_create_bits(PIXMAN_a8, w, h, reinterpret_cast<uint32_t*>(m.data()), w);
        pixman_image_t* d = pixman_image_create_bits(PIXMAN_x8r8g8b8, w, h, dst.data(), w * 4);
        pixman_image_composite32(PIXMAN_OP_OVER, s, a, d, 0, 0, ox, oy, ox, oy, sw, sh);
        for (pixman_image_t* i : {s, a, d})
            pixman_image_unref(i);
        return dst;
    };
    for (bool outside : {false, true}) {
        auto target = Make(RKRect(0, 0, w, h), 32);
        RKPoint offset(ox, oy);
        source->PaintShape(target.Get(), RKRect(0, 0, sw, sh), &offset, RKGfxRegion(RKRect(0, 0, w, h)), shape.Get(),
                           outside ? 1 : 0, 255);
        EXPECT_GT(Reference::calls[RK_TEXTURE_COPY], 0);
        std::vector<uint32_t> want = expect(outside);
        int drawn = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                ASSERT_EQ(At(target.Get(), x, y), want[size_t(y * w + x)] & 0xFFFFFF) << x << "," << y << outside;
                drawn += (want[size_t(y * w + x)] & 0x800000u) != 0;
            }
        EXPECT_GT(drawn, outside ? 150 : 250);
    }

    // The clip region bounds it, and the fill level makes it translucent.
    auto target = Make(RKRect(0, 0, w, h), 32);
    RKPoint offset(ox, oy);
    source->PaintShape(target.Get(), RKRect(0, 0, sw, sh), &offset, RKGfxRegion(RKRect(0, 0, w, 16)), shape.Get(), 0,
                       128);
    EXPECT_GT(Reference::calls[RK_TEXTURE_COPY_TRANSLUCENT], 0);
    EXPECT_NE(At(target.Get(), 17, 12), 0u);
    EXPECT_EQ(At(target.Get(), 17, 20), 0u);
    // Without a shape nothing is painted.
    auto untouched = Make(RKRect(0, 0, w, h), 32);
    source->PaintShape(untouched.Get(), RKRect(0, 0, sw, sh), &offset, RKGfxRegion(RKRect(0, 0, w, h)), nullptr, 0,
                       255);
    EXPECT_EQ(At(untouched.Get(), 17, 16), 0u);
}

TEST_F(TextureFillTest, PaintShapeReadsAMaskOverTheNewAreaOnce)
{
    // The masked reveal's call: the picture's old area is copied to a new
    // area elsewhere, through a mask that covers only the new area. The mask
    // is in target coordinates already; the offset moves only the picture.
    const int w = 48, h = 40;
    auto source = Source(w, h);
    const RKRect oldArea(2, 3, 14, 13), newArea(25, 20, 37, 30);
    const RKPoint offset(newArea.left - oldArea.left, newArea.top - oldArea.top);
    auto shape = MakePlane(newArea, 0);
    for (int y = newArea.top; y < newArea.bottom; ++y)
        for (int x = newArea.left + 4; x < newArea.right; ++x)
            PlaneAt(shape.Get(), x, y) = 255;
    for (bool inverted : {false, true}) {
        auto target = Make(RKRect(0, 0, w, h), 32);
        source->PaintShape(target.Get(), oldArea, &offset, RKGfxRegion(newArea), shape.Get(), inverted ? 1 : 0, 255);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const bool inside = newArea.Contains(RKPoint(x, y));
                const bool shown = inside && ((x >= newArea.left + 4) != inverted);
                const uint32_t want = shown ? (uint32_t(x - offset.x) | uint32_t(y - offset.y) << 8 | 0x800000u) : 0u;
                ASSERT_EQ(At(target.Get(), x, y), want) << x << "," << y << " inverted " << inverted;
            }
    }
}
