// Letters of animated text: the glyph box centred on (0, 0), the mask
// rendered once per matrix and painted at whole pixels, the box centre on
// the matrix's translation; on a recording style and on the test face.
#include <gtest/gtest.h>

#include <cmath>

#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKGfxLib2/RKDIBAlphaSurface.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxLib2/RKGfxSurfaceLock.h"
#include "rklib2/RKText/RKLetterRenderItem.h"
#include "rklib2/RKText/RKTextModule.h"
#include "rklib2/RKText/RKTextStyle2.h"
#include "rklib2/RKText/tests/TextFontTestSupport.h"
#include "rklib2/RKText/tests/TextItemTestSupport.h"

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
