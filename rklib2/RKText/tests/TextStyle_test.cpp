// The style snapshot: the box of one glyph and the glyph rendered alone into
// an alpha plane, against the rectangles the test fonts are made of; and
// the key a rendered mask is kept for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "rklib2/RKGfxLib2/RKDIBAlphaSurface.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxLib2/RKGfxSurfaceLock.h"
#include "rklib2/RKText/IRKTextTransform.h"
#include "rklib2/RKText/RKTextFont.h"
#include "rklib2/RKText/RKTextModule.h"
#include "rklib2/RKText/RKTextRenderInfo.h"
#include "rklib2/RKText/RKTextStyle2.h"
#include "rklib2/RKUtil2/RKMatrix4x4.h"
#include "rklib2/RKText/tests/TextFontTestSupport.h"

namespace {

RKInterfacePtr<RKTextFont> StyleTestFont(IRKDrawText* draw, const char* file)
{
    RKInterfacePtr<RKTextFont> font;
    font.Attach(new RKTextFont(draw));
    const int16_t option = 2;
    EXPECT_TRUE(font->LoadFromFile(TextTestFont(file).c_str(), &option));
    return font;
}

RKInterfacePtr<RKTextStyle2> NewStyle()
{
    RKInterfacePtr<RKTextStyle2> style;
    style.Attach(new RKTextStyle2);
    return style;
}

struct Ink {
    double amount = 0;
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    bool untouchedOutside = true;
};

// The plane is inverted: 255 is empty, 0 full cover.
Ink InkOf(RKDIBAlphaSurface* plane, const RKRect& rect)
{
    Ink ink;
    RKGfxSurfaceLock lock(static_cast<IRKAlphaSurface*>(plane), rect, 0, 0);
    RKGfxPixelBuffer* bits = lock.GetBits();
    EXPECT_NE(bits, nullptr);
    if (!bits)
        return ink;
    for (int32_t row = rect.top; row < rect.bottom; ++row) {
        const uint8_t* line = static_cast<const uint8_t*>(bits->GetPixelAddress(rect.left, row));
        for (int32_t col = 0; col < rect.Width(); ++col) {
            const int cover = 255 - line[col];
            if (!cover)
                continue;
            ink.amount += cover / 255.0;
            ink.left = std::min(ink.left, int(col + rect.left));
            ink.right = std::max(ink.right, int(col + rect.left));
            ink.top = std::min(ink.top, int(row));
            ink.bottom = std::max(ink.bottom, int(row));
        }
    }
    return ink;
}

RKInterfacePtr<RKDIBAlphaSurface> Plane(const RKRect& rect, uint8_t value)
{
    RKInterfacePtr<RKDIBAlphaSurface> plane;
    plane.Attach(new RKDIBAlphaSurface(nullptr, nullptr));
    EXPECT_TRUE(plane->InitInMemory(rect, value));
    return plane;
}

} // namespace

TEST(TextStyle, OutlinedItalicGlyphBox)
{
    RK_REQUIRE_TEXT_TEST_FONTS();
    auto draw = TextTestDraw();
    // One glyph 0..10 wide over the font box -5..20, at a scale of 1: 24
    // points at 3000 dpi on 1000 units. The pen adds 2 and 24/24 for the
    // outline, the slant 0.23 of the height to the right.
    auto font = StyleTestFont(draw.Get(), "RKTestBox.ttf");
    ASSERT_EQ(font->GetBoxYMin(), -5);
    ASSERT_EQ(font->GetBoxYMax(), 20);
    auto style = NewStyle();
    style->SetValues(font.Get(), 24.0f, 1.0f, 0, 1, 1, 0, 3000, 1, nullptr);
    const uint16_t code = 'A';
    RKFloatRect box;
    style->GetGlyphBox(&code, box);
    EXPECT_NEAR(box.left, -3.0f, 0.01f);
    EXPECT_NEAR(box.top, -23.0f, 0.01f);
    EXPECT_NEAR(box.right, 17.6f, 0.01f);
    EXPECT_NEAR(box.bottom, 8.0f, 0.01f);
    ASSERT_NE(style->GetTransform(), nullptr);
    EXPECT_TRUE(style->GetTransform()->HasSlant());
    EXPECT_GE(style->GetTransform()->GetWeight(), 50);

    // Upright and not outlined: the bare box and 2 around it.
    style->SetValues(font.Get(), 24.0f, 1.0f, 0, 0, 0, 0, 3000, 1, nullptr);
    style->GetGlyphBox(&code, box);
    EXPECT_NEAR(box.left, -2.0f, 0.01f);
    EXPECT_NEAR(box.top, -22.0f, 0.01f);
    EXPECT_NEAR(box.right, 12.0f, 0.01f);
    EXPECT_NEAR(box.bottom, 7.0f, 0.01f);
    EXPECT_FALSE(style->GetTransform()->HasSlant());

    // A code the font has no glyph for leaves the box as it was.
    RKFloatRect kept(1.0f, 2.0f, 3.0f, 4.0f);
    const uint16_t missing = 'Z';
    style->GetGlyphBox(&missing, kept);
    EXPECT_EQ(kept.left, 1.0f);
    EXPECT_EQ(kept.bottom, 4.0f);
    // Without a font nothing is measured.
    auto empty = NewStyle();
    empty->GetGlyphBox(&code, kept);
    EXPECT_EQ(kept.right, 3.0f);
}

TEST(TextStyle, RenderedGlyphCoversItsRectangle)
{
    RK_REQUIRE_TEXT_TEST_FONTS();
    auto draw = TextTestDraw();
    // 'V' is the rectangle 0..1300 x 0..1456 on 2048 units; 48 points at
    // 96 dpi scale it by 1/32.
    auto font = StyleTestFont(draw.Get(), "RKTestSans-Regular.ttf");
    auto style = NewStyle();
    style->SetValues(font.Get(), 48.0f, 1.0f, 0, 0, 0, 0, 96, 1, nullptr);
    const double s = 1.0 / 32;
    const RKRect rect(0, 0, 64, 64);
    auto plane = Plane(rect, 0);
    RKMatrix4x4 matrix;
    matrix[3] = 10.5f;
    matrix[7] = 50.25f;
    const uint16_t code = 'V';
    style->RenderGlyph(RKInterfacePtr<IRKAlphaSurface>(plane.Get()), &code, &matrix, nullptr);
    Ink ink = InkOf(plane.Get(), rect);
    EXPECT_NEAR(ink.amount, 1300 * s * 1456 * s, 0.01 * 1300 * s * 1456 * s);
    EXPECT_EQ(ink.left, 10);
    EXPECT_EQ(ink.right, int(std::floor(10.5 + 1300 * s)));
    EXPECT_EQ(ink.top, int(std::floor(50.25 - 1456 * s)));
    EXPECT_EQ(ink.bottom, 50);
    // The transform drawn with is the style's own, selected in the module.
    ASSERT_NE(style->GetTransform(), nullptr);
    EXPECT_TRUE(style->GetTransform()->IsSelectedInDrawText());

    // Twice the scale in the matrix, the box centre moved by (8, 4) and a
    // plane that does not start at the origin.
    const RKRect moved(20, 10, 120, 110);
    auto second = Plane(moved, 0);
    RKMatrix4x4 doubled;
    doubled[0] = 2.0f;
    doubled[5] = 2.0f;
    doubled[3] = 30.0f;
    doubled[7] = 106.0f;
    const RKFloatPoint centre(8.0f, 4.0f);
    style->RenderGlyph(RKInterfacePtr<IRKAlphaSurface>(second.Get()), &code, &doubled, &centre);
    Ink twice = InkOf(second.Get(), moved);
    EXPECT_NEAR(twice.amount, 4 * 1300 * s * 1456 * s, 0.01 * 4 * 1300 * s * 1456 * s);
    EXPECT_EQ(twice.left, 30 - 8);
    EXPECT_EQ(twice.right, int(std::floor(30 - 8 + 2 * 1300 * s)));
    EXPECT_EQ(twice.top, int(std::floor(106 - 4 - 2 * 1456 * s)));
    EXPECT_EQ(twice.bottom, 106 - 4 - 1);
}

TEST(TextStyle, RenderingFillsThePlaneFirstAndRefusesWithoutAFont)
{
    RK_REQUIRE_TEXT_TEST_FONTS();
    auto draw = TextTestDraw();
    auto font = StyleTestFont(draw.Get(), "RKTestSans-Regular.ttf");
    const RKRect rect(0, 0, 16, 16);
    RKMatrix4x4 matrix;
    const uint16_t space = ' ';
    // A glyph with no outline leaves the plane filled with 255.
    auto style = NewStyle();
    style->SetValues(font.Get(), 12.0f, 1.0f, 0, 0, 0, 0, 96, 1, nullptr);
    auto plane = Plane(rect, 7);
    style->RenderGlyph(RKInterfacePtr<IRKAlphaSurface>(plane.Get()), &space, &matrix, nullptr);
    EXPECT_EQ(InkOf(plane.Get(), rect).amount, 0.0);
    // No font: the plane is not touched.
    auto none = NewStyle();
    auto untouched = Plane(rect, 0);
    none->RenderGlyph(RKInterfacePtr<IRKAlphaSurface>(untouched.Get()), &space, &matrix, nullptr);
    EXPECT_NEAR(InkOf(untouched.Get(), rect).amount, 16.0 * 16.0, 1e-9);
}

TEST(TextStyle, AccessAnswersTheSnapshotAndTheTableMakesIt)
{
    RK_REQUIRE_TEXT_TEST_FONTS();
    auto draw = TextTestDraw();
    auto font = StyleTestFont(draw.Get(), "RKTestSans-Regular.ttf");
    RKInterfacePtr<IRKUnknown> made;
    made.Attach(RKTextStyle2::Create(nullptr));
    ASSERT_TRUE(made);
    RKInterfacePtr<IRKTextStyle2> style;
    ASSERT_TRUE(made.QueryInto(IID_IRKTextStyle2, style));
    RKInterfacePtr<IRKTextStyle2Access> access;
    ASSERT_TRUE(made.QueryInto(IID_IRKTextStyle2Access, access));
    auto* own = dynamic_cast<RKTextStyle2*>(style.Get());
    ASSERT_NE(own, nullptr);
    own->SetValues(font.Get(), 18.0f, 0.5f, 1, 0, 1, 2, 96, 1, nullptr);
    // A run of another kind gives nothing to copy.
    style->CopyFrom(nullptr);
    uint8_t bold = 0, italic = 9, outline = 0;
    int16_t baseline = 0;
    access->GetStyleFlags(&bold, &italic, &outline, &baseline);
    EXPECT_EQ(bold, 1);
    EXPECT_EQ(italic, 0);
    EXPECT_EQ(outline, 1);
    EXPECT_EQ(baseline, 2);
    EXPECT_EQ(access->GetSize(), 18.0f);
    EXPECT_EQ(access->GetFont().Get(), static_cast<IRKTextFont*>(font.Get()));

    // A raised or lowered run draws at two thirds of its size, bold in
    // outline mode, the width scale kept.
    own->SetValues(font.Get(), 18.0f, 0.5f, 1, 0, 0, 2, 96, 1, nullptr);
    own->UpdateTransform();
    RKInterfacePtr<IRKTextTransform> t = own->GetTransform();
    ASSERT_TRUE(t);
    EXPECT_NEAR(t->GetSize(), 18.0f * 0.66f, 1e-4);
    EXPECT_TRUE(t->IsOutline());
    const int16_t boldWeight = t->GetWeight();
    EXPECT_LT(boldWeight, 0);
    EXPECT_EQ(t->GetWidthScale(), 0.5f);
    // Outlined as well: the stroke is a 240th of the size in thousandths
    // with the bold weight added.
    own->SetValues(font.Get(), 18.0f, 0.5f, 1, 0, 1, 2, 96, 1, t.Get());
    own->UpdateTransform();
    EXPECT_EQ(t->GetWeight(), int16_t(int32_t(18000.0f * 0.66f / 240.0f) - boldWeight));
    // Outlined alone, small: never under 50.
    own->SetValues(font.Get(), 4.0f, 1.0f, 0, 0, 1, 0, 96, 1, t.Get());
    own->UpdateTransform();
    EXPECT_EQ(t->GetWeight(), 50);
    EXPECT_FALSE(t->IsOutline());
}

TEST(TextStyle, RenderInfoDiffersByAnyByteOffsetOrWidth)
{
    RKTextRenderInfo a, b;
    EXPECT_FALSE(a.Differs(b));
    uint8_t settings[32] = {};
    settings[31] = 1;
    b.SetSettings(settings);
    EXPECT_TRUE(a.Differs(b));
    EXPECT_TRUE(a.SettingsDiffer(settings));
    a.SetSettings(settings);
    EXPECT_FALSE(a.Differs(b));
    // Negative zero is another byte pattern but the same offset.
    b.SetOffset(RKFloatPoint(-0.0f, 0.0f));
    EXPECT_FALSE(a.Differs(b));
    b.SetOffset(RKFloatPoint(0.5f, 0.0f));
    EXPECT_TRUE(a.Differs(b));
    a.SetOffset(b.GetOffset());
    b.SetWidth(3.0f);
    EXPECT_TRUE(a.WidthDiffers(3.0f) && a.Differs(b));
    b.Reset();
    a.Reset();
    EXPECT_FALSE(a.Differs(b));
}
