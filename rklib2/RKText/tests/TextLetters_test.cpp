// Letters of animated text: the glyph box centred on (0, 0), the mask
// rendered once per matrix and painted at whole pixels, the box centre on
// the matrix's translation; on a recording style and on the test face.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "draw/RKDrawLibrary.h"
#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKGfxLib2/RKDIBAlphaSurface.h"
#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKGfxDrawRequest.h"
#include "rklib2/RKGfxLib2/RKGfxFillColour.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxLib2/RKGfxSurfaceLock.h"
#include "rklib2/RKText/RKLetterRenderItem.h"
#include "rklib2/RKText/RKTextModule.h"
#include "rklib2/RKText/RKTextStyle2.h"
#include "rklib2/RKText/tests/TextFontTestSupport.h"
#include "rklib2/RKText/tests/TextItemTestSupport.h"
#include "rklib2/RKVector/RKPolygon.h"

namespace {

// A style with a fixed glyph box that remembers how it was asked to render.
class RecordingLetterStyle : public RKUnknown, public virtual IRKTextStyle2 {
public:
    bool QueryInterface(RKREFIID iid, void** out) override
    {
        if (out && IsEqualGUID(iid, IID_IRKTextStyle2))
            return Answer(static_cast<IRKTextStyle2*>(this), out);
        return RKUnknown::QueryInterface(iid, out);
    }
    void CopyFrom(IRKTextItem2*) override {}
    void RenderGlyph(RKInterfacePtr<IRKAlphaSurface> surface, const uint16_t*, const RKMatrix4x4* matrix,
                     const RKFloatPoint* centre) override
    {
        ++renders;
        maskRect = surface->GetRect();
        x = (*matrix)[3];
        y = (*matrix)[7];
        c = *centre;
    }
    void GetGlyphBox(const uint16_t*, RKFloatRect& out) override { out = box; }

    RKFloatRect box{0.0f, -10.0f, 6.0f, 2.0f};
    int renders = 0;
    RKRect maskRect;
    float x = 0, y = 0;
    RKFloatPoint c;
};

class TextLetters : public ::testing::Test {
protected:
    TextLetters()
    {
        for (IRKLibraryEntryPoint* entry : {RKGetGfxLibraryEntryPoint(), RKTextModule::GetEntryPoint()}) {
            app.RegisterLibrary(entry);
            entry->Release();
        }
    }
    RKTestApp app;
};

RKMatrix4x4 LetterMatrix(float scale, float tx, float ty)
{
    RKMatrix4x4 m;
    m[0] = scale;
    m[5] = scale;
    m[3] = tx;
    m[7] = ty;
    return m;
}

} // namespace

TEST_F(TextLetters, BoxCentredAndMaskPlacedOnTheTranslation)
{
    RKInterfacePtr<RecordingLetterStyle> style;
    style.Attach(new RecordingLetterStyle);
    RKInterfacePtr<RKLetterRenderItem> letter;
    letter.Attach(new RKLetterRenderItem);
    const int16_t code = 'a';
    letter->SetLetter(&code, RKInterfacePtr<IRKTextStyle2>(style.Get()));
    EXPECT_FLOAT_EQ(letter->GetCentre()->x, 3.0f);
    EXPECT_FLOAT_EQ(letter->GetCentre()->y, -4.0f);
    const RKFloatRect& box = *letter->GetBox();
    EXPECT_FLOAT_EQ(box.left, -3.0f);
    EXPECT_FLOAT_EQ(box.top, -6.0f);
    EXPECT_FLOAT_EQ(box.right, 3.0f);
    EXPECT_FLOAT_EQ(box.bottom, 6.0f);
    EXPECT_EQ(letter->GetMaskArea(), RKRect(-3, -6, 3, 6));

    // Painted with a fill: the mask's origin is the whole-pixel translation.
    RKInterfacePtr<IRKGfxFill> fill;
    ASSERT_TRUE(app.CreateInstance(CLSID_RKGfxFillColour, IID_IRKGfxFill, fill));
    letter->SetFill(fill);
    const RKMatrix4x4 m = LetterMatrix(1.0f, 100.5f, 50.25f);
    letter->Draw(nullptr, &m, nullptr, RKInterfacePtr<IRKPolygon>());
    ASSERT_EQ(style->renders, 1);
    EXPECT_EQ(style->maskRect, RKRect(0, 0, 6, 12));
    // In the mask the glyph goes to the remainder from the area's corner,
    // less the centre: the box centre lands on (100.5, 50.25).
    EXPECT_FLOAT_EQ(style->x, 0.5f + 3.0f);
    EXPECT_FLOAT_EQ(style->y, 0.25f + 6.0f);
    EXPECT_FLOAT_EQ(style->c.x, 3.0f);
    EXPECT_FLOAT_EQ(style->c.y, -4.0f);
    const float glyphX = float(100 - 3) + style->x - style->c.x;
    const float glyphY = float(50 - 6) + style->y - style->c.y;
    EXPECT_FLOAT_EQ(glyphX + (style->box.left + style->box.right) / 2, 100.5f);
    EXPECT_FLOAT_EQ(glyphY + (style->box.top + style->box.bottom) / 2, 50.25f);

    // The same matrix paints only; a slide renders again.
    letter->Draw(nullptr, &m, nullptr, RKInterfacePtr<IRKPolygon>());
    EXPECT_EQ(style->renders, 1);
    const RKMatrix4x4 slid = LetterMatrix(1.0f, 101.75f, 50.25f);
    letter->Draw(nullptr, &slid, nullptr, RKInterfacePtr<IRKPolygon>());
    EXPECT_EQ(style->renders, 2);
    EXPECT_FLOAT_EQ(style->x, 0.75f + 3.0f);
    // Twice the size: the mask follows the transformed box.
    const RKMatrix4x4 doubled = LetterMatrix(2.0f, 10.0f, 10.0f);
    letter->Draw(nullptr, &doubled, nullptr, RKInterfacePtr<IRKPolygon>());
    EXPECT_EQ(style->maskRect, RKRect(0, 0, 12, 24));
    EXPECT_FLOAT_EQ(style->c.x, 6.0f);
    // A broken matrix draws nothing and keeps the letter usable.
    RKMatrix4x4 broken = LetterMatrix(std::nanf(""), 10.0f, 10.0f);
    letter->Draw(nullptr, &broken, nullptr, RKInterfacePtr<IRKPolygon>());
    RKMatrix4x4 huge = LetterMatrix(1e20f, 10.0f, 10.0f);
    letter->Draw(nullptr, &huge, nullptr, RKInterfacePtr<IRKPolygon>());
    const int before = style->renders;
    letter->Draw(nullptr, &m, nullptr, RKInterfacePtr<IRKPolygon>());
    EXPECT_EQ(style->renders, before + 1);
}

TEST_F(TextLetters, GlyphOfTheTestFaceTurnsAboutItsMiddle)
{
    RK_REQUIRE_TEXT_TEST_FONTS();
    auto draw = TextTestDraw();
    auto font = LoadTextTestFont(draw.Get(), TextTestFont("RKTestSans-Regular.ttf"));
    RKInterfacePtr<RKTextStyle2> style;
    style.Attach(new RKTextStyle2);
    style->SetValues(font.Get(), 48.0f, 1.0f, 0, 0, 0, 0, 96, 1, nullptr);
    // The class table makes letters.
    RKInterfacePtr<IRKLetterRenderItem> made;
    ASSERT_TRUE(app.CreateInstance(CLSID_RKLetterRenderItem, IID_IRKLetterRenderItem, made));
    auto* letter = dynamic_cast<RKLetterRenderItem*>(made.Get());
    ASSERT_NE(letter, nullptr);
    const int16_t code = 'V';
    letter->SetLetter(&code, RKInterfacePtr<IRKTextStyle2>(style.Get()));
    // Ink of the mask in device pixels, for a matrix.
    struct Box {
        double cx = 0, cy = 0, amount = 0;
    };
    auto ink = [&](const RKMatrix4x4& m) {
        RKInterfacePtr<IRKGfxFill> fill;
        EXPECT_TRUE(app.CreateInstance(CLSID_RKGfxFillColour, IID_IRKGfxFill, fill));
        letter->SetFill(fill);
        letter->Draw(nullptr, &m, nullptr, RKInterfacePtr<IRKPolygon>());
        Box b;
        IRKAlphaSurface* mask = letter->GetMask();
        const RKRect r = mask->GetRect();
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x) {
                const double cover = (255 - mask->GetAlphaAt(RKPoint(x, y))) / 255.0;
                b.amount += cover;
                b.cx += cover * (letter->GetPaintOrigin().x + x + 0.5);
                b.cy += cover * (letter->GetPaintOrigin().y + y + 0.5);
            }
        if (b.amount > 0) {
            b.cx /= b.amount;
            b.cy /= b.amount;
        }
        return b;
    };
    // 'V' is the rectangle 0..1300 x 0..1456 of 2048 units: at 1/32 its ink
    // centre is the box's in x; a half turn keeps the ink centre where it was
    // mirrored about the translation.
    const double s = 1.0 / 32;
    const Box upright = ink(LetterMatrix(1.0f, 100.5f, 50.25f));
    EXPECT_NEAR(upright.amount, 1300 * s * 1456 * s, 0.02 * 1300 * s * 1456 * s);
    EXPECT_NEAR(upright.cx, 100.5, 0.6);
    RKMatrix4x4 turned = LetterMatrix(-1.0f, 100.5f, 50.25f);
    const Box half = ink(turned);
    EXPECT_NEAR(half.amount, upright.amount, 0.02 * upright.amount);
    EXPECT_NEAR(half.cx, 100.5, 0.6);
    EXPECT_NEAR(half.cy - 50.25, -(upright.cy - 50.25), 0.6);
    const Box twice = ink(LetterMatrix(2.0f, 60.0f, 40.0f));
    EXPECT_NEAR(twice.amount, 4 * upright.amount, 0.03 * 4 * upright.amount);
    EXPECT_NEAR(twice.cx, 60.0, 0.6);
    EXPECT_NEAR(twice.cy - 40.0, 2 * (upright.cy - 50.25), 1.0);
}

namespace {

// To 1/64 pixel, half away from zero, as FreeType's own scaling rounds.
long LetterTo64th(double v)
{
    return v < 0 ? -long(-v * 64.0 + 0.5) : long(v * 64.0 + 0.5);
}

} // namespace

// Letter masks against FreeType's own rendering of the glyph under the
// letter's matrix: the outline scaled and turned about the glyph origin,
// which lies where the centring puts it (the translation less the matrix
// applied to the glyph box's centre), rendered as FT_Render_Glyph renders a
// glyph (its box's corner at pixel 0) and placed in the mask's pixels.
TEST_F(TextLetters, MasksEqualFreeTypeUnderTheLettersMatrix)
{
    const char* path = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";
    auto draw = TextTestDraw();
    auto font = LoadTextTestFont(draw.Get(), path);
    ASSERT_TRUE(font);
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library, path, 0, &face), 0);
    const float points = 36.0f;
    RKInterfacePtr<RKTextStyle2> style;
    style.Attach(new RKTextStyle2);
    style->SetValues(font.Get(), points, 1.0f, 0, 0, 0, 0, 96, 1, nullptr);
    // Pixels per font unit, in single precision as the size is kept.
    const float s = points * (96.0f / (float(face->units_per_EM) * 72.0f));
    struct Case {
        char16_t code;
        double angle;
        float scale, tx, ty;
    };
    const Case cases[] = {
        {u'R', 0.3, 1.0f, 100.37f, 60.81f}, {u'g', 2.2, 1.5f, 40.5f, 33.25f}, {u'&', -0.9, 0.75f, 70.1f, 90.9f},
        {u'W', 3.0, 1.0f, 20.0f, 20.0f},    {u'a', 0.05, 2.0f, 50.6f, 50.2f}, {u'Q', -2.6, 1.25f, 7.9f, 300.4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, char(c.code)) + " at " + std::to_string(c.angle));
        RKLetterRenderItem letter;
        const int16_t code = int16_t(c.code);
        letter.SetLetter(&code, RKInterfacePtr<IRKTextStyle2>(style.Get()));
        RKMatrix4x4 m;
        const float cs = c.scale * float(std::cos(c.angle)), sn = c.scale * float(std::sin(c.angle));
        m[0] = cs;
        m[1] = -sn;
        m[4] = sn;
        m[5] = cs;
        m[3] = c.tx;
        m[7] = c.ty;
        letter.Draw(nullptr, &m, nullptr, RKInterfacePtr<IRKPolygon>());
        IRKAlphaSurface* mask = letter.GetMask();
        ASSERT_NE(mask, nullptr);
        const RKRect rect = mask->GetRect();
        ASSERT_GT(rect.Width(), 0);
        const RKPoint origin = letter.GetPaintOrigin();

        ASSERT_EQ(FT_Load_Char(face, c.code, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP), 0);
        FT_Outline& outline = face->glyph->outline;
        FT_BBox units;
        FT_Outline_Get_CBox(&outline, &units);
        // The glyph box: its ink across, the font's box up and down, two
        // pixels of pen around.
        const float left = float(units.xMin) * s - 2.0f, right = float(units.xMax) * s + 2.0f;
        const float top = -float(face->bbox.yMax) * s - 2.0f, bottom = -float(face->bbox.yMin) * s + 2.0f;
        const float cx = (left + right) * 0.5f, cy = (top + bottom) * 0.5f;
        // The glyph origin in the mask's pixels.
        const double gx = double(c.tx) - (double(m[0]) * cx + double(m[1]) * cy) - origin.x;
        const double gy = double(c.ty) - (double(m[4]) * cx + double(m[5]) * cy) - origin.y;
        const double a = double(m[0] * s), b = double(m[1] * s), d = double(m[4] * s), e = double(m[5] * s);
        const long ox = LetterTo64th(gx), oy = LetterTo64th(gy);
        for (short i = 0; i < outline.n_points; ++i) {
            const double fx = double(outline.points[i].x), fy = -double(outline.points[i].y);
            const long x = LetterTo64th(a * fx + b * fy) + ox, y = LetterTo64th(d * fx + e * fy) + oy;
            outline.points[i].x = x;
            outline.points[i].y = -y;
        }
        FT_BBox box;
        FT_Outline_Get_CBox(&outline, &box);
        const long bx = box.xMin >> 6, by = box.yMin >> 6;
        FT_Outline_Translate(&outline, -bx * 64, -by * 64);
        const int bw = int(((box.xMax + 63) >> 6) - bx), bh = int(((box.yMax + 63) >> 6) - by);
        std::vector<uint8_t> pixels(size_t(bw) * size_t(bh));
        FT_Bitmap bitmap{};
        bitmap.rows = unsigned(bh);
        bitmap.width = unsigned(bw);
        bitmap.pitch = bw;
        bitmap.buffer = pixels.data();
        bitmap.num_grays = 256;
        bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
        ASSERT_EQ(FT_Outline_Get_Bitmap(library, &outline, &bitmap), 0);
        // Bitmap row r is mask row -(by + bh) + r (y up against y down).
        int worst = 0, inked = 0;
        double ours = 0, theirs = 0;
        for (int32_t y = rect.top; y < rect.bottom; ++y)
            for (int32_t x = rect.left; x < rect.right; ++x) {
                const long col = x - bx, row = y + by + bh;
                const int want = col >= 0 && col < bw && row >= 0 && row < bh ? pixels[size_t(row * bw + col)] : 0;
                const int got = 255 - mask->GetAlphaAt(RKPoint(x, y));
                worst = std::max(worst, std::abs(got - want));
                inked += want > 0;
                ours += got;
                theirs += want;
            }
        EXPECT_LE(worst, 1);
        EXPECT_GT(inked, 50);
        // All of FreeType's ink lies inside the mask.
        double all = 0;
        for (uint8_t v : pixels)
            all += v;
        EXPECT_NEAR(theirs, all, 0.5);
        EXPECT_NEAR(ours, theirs, 0.01 * theirs);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

// Painting only the ink's box of a letter's mask writes the same bytes as
// painting the whole mask: seeded letters under turns and sizes, over noise,
// at every depth, over an alpha plane, translucent, clipped by a polygon and
// by an update region.
TEST_F(TextLetters, InkBoxPaintsAsTheWholeMask)
{
    // The brushes paint through the renderer of the drawing library.
    IRKLibraryEntryPoint* library = RKGetDrawLibraryEntryPoint();
    app.RegisterLibrary(library);
    library->Release();
    const char* path = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
    auto draw = TextTestDraw();
    auto font = LoadTextTestFont(draw.Get(), path);
    ASSERT_TRUE(font);
    RKInterfacePtr<RKTextStyle2> style;
    style.Attach(new RKTextStyle2);
    style->SetValues(font.Get(), 24.0f, 1.0f, 0, 0, 0, 0, 96, 1, nullptr);
    struct Case {
        int depth;
        bool plane;
        uint8_t opacity;
        bool clip, region;
    };
    const Case cases[] = {{32, false, 255, false, false}, {32, false, 160, false, true}, {32, true, 255, false, false},
                          {32, false, 255, true, false},  {24, false, 255, false, true}, {16, false, 200, false, false},
                          {15, false, 255, true, true},   {32, true, 90, true, false}};
    const std::u16string codes = u"Thequickbrownfoxjumpsoverthelazydog,.!ij";
    constexpr int W = 160, H = 120;
    uint32_t seed = 5;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    int tighter = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("depth " + std::to_string(c.depth) + (c.plane ? " plane" : "") + " opacity " +
                     std::to_string(c.opacity) + (c.clip ? " clip" : "") + (c.region ? " region" : ""));
        RKInterfacePtr<RKGfxFillColour> fill;
        fill.Attach(new RKGfxFillColour);
        fill->SetColour(0x00B04020);
        fill->SetOpacity(c.opacity);
        RKInterfacePtr<RKDIBSurface> targets[2];
        const uint32_t background = next();
        for (auto& t : targets) {
            t.Attach(new RKDIBSurface(nullptr, nullptr));
            if (c.plane)
                t->SetAlphaMode(1);
            RKGfxPixelFormat format;
            format.SetDepth(c.depth == 15 ? 16 : c.depth, c.depth == 16);
            ASSERT_TRUE(t->CreateWithPixelFormat(RKRect(0, 0, W, H), format));
            RKGfxPixelBuffer* bits = t->LockDib(t->GetRect(), 0);
            uint32_t s = background;
            for (int y = 0; y < H; ++y)
                for (int i = 0; i < std::abs(bits->pitch); ++i) {
                    s = s * 1103515245u + 12345u;
                    bits->GetPixelAddress(0, y)[i] = uint8_t(s >> 16);
                }
            t->UnlockDib();
            RKInterfacePtr<IRKAlphaSurface> plane;
            t->GetAlphaSurface(plane);
            if (plane)
                for (int y = 0; y < H; ++y)
                    plane->FillRect(RKRect(0, y, W, y + 1), uint8_t(y * 53));
        }
        RKInterfacePtr<IRKPolygon> clip;
        if (c.clip) {
            clip.Attach(new RKPolygon());
            RKInterfacePtr<IRKContour> contour;
            clip->AddNewContour(contour, false);
            contour->AddPoint(10.5f, 5.0f, RK_POINT_CLOSED_START);
            contour->AddPoint(150.0f, 30.25f, RK_POINT_LINE);
            contour->AddPoint(40.0f, 115.0f, RK_POINT_LINE);
        }
        RKGfxRegion region(RKRect(0, 0, W, 70));
        region.UnionRect(RKRect(30, 70, 120, H));
        const RKGfxDrawRequest request(region, 255);
        const uint32_t letterSeed = next();
        auto paint = [&](int way) {
            seed = letterSeed;
            for (int i = 0; i < 40; ++i) {
                const int16_t code = int16_t(codes[next() % codes.size()]);
                const double angle = double(next() % 6283) / 1000.0;
                const float scale = 0.5f + float(next() % 200) / 100.0f;
                RKMatrix4x4 m;
                const float cs = scale * float(std::cos(angle)), sn = scale * float(std::sin(angle));
                m[0] = cs;
                m[1] = -sn;
                m[4] = sn;
                m[5] = cs;
                m[3] = float(int(next() % (W + 40)) - 20) + float(next() % 64) / 64.0f;
                m[7] = float(int(next() % (H + 40)) - 20) + float(next() % 64) / 64.0f;
                {
                    RKLetterRenderItem letter;
                    letter.SetLetter(&code, RKInterfacePtr<IRKTextStyle2>(style.Get()));
                    letter.SetFill(RKInterfacePtr<IRKGfxFill>(fill.Get()));
                    letter.SetWholeMask(way == 1);
                    // Twice: the second paint is of the kept mask.
                    for (int r = 0; r < 2; ++r)
                        letter.Draw(targets[way].Get(), &m, c.region ? &request : nullptr, clip);
                    const RKRect mask = letter.GetMask()->GetRect();
                    const RKRect ink = letter.GetInk();
                    if (way == 0 && !ink.IsEmpty() && ink.Width() * ink.Height() < mask.Width() * mask.Height())
                        ++tighter;
                }
            }
        };
        std::vector<uint8_t> bytes[2], planes[2];
        auto snapshot = [&](int way) {
            RKGfxPixelBuffer* bits = targets[way]->LockDib(targets[way]->GetRect(), 1);
            for (int y = 0; y < H; ++y)
                bytes[way].insert(bytes[way].end(), bits->GetPixelAddress(0, y),
                                  bits->GetPixelAddress(0, y) + std::abs(bits->pitch));
            targets[way]->UnlockDib();
            RKInterfacePtr<IRKAlphaSurface> plane;
            targets[way]->GetAlphaSurface(plane);
            for (int y = 0; plane && y < H; ++y)
                for (int x = 0; x < W; ++x)
                    planes[way].push_back(plane->GetAlphaAt(RKPoint(x, y)));
        };
        snapshot(0);
        const std::vector<uint8_t> noise = bytes[0];
        bytes[0].clear();
        planes[0].clear();
        paint(0);
        paint(1);
        snapshot(0);
        snapshot(1);
        EXPECT_EQ(bytes[0], bytes[1]);
        EXPECT_EQ(planes[0], planes[1]);
        EXPECT_NE(bytes[0], noise); // letters were painted
        // A plane holds its surface: closing breaks the pair.
        for (auto& t : targets)
            t->Close();
    }
    // Most masks are larger than their ink: the ink path was taken.
    EXPECT_GT(tighter, 200);
}
