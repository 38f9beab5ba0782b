#include <gtest/gtest.h>
#include <pixman.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "draw/RKDrawLibrary.h"
#include "draw/tests/RenderTestSupport.h"
#include "rklib2/RKGfxLib2/RKGfxBrushGraduated.h"
#include "rklib2/RKGfxLib2/RKGfxFillColour.h"
#include "rklib2/RKGfxLib2/RKGfxFillGraduated.h"
#include "rklib2/RKGfxLib2/RKGfxSurfaceLock.h"
#include "rklib2/RKGfxLib2/spans/RKGradientSpans.h"
#include "rklib2/RKGfxLib2/tests/SurfaceFixture.h"
#include "rklib2/RKVector/RKVectorLibrary.h"

namespace {

constexpr int kW = 40, kH = 30;

class GraduatedBrushTest : public SurfaceTest {
protected:
    GraduatedBrushTest()
    {
        for (IRKLibraryEntryPoint* e : {RKGetDrawLibraryEntryPoint(), RKGetVectorLibraryEntryPoint()}) {
            app.RegisterLibrary(e);
            e->Release();
        }
        RKGradientSpans::Register(); // other tests put marks in some slots
    }

    // Red to blue through green, prepared for the rectangle.
    static RKInterfacePtr<RKGfxFillGraduated> Fill(int shape, const RKRect& rect = RKRect(0, 0, kW, kH))
    {
        RKInterfacePtr<RKGfxFillGraduated> f;
        f.Attach(new RKGfxFillGraduated());
        const uint32_t colours[3] = {0x0000FF, 0x00FF00, 0xFF0000};
        const int32_t positions[3] = {0, 128, 255};
        f->SetColours(colours, 3);
        f->SetPositions(positions);
        f->SetShape(shape);
        f->SetAngle(30);
        f->SetFrequency(0.5);
        f->SetArms(2);
        f->SetPhase(4);
        f->Prepare(rect);
        return f;
    }

    bool Draw(RKGfxFillGraduated* fill, IRKGfxDrawTarget* target, RKGfxBrushGraduated** used = nullptr)
    {
        RKInterfacePtr<IRKGfxBrush> brush;
        fill->CreateBrush(brush);
        EXPECT_TRUE(brush);
        if (!brush)
            return false;
        if (used)
            *used = dynamic_cast<RKGfxBrushGraduated*>(brush.Get());
        const RKRect r = fill->GetRect();
        auto polygon = RectPolygon(float(r.left), float(r.top), float(r.right), float(r.bottom));
        return brush->FillTransformed(target, polygon.Get(), 0, nullptr, nullptr, nullptr, nullptr);
    }

    static uint32_t Pixel(RKDIBSurface* s, int x, int y, int bytes)
    {
        RKGfxPixelBuffer* b = s->LockDib(s->GetRect(), 1);
        uint32_t v = 0;
        std::memcpy(&v, b->GetPixelAddress(x, y), size_t(bytes));
        s->UnlockDib();
        return v;
    }
    static uint8_t Alpha(RKDIBSurface* s, int x, int y)
    {
        RKInterfacePtr<IRKAlphaSurface> plane;
        s->GetAlphaSurface(plane);
        RKGfxSurfaceLock lock(plane.Get(), s->GetRect(), 1, 0);
        return *lock.GetBits()->GetPixelAddress(x, y);
    }
    static uint32_t Entry(RKGfxFillGraduated* f, int index)
    {
        uint32_t v;
        std::memcpy(&v, f->GetRamp() + 4 * index, 4);
        return v;
    }
    template <int Shape>
    static int IndexAt(RKGfxFillGraduated* f, int x, int y)
    {
        const RKGfxGradientParams& p = f->GetGradientParams();
        return RKGradientShape<Shape>::Index(p, RKGradientShape<Shape>::PerSpan(p), float(x), float(y));
    }
    static int IndexOf(int shape, RKGfxFillGraduated* f, int x, int y)
    {
        switch (shape) {
        case 1:
            return IndexAt<1>(f, x, y);
        case 2:
            return IndexAt<2>(f, x, y);
        case 3:
            return IndexAt<3>(f, x, y);
        case 4:
            return IndexAt<4>(f, x, y);
        case 5:
            return IndexAt<5>(f, x, y);
        case 6:
            return IndexAt<6>(f, x, y);
        case 7:
            return IndexAt<7>(f, x, y);
        case 8:
            return IndexAt<8>(f, x, y);
        default:
            return IndexAt<0>(f, x, y);
        }
    }
};

} // namespace

TEST_F(GraduatedBrushTest, EveryStyleDepthPlaneAndTranslucency)
{
    for (int shape = 0; shape <= 10; ++shape)
        for (int depth : {15, 16, 24, 32})
            for (bool plane : {false, true})
                for (uint8_t opacity : {255, 254, 100}) {
                    SCOPED_TRACE(testing::Message() << "shape " << shape << " depth " << depth << " plane " << plane
                                                    << " opacity " << int(opacity));
                    auto fill = Fill(shape);
                    fill->SetOpacity(opacity);
                    auto target = Make(RKRect(0, 0, kW, kH), depth, plane);
                    RKGfxBrushGraduated* brush = nullptr;
                    ASSERT_TRUE(Draw(fill.Get(), target.Get(), &brush));
                    const int drawn = shape <= 8 ? shape : 0;
                    const int translucent = opacity != 255;
                    EXPECT_EQ(brush->GetLastRoutine(),
                              RKGradientSpans::Routine(translucent, drawn, plane, RK_GRADIENT_GROUP_LIVE, depth));
                    EXPECT_EQ(brush->GetLastTransparency(), 255 - opacity);
                    const int bytes = depth <= 16 ? 2 : depth / 8;
                    bool changed = false;
                    for (int y = 0; y < kH; y += 7)
                        for (int x = 0; x < kW; x += 5) {
                            const uint32_t got = Pixel(target.Get(), x, y, bytes);
                            changed |= got != 0;
                            if (plane)
                                EXPECT_EQ(Alpha(target.Get(), x, y), translucent && !plane ? 0 : opacity);
                            if (depth < 24)
                                continue;
                            const uint32_t e = Entry(fill.Get(), IndexOf(drawn, fill.Get(), x, y)) & 0xFFFFFF;
                            // Over black (alpha 0 takes the colour whole).
                            const uint32_t want = translucent && !plane ? RKGfxCoverageBlend888(e, 0, opacity) : e;
                            ASSERT_EQ(got & 0xFFFFFF, want) << x << "," << y;
                        }
                    EXPECT_TRUE(changed);
                }
}

TEST_F(GraduatedBrushTest, PresetsCentresAndReverse)
{
    for (int preset = 0; preset < 16; ++preset)
        for (int mode = 0; mode < 2; ++mode)
            for (uint8_t reverse : {0, 1}) {
                SCOPED_TRACE(testing::Message() << "preset " << preset << " mode " << mode << " reverse " << int(reverse));
                auto fill = Fill(0);
                if (mode)
                    fill->SetCentre(RKFloatPoint(30, 60));
                fill->SetPreset(preset);
                if (mode)
                    fill->SetCentre(RKFloatPoint(30, 60)); // presets put the centre at the corner
                fill->SetReverse(uint8_t(reverse | fill->GetReverse()));
                fill->Prepare(RKRect(0, 0, kW, kH));
                auto target = Make(RKRect(0, 0, kW, kH), 32);
                ASSERT_TRUE(Draw(fill.Get(), target.Get()));
                const int shape = fill->GetShape() <= 8 ? fill->GetShape() : 0;
                for (int y = 0; y < kH; y += 3)
                    for (int x = 0; x < kW; x += 3)
                        ASSERT_EQ(Pixel(target.Get(), x, y, 4),
                                  Entry(fill.Get(), IndexOf(shape, fill.Get(), x, y)))
                            << x << "," << y;
            }
}

TEST_F(GraduatedBrushTest, NothingDrawnWithoutStopsOrForOtherDepths)
{
    RKInterfacePtr<RKGfxFillGraduated> empty;
    empty.Attach(new RKGfxFillGraduated());
    empty->SetShape(2);
    empty->Prepare(RKRect(0, 0, kW, kH));
    auto target = Make(RKRect(0, 0, kW, kH), 32);
    EXPECT_FALSE(Draw(empty.Get(), target.Get()));
    EXPECT_EQ(Pixel(target.Get(), 20, 15, 4), 0u);

    auto fill = Fill(2);
    auto eight = Make(RKRect(0, 0, kW, kH), 8);
    RKGfxBrushGraduated* brush = nullptr;
    EXPECT_FALSE(Draw(fill.Get(), eight.Get(), &brush));
    EXPECT_EQ(brush->GetLastRoutine(), nullptr);
    EXPECT_EQ(Pixel(eight.Get(), 20, 15, 1), 0u);

    // Another fill kind in the brush draws nothing either.
    RKInterfacePtr<IRKGfxBrush> b;
    fill->CreateBrush(b);
    RKInterfacePtr<RKGfxFillColour> colour;
    colour.Attach(new RKGfxFillColour());
    RKInterfacePtr<IRKGfxFill> other(static_cast<IRKGfxFill*>(colour.Get()));
    b->SetFill(other);
    auto polygon = RectPolygon(0, 0, kW, kH);
    EXPECT_FALSE(b->FillTransformed(target.Get(), polygon.Get(), 0, nullptr, nullptr, nullptr, nullptr));
}

namespace {

// pixman's picture of a two-stop gradient (first colour at 0) over the
// pixel centres shifted to the span routines' integer positions.
std::vector<uint32_t> PixmanGradient(int kind, int w, int h)
{
    pixman_gradient_stop_t stops[2] = {{pixman_int_to_fixed(0), {0xFFFF, 0, 0, 0xFFFF}},
                                       {pixman_int_to_fixed(1), {0, 0, 0xFFFF, 0xFFFF}}};
    pixman_image_t* src = nullptr;
    const double cx = w / 2 + 0.5, cy = h / 2 + 0.5;
    if (kind == 0) {
        pixman_point_fixed_t p1 = {pixman_double_to_fixed(0.5), 0}, p2 = {pixman_double_to_fixed(w + 0.5), 0};
        src = pixman_image_create_linear_gradient(&p1, &p2, stops, 2);
    } else if (kind == 2) {
        // Ours runs from the last colour at the centre to the first at the far corner.
        std::swap(stops[0].color, stops[1].color);
        const double r = std::sqrt(double(w / 2) * (w / 2) + double(h / 2) * (h / 2));
        pixman_point_fixed_t c = {pixman_double_to_fixed(cx), pixman_double_to_fixed(cy)};
        src = pixman_image_create_radial_gradient(&c, &c, 0, pixman_double_to_fixed(r), stops, 2);
    } else {
        pixman_point_fixed_t c = {pixman_double_to_fixed(cx), pixman_double_to_fixed(cy)};
        src = pixman_image_create_conical_gradient(&c, pixman_int_to_fixed(90), stops, 2);
    }
    pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
    std::vector<uint32_t> out(size_t(w) * h);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, w, h, out.data(), w * 4);
    pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, w, h);
    pixman_image_unref(src);
    pixman_image_unref(dst);
    return out;
}

} // namespace

TEST_F(GraduatedBrushTest, OrientationAgreesWithPixmanGradients)
{
    const int w = 100, h = 80;
    for (int shape : {0, 2, 3}) {
        SCOPED_TRACE(shape);
        RKInterfacePtr<RKGfxFillGraduated> fill;
        fill.Attach(new RKGfxFillGraduated());
        const uint32_t colours[2] = {0x0000FF, 0xFF0000}; // red, then blue
        const int32_t positions[2] = {0, 255};
        fill->SetColours(colours, 2);
        fill->SetPositions(positions);
        fill->SetShape(shape);
        fill->SetAngle(shape == 0 ? 90 : 0); // linear: left to right
        fill->Prepare(RKRect(0, 0, w, h));
        auto target = Make(RKRect(0, 0, w, h), 32);
        ASSERT_TRUE(Draw(fill.Get(), target.Get()));
        const std::vector<uint32_t> want = PixmanGradient(shape, w, h);
        int far = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint32_t got = Pixel(target.Get(), x, y, 4), ref = want[size_t(y) * w + x];
                int worst = 0;
                for (int sh : {0, 8, 16})
                    worst = std::max(worst, std::abs(int((got >> sh) & 0xFF) - int((ref >> sh) & 0xFF)));
                // The conical sweep starts straight above the centre, where
                // either end may be taken; the centre itself has no direction.
                if (shape == 3 && ((y < h / 2 && std::abs(x - w / 2) <= 1) || (x == w / 2 && y == h / 2)))
                    continue;
                far += worst > 3;
            }
        EXPECT_EQ(far, 0);
    }
}

TEST_F(GraduatedBrushTest, AreasBeyondTheTargetAreClippedToIt)
{
    // A fill and polygon far larger than an 8 x 6 target, with and without a
    // request: every pixel of the target is painted, nothing beyond it.
    for (bool withRequest : {false, true})
        for (int depth : {16, 24}) {
            auto fill = Fill(2, RKRect(-50, -40, 60, 50));
            auto target = Make(RKRect(0, 0, 8, 6), depth, true);
            RKInterfacePtr<IRKGfxBrush> brush;
            fill->CreateBrush(brush);
            auto polygon = RectPolygon(-50, -40, 60, 50);
            RKGfxDrawRequest request{RKGfxRegion(RKRect(-20, -20, 30, 30)), 255};
            ASSERT_TRUE(brush->FillTransformed(target.Get(), polygon.Get(), 0, nullptr, withRequest ? &request : nullptr,
                                               nullptr, nullptr));
            for (int y = 0; y < 6; ++y)
                for (int x = 0; x < 8; ++x)
                    EXPECT_EQ(Alpha(target.Get(), x, y), 255);
        }
}
