// A run under a chain that scales and turns, as a rotated or zoomed page
// passes it: its mask against FreeType's outlines put through the chain's
// matrix at each glyph's transformed origin, its underline against cairo's
// coverage of the underline's rectangle under the same matrix, and its
// background box's corners against the plain box's corners through it.
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "rklib2/RKGfxLib2/IRKAlphaSurface.h"
#include "rklib2/RKGfxLib2/RKGfxFillColour.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxLib2/RKGfxSurfaceLock.h"
#include "rklib2/RKGfxUtil/RKGfxTransform.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "rklib2/RKText/tests/TextFontTestSupport.h"
#include "rklib2/RKText/tests/TextItemTestSupport.h"
#include "rklib2/RKUtil2/RKMatrix4x4.h"
#include "rklib2/RKVector/IRKContour.h"
#include "rklib2/RKVector/IRKPolygon.h"

namespace {

// To 1/64 pixel, half away from zero, as FreeType's own scaling rounds.
long TurnedRunTo64th(double v)
{
    return v < 0 ? -long(-v * 64.0 + 0.5) : long(v * 64.0 + 0.5);
}

// Coverage 0..255 of the glyph's outline in font units, put through the
// linear part (a, b; d, e) (font units to pixels, y down) at origin (ox, oy),
// over a canvas of w x h pixels (y down); added into the canvas.
void TurnedRunGlyph(FT_Library library, FT_Face face, char16_t code, double a, double b, double d, double e,
                    double ox, double oy, int w, int h, std::vector<int>& canvas)
{
    ASSERT_EQ(FT_Load_Char(face, code, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP), 0);
    FT_Outline& outline = face->glyph->outline;
    const long x0 = TurnedRunTo64th(ox), y0 = TurnedRunTo64th(oy);
    for (short i = 0; i < outline.n_points; ++i) {
        const double fx = double(outline.points[i].x), fy = -double(outline.points[i].y);
        const long x = TurnedRunTo64th(a * fx + b * fy) + x0, y = TurnedRunTo64th(d * fx + e * fy) + y0;
        // Bitmap rows run down from the top: y up from the canvas's bottom.
        outline.points[i].x = x;
        outline.points[i].y = long(h) * 64 - y;
    }
    std::vector<uint8_t> pixels(size_t(w) * size_t(h));
    FT_Bitmap bitmap{};
    bitmap.rows = unsigned(h);
    bitmap.width = unsigned(w);
    bitmap.pitch = w;
    bitmap.buffer = pixels.data();
    bitmap.num_grays = 256;
    bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
    ASSERT_EQ(FT_Outline_Get_Bitmap(library, &outline, &bitmap), 0);
    for (size_t i = 0; i < pixels.size(); ++i)
        canvas[i] = std::min(255, canvas[i] + pixels[i]);
}

} // namespace

TEST(TextTurnedRun, MaskEqualsFreeTypeAndCairoUnderTheChain)
{
    const char* path = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";
    auto draw = TextTestDraw();
    auto font = LoadTextTestFont(draw.Get(), path);
    ASSERT_TRUE(font);
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library, path, 0, &face), 0);
    struct Case {
        const char* name;
        float scale, angle, dx, dy, pen, baseline;
        int32_t underline;
    } cases[] = {
        {"a sixth of a turn", 1.0f, 1.0471976f, 140.0f, 20.0f, 10.3f, 40.6f, 1},
        {"turned back, half as large again", 1.5f, -0.3f, 30.25f, 90.5f, 6.75f, 31.2f, 1},
        {"twice the size, upright", 2.0f, 0.0f, 12.0f, 8.0f, 3.4f, 25.7f, 1},
    };
    const float points = 20.0f;
    const std::u16string text = u"Turned";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto run = NewTextRun(font.Get(), points, 96);
        run->SetTextW(text.c_str());
        FakeTextLine line;
        line.underlineOffset = 3.0f;
        line.underlineThickness = 2.0f;
        line.ascent = 22.0f;
        line.descent = 7.0f;
        run->SetUnderline(c.underline);
        line.SetItems(run.Get());
        RKInterfacePtr<RKGfxFillColour> box;
        box.Attach(new RKGfxFillColour);
        run->SetBackgroundFill(box.Get());
        const RKGfxTransformChain chain = TextTestChain(c.scale, c.angle, c.dx, c.dy);
        RKMatrix4x4 m;
        chain.GetCombinedMatrix(m);
        float pen = c.pen;
        run->PrepareTransformed(&pen, c.baseline, &chain, RKRect(0, 0, 2000, 2000), RKFloatRect(), 0.0f, 0);
        EXPECT_FLOAT_EQ(pen, c.pen + run->GetWidth());
        IRKAlphaSurface* mask = run->GetMask();
        ASSERT_NE(mask, nullptr);
        const RKRect rect = mask->GetRect();
        const int w = rect.Width(), h = rect.Height();
        ASSERT_GT(w, 0);
        const RKPoint origin = run->GetMaskOrigin();

        // Each glyph at the chain's image of its pen position, its outline
        // through the chain's linear part at the run's pixels per unit.
        const double s = double(points) * 96.0 / (double(face->units_per_EM) * 72.0);
        const double a = double(m[0]), b = double(m[1]), d = double(m[4]), e = double(m[5]);
        std::vector<int> glyphs(size_t(w) * size_t(h), 0);
        for (size_t i = 0; i < text.size(); ++i) {
            const double x = double(c.pen) + double(run->GetCharacterX(int32_t(i))), y = double(c.baseline);
            const double gx = a * x + b * y + double(m[3]) - origin.x, gy = d * x + e * y + double(m[7]) - origin.y;
            TurnedRunGlyph(library, face, text[i], a * s, b * s, d * s, e * s, gx, gy, w, h, glyphs);
        }
        // The underline: from the pen over the run's width and a pixel,
        // its middle the line's offset (whole pixels) and half its
        // thickness below the baseline, through the same matrix.
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
        cairo_t* cr = cairo_create(surface);
        cairo_translate(cr, -origin.x, -origin.y);
        cairo_matrix_t cm;
        cairo_matrix_init(&cm, a, d, b, e, double(m[3]), double(m[7]));
        cairo_transform(cr, &cm);
        const double middle = double(c.baseline) + std::ceil(line.underlineOffset) + line.underlineThickness / 2.0;
        cairo_rectangle(cr, double(c.pen), middle - line.underlineThickness / 2.0,
                        std::ceil(double(run->GetWidth()) + 1.0), line.underlineThickness);
        cairo_fill(cr);
        cairo_surface_flush(surface);
        const uint8_t* under = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);

        RKGfxSurfaceLock lock(mask, rect, 0, 0);
        RKGfxPixelBuffer* bits = lock.GetBits();
        ASSERT_NE(bits, nullptr);
        int worstGlyph = 0, worstLine = 0, glyphInk = 0, lineInk = 0;
        double ours = 0, theirs = 0;
        RKPoint worstAt;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int got = 255 - static_cast<const uint8_t*>(bits->GetPixelAddress(rect.left, rect.top + y))[x];
                const int glyph = glyphs[size_t(y) * size_t(w) + size_t(x)];
                const int line = under[y * stride + x];
                ours += got;
                theirs += std::min(255, glyph + line);
                if (line == 0) {
                    // Away from the underline: the glyphs alone, within a level.
                    if (std::abs(got - glyph) > worstGlyph)
                        worstGlyph = std::abs(got - glyph), worstAt = RKPoint(x, y);
                    glyphInk += glyph > 0;
                } else if (glyph == 0) {
                    // The underline alone; its edges are rasterised on sub-rows.
                    worstLine = std::max(worstLine, std::abs(got - line));
                    lineInk += line == 255;
                }
            }
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        EXPECT_LE(worstGlyph, 1) << "at " << worstAt.x << "," << worstAt.y;
        EXPECT_GT(glyphInk, 200);
        // Slanted edges sampled on quarter rows: within an eighth of full.
        EXPECT_LE(worstLine, 32);
        EXPECT_GT(lineInk, 20);
        EXPECT_NEAR(ours, theirs, 0.01 * theirs);

        // The box: from the pen to a pixel past the whole width, over the
        // line's extents about the baseline, each corner through the chain.
        IRKPolygon* polygon = run->GetBackgroundPolygon();
        ASSERT_NE(polygon, nullptr);
        RKPolygonPosition at = polygon->GetHeadPosition();
        RKInterfacePtr<IRKContour> contour;
        polygon->GetNext(contour, &at);
        ASSERT_TRUE(contour);
        float *xs = nullptr, *ys = nullptr;
        uint8_t* types = nullptr;
        int32_t count = 0;
        contour->GetArrays(&xs, &ys, &types, &count);
        ASSERT_EQ(count, 4);
        const double left = double(c.pen), right = left + std::ceil(double(run->GetWidth())) + 1.0;
        const double top = double(c.baseline) + std::floor(1.0 - line.ascent),
                     bottom = double(c.baseline) + std::ceil(line.descent + 1.0);
        const double corners[4][2] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
        for (const auto& corner : corners) {
            const double ex = a * corner[0] + b * corner[1] + double(m[3]),
                         ey = d * corner[0] + e * corner[1] + double(m[7]);
            double nearest = 1e9;
            for (int32_t k = 0; k < count; ++k)
                nearest = std::min(nearest, std::hypot(double(xs[k]) + origin.x - ex, double(ys[k]) + origin.y - ey));
            EXPECT_LT(nearest, 2e-3) << "corner " << corner[0] << "," << corner[1];
        }
        line.SetItems(nullptr);
        run->SetLine(nullptr);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
