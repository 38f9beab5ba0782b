#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKGfxLib2/RKGfxFillColour.h"
#include "rklib2/RKGfxLib2/RKGfxFillGraduated.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKVector/RKColourScheme.h"
#include "rklib2/RKVector/RKPolygon.h"
#include "rklib2/RKVector/RKTemplateVector.h"
#include "rklib2/RKVector/RKVectorLibrary.h"
#include "rklib2/RKVector/RKVectorProperties.h"
#include "testsupport/RKTestTempDir.h"
#include "rklib2/RKVector/tests/RKVectorTestFixture.h"

namespace RKTemplateVectorTest {

using App = RKVectorTestFixture::TestApp;

RKInterfacePtr<IRKPolygon> Rect(float l, float t, float r, float b)
{
    RKInterfacePtr<IRKPolygon> p;
    p.Attach(new RKPolygon());
    const RKFloatRect rect(l, t, r, b);
    p->AddRectangle(&rect, false);
    return p;
}

RKInterfacePtr<IRKGfxFill> Colour(uint32_t colour, int32_t tag = 0)
{
    auto* c = new RKGfxFillColour();
    c->SetColour(colour);
    c->SetSchemeRef(tag);
    RKInterfacePtr<IRKGfxFill> f;
    f.Attach(static_cast<IRKGfxFill*>(c));
    return f;
}

uint32_t ColourOf(const RKInterfacePtr<IRKGfxFill>& f)
{
    RKInterfacePtr<IRKGfxFillColour> c;
    EXPECT_TRUE(f.QueryInto(IID_IRKGfxFillColour, c));
    return c ? c->GetColour() : 0xDEADu;
}

TEST(ColourScheme, MatchesTheExactPythonModel)
{
    RKTestTempDir dir;
    const std::string command =
        "/usr/bin/python3 " + RKTestSourceDir() + "/rklib2/RKVector/tests/hsl_oracle.py " + dir / "hsl.txt";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(dir / "hsl.txt");
    std::string line;
    int checked = 0;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string tag;
        uint32_t a = 0, b = 0, c = 0, d = 0;
        s >> tag >> a >> b;
        if (tag == "H")
            EXPECT_EQ(RKRgbToHsl(a), b) << std::hex << a;
        else if (tag == "B")
            EXPECT_EQ(RKHslToRgb(a), b) << std::hex << a;
        else {
            s >> c >> d;
            EXPECT_EQ(RKRecolour(a, b, c), d) << std::hex << a << " " << b << " " << c;
        }
        ++checked;
    }
    EXPECT_GT(checked, 1000);
}

TEST(ColourScheme, WorkedValues)
{
    EXPECT_EQ(RKRecolour(0x0000FF, 0xFF0000, 0x11), 0xFD0101u); // (1, 1, 253)
    EXPECT_EQ(RKRecolour(0x808080, 0x0000FF, 0x14), 0x7F7F7Fu);
    EXPECT_EQ(RKRgbToHsl(0x808080), 0x0080FFFFu);
    EXPECT_EQ(RKHslToRgb(RKRgbToHsl(0x808080)), 0x808080u);
    // 250 + 200 - 128 clamps to 255.
    const uint32_t light = 0x00FAFAFA;
    const uint32_t palette = RKHslToRgb(200u << 16);
    EXPECT_EQ((RKRgbToHsl(palette) >> 16) & 0xFF, 200u);
    EXPECT_EQ(RKRecolour(light, palette, 0x14), 0xFFFFFFu);
}

TEST(ColourScheme, RecolourFillUsesTheSlotOnceAndChecksTheCount)
{
    const uint32_t palette[2] = {0x00FF00, 0xFF0000};
    auto tagged = Colour(0x0000FF, 0x11);
    RKRecolourFill(tagged.Get(), palette, 2);
    EXPECT_EQ(ColourOf(tagged), 0xFD0101u);
    RKRecolourFill(tagged.Get(), palette, 2); // the tag is spent
    EXPECT_EQ(ColourOf(tagged), 0xFD0101u);
    auto beyond = Colour(0x0000FF, 0x21); // slot 2 of 2
    RKRecolourFill(beyond.Get(), palette, 2);
    EXPECT_EQ(ColourOf(beyond), 0x0000FFu);
    auto untouched = Colour(0x0000FF, 0x11);
    RKRecolourFill(untouched.Get(), nullptr, 2);
    RKRecolourFill(nullptr, palette, 2);
    EXPECT_EQ(ColourOf(untouched), 0x0000FFu);

    auto* g = new RKGfxFillGraduated();
    RKInterfacePtr<IRKGfxFill> graduated;
    graduated.Attach(static_cast<IRKGfxFill*>(g));
    const uint32_t stops[3] = {0x0000FF, 0x808080, 0x00FF00};
    g->SetColours(stops, 3);
    g->SetUseSchemeRefs(1);
    g->GetSchemeRefs()[0] = 0x11;
    g->GetSchemeRefs()[1] = 0x04; // slot 0, lightness of green (127)
    RKRecolourFill(graduated.Get(), palette, 2);
    const uint32_t* after = nullptr;
    int32_t n = 0;
    g->GetColours(&after, &n);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(after[0], 0xFD0101u);
    EXPECT_EQ(after[1], 0x7F7F7Fu);
    EXPECT_EQ(after[2], 0x00FF00u);
    EXPECT_FALSE(g->HasSchemeRefs());
}

TEST(TemplateVector, BoundsCentringAndCopies)
{
    App app;
    RKInterfacePtr<IRKTemplateVector> t;
    ASSERT_TRUE(app.app.CreateInstance(CLSID_RKTemplateVector, IID_IRKTemplateVector, t));
    t->SetSubVectorCount(3);
    auto square = Rect(0, 0, 10, 20);
    RKInterfacePtr<IRKVectorBrushProperties> brush;
    brush.Attach(new RKVectorBrushProperties());
    brush->SetFill(Colour(0x123456));
    t->SetSubVector(0, square, brush, RKInterfacePtr<IRKVectorPenProperties2>(), RKFloatPoint(10, 10));
    RKInterfacePtr<IRKVectorPenProperties2> pen;
    pen.Attach(new RKVectorPenProperties2());
    pen->SetWidth(4.0f); // half extent 2
    t->SetSubVector(1, Rect(0, 0, 16, 36), RKInterfacePtr<IRKVectorBrushProperties>(), pen, RKFloatPoint(12, 12));
    // Index 2 stays empty and is skipped.
    RKFloatRect b;
    t->GetBounds(b);
    EXPECT_EQ(b, RKFloatRect(10, 10, 30, 50));

    // Copies, not the objects given.
    RKInterfacePtr<IRKPolygon> p;
    RKInterfacePtr<IRKVectorBrushProperties> br;
    RKInterfacePtr<IRKVectorPenProperties2> pe;
    RKFloatPoint origin;
    t->GetSubVector(0, p, br, pe, origin);
    EXPECT_NE(p.Get(), square.Get());
    EXPECT_NE(br.Get(), brush.Get());
    EXPECT_FALSE(pe);
    EXPECT_EQ(origin, RKFloatPoint(10, 10));
    t->GetSubVector(3, p, br, pe, origin);
    EXPECT_FALSE(p);
    EXPECT_EQ(origin, RKFloatPoint(0, 0));

    t->SetOffset(RKFloatPoint(5, 6));
    RKInterfacePtr<IRKPolygon> first;
    t->GetFirstPolygon(first, true);
    first->GetBounds(b);
    EXPECT_EQ(b, RKFloatRect(15, 16, 25, 36));

    t->CentreOnOrigin();
    t->GetBounds(b);
    EXPECT_EQ(b, RKFloatRect(-10, -20, 10, 20));
    EXPECT_EQ(*t->GetOffset(), RKFloatPoint(0, 0));
    t->GetSubVector(0, p, br, pe, origin);
    EXPECT_EQ(origin, RKFloatPoint(-10, -20));
    // Already centred: origins stay, the offset is still cleared.
    t->SetOffset(RKFloatPoint(1, 1));
    t->CentreOnOrigin();
    t->GetSubVector(0, p, br, pe, origin);
    EXPECT_EQ(origin, RKFloatPoint(-10, -20));
    EXPECT_EQ(*t->GetOffset(), RKFloatPoint(0, 0));

    // Recoloured copies leave the stored fill tagged.
    brush->SetFill(Colour(0x0000FF, 0x11));
    t->SetSubVector(0, square, brush, RKInterfacePtr<IRKVectorPenProperties2>(), RKFloatPoint());
    const uint32_t palette[2] = {0, 0xFF0000};
    t->GetRecolouredSubVector(0, p, br, pe, origin, palette, 2);
    EXPECT_EQ(ColourOf(br->GetFillReference()), 0xFD0101u);
    t->GetSubVector(0, p, br, pe, origin);
    EXPECT_EQ(ColourOf(br->GetFillReference()), 0x0000FFu);

    t->SetName("Library\\Animals\\cat.plv");
    RKString name;
    t->GetName(name);
    EXPECT_STREQ(name.GetText(), "Library\\Animals\\cat.plv");
    // A new count invalidates the bounds; an explicit one is kept.
    t->SetSubVectorCount(0);
    t->GetBounds(b);
    t->SetBounds(RKFloatRect(1, 2, 3, 4));
    t->GetBounds(b);
    EXPECT_EQ(b, RKFloatRect(1, 2, 3, 4));
    t->GetFirstPolygon(first, false);
    EXPECT_FALSE(first);
}

} // namespace RKTemplateVectorTest
