// Families and the manager's filing, without a drawing module.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rklib2/RKText/RKTextFont.h"
#include "rklib2/RKText/RKTextFontFamilyMan.h"
#include "rklib2/RKText/RKTextFontMan.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKTrace.h"

namespace {

RKInterfacePtr<RKTextFont> FamilyFont(const char* nameText, int16_t id)
{
    RKInterfacePtr<RKTextFont> font;
    font.Attach(new RKTextFont(nullptr));
    font->ParseNames(nameText);
    font->SetId(id);
    return font;
}

RKInterfacePtr<RKTextFontFamilyMan> Family(const char* name)
{
    RKInterfacePtr<RKTextFontFamilyMan> family;
    family.Attach(dynamic_cast<RKTextFontFamilyMan*>(RKTextFontFamilyMan::Create(name)));
    return family;
}

std::string FamilyName(IRKDrawObject* object)
{
    RKInterfacePtr<IRKTextFontFamilyMan> family;
    if (!object || !object->QueryInterface(IID_IRKTextFontFamilyMan, family.GetVoidAddressOf()))
        return "";
    return family->GetName();
}

} // namespace

TEST(TextFontFamilies, SelectBestFontByWeightThenSlant)
{
    auto family = Family("Sans");
    auto regular = FamilyFont("Sans|Sans|Regular", 10);
    auto italic = FamilyFont("Sans Italic|Sans|Italic", 11);
    family->Add(regular.Get());
    family->Add(italic.Get());
    struct Case {
        int32_t wanted;
        bool exact;
        int16_t id;
        int32_t code;
    } cases[] = {
        {7, false, 10, 4},  {23, false, 11, 20}, {4, false, 10, 4}, {20, true, 11, 20},
        {7, true, -1, 0},   {36, false, 11, 20}, {9, false, 10, 4},
    };
    for (const Case& c : cases) {
        int32_t code = c.wanted;
        EXPECT_EQ(family->SelectBestFont(&code, c.exact), c.id) << c.wanted;
        EXPECT_EQ(code, c.code) << c.wanted;
    }
    // The order of filing does not change the answers.
    auto reversed = Family("Sans");
    reversed->Add(italic.Get());
    reversed->Add(regular.Get());
    int32_t code = 7;
    EXPECT_EQ(reversed->SelectBestFont(&code, false), 10);
    code = 23;
    EXPECT_EQ(reversed->SelectBestFont(&code, false), 11);
    auto empty = Family("None");
    code = 4;
    EXPECT_EQ(empty->SelectBestFont(&code, false), -1);
    EXPECT_EQ(code, 0);
}

TEST(TextFontFamilies, FamiliesFileOnlyFontsAndKeepTheFirstOfEqualOnes)
{
    auto family = Family("Sans");
    EXPECT_EQ(family->Insert(family.Get()), -1);
    EXPECT_EQ(family->GetCount(), 0);
    auto first = FamilyFont("Sans|Sans|Bold", 1);
    auto same = FamilyFont("Sans|Sans|Bold", 2); // another file, the same face
    family->Add(first.Get());
    family->Add(same.Get());
    EXPECT_EQ(family->GetCount(), 1);
    EXPECT_EQ(family->GetCurrentId(), 1);
    // A family equals a family of its name, and a font of its family.
    EXPECT_TRUE(family->IsEqual(Family("Sans").Get()));
    EXPECT_FALSE(family->IsEqual(Family("sans").Get()));
    EXPECT_TRUE(family->IsEqual(FamilyFont("X|SANS|Y", 5).Get()));
    EXPECT_FALSE(family->IsEqual(FamilyFont("X|Serif|Y", 5).Get()));
    RKInterfacePtr<IRKDrawObject> asObject;
    EXPECT_TRUE(family->QueryInterface(IID_IRKDrawObject, asObject.GetVoidAddressOf()));
    EXPECT_EQ(asObject->GetId(), family->GetId());
    EXPECT_NE(Family("A")->GetId(), Family("B")->GetId());
}

TEST(TextFontFamilies, ManagerFilesByFamilyNameIgnoringCase)
{
    RKInterfacePtr<RKTextFontMan> manager;
    manager.Attach(new RKTextFontMan(nullptr));
    EXPECT_EQ(manager->GetScreenDpi(), 96.0f);
    const float points = 12.0f, pixels = 16.0f;
    EXPECT_FLOAT_EQ(manager->PointsToPixels(&points), 16.0f);
    EXPECT_FLOAT_EQ(manager->PixelsToPoints(&pixels), 12.0f);

    EXPECT_FALSE(manager->GetDefaultFamily());
    EXPECT_FALSE(manager->GetSymbolFamily());
    auto a = FamilyFont("DejaVu Sans|DejaVu Sans|Book", 1);
    auto b = FamilyFont("DejaVu Sans Bold|DEJAVU SANS|Bold", 2);
    auto c = FamilyFont("Liberation Serif|Liberation Serif|Regular", 3);
    EXPECT_EQ(manager->Insert(a.Get()), -1);
    EXPECT_EQ(manager->Insert(b.Get()), -1);
    EXPECT_EQ(manager->GetCount(), 1);
    RKInterfacePtr<IRKDrawObject> found;
    found.Attach(manager->FindFamily("dejavu sans"));
    EXPECT_EQ(FamilyName(found.Get()), "DejaVu Sans");
    RKInterfacePtr<IRKTextFontFamilyMan> family;
    ASSERT_TRUE(found->QueryInterface(IID_IRKTextFontFamilyMan, family.GetVoidAddressOf()));
    EXPECT_EQ(dynamic_cast<RKTextFontFamilyMan*>(family.Get())->GetCount(), 2);
    // No "Times New Roman" and no stand-in: the newest family.
    EXPECT_EQ(FamilyName(manager->GetDefaultFamily().Get()), "DejaVu Sans");
    manager->Insert(c.Get());
    EXPECT_EQ(manager->GetCount(), 2);
    // The Windows faces find their stand-ins; "Symbol" has none filed here.
    found.Attach(manager->FindFamily("Times New Roman"));
    EXPECT_EQ(FamilyName(found.Get()), "Liberation Serif");
    found.Attach(manager->FindFamily("Arial"));
    EXPECT_FALSE(found);
    found.Attach(manager->FindFamily("Verdana"));
    EXPECT_FALSE(found);
    EXPECT_EQ(FamilyName(manager->GetDefaultFamily().Get()), "Liberation Serif");
    EXPECT_EQ(FamilyName(manager->GetSymbolFamily().Get()), "Liberation Serif");
    auto symbol = FamilyFont("Standard Symbols PS|Standard Symbols PS|Regular", 4);
    manager->Insert(symbol.Get());
    EXPECT_EQ(FamilyName(manager->GetSymbolFamily().Get()), "Standard Symbols PS");
    // A family's own object filed through the manager is refused.
    EXPECT_EQ(manager->Insert(family.Get()), -1);
    EXPECT_EQ(manager->GetCount(), 3);

    // Without a current family there is nothing to draw or measure with.
    const int32_t x = 0, y = 0;
    RKRect r;
    EXPECT_EQ(manager->DrawText(&x, &y, "abc"), 0);
    EXPECT_EQ(manager->MeasureText("abc", r, 0), 0);
    EXPECT_EQ(manager->GetCurrentFont(), nullptr);
    EXPECT_EQ(manager->GetFontTransform(nullptr), nullptr);

    std::vector<std::string> traces;
    RKSetTraceCapture([&](const std::string& text) { traces.push_back(text); });
    manager->TraceFamilies();
    RKSetTraceCapture({});
    ASSERT_EQ(traces.size(), 3u);
    EXPECT_NE(traces[0].find(", 01, Standard Symbols PS"), std::string::npos) << traces[0];
    EXPECT_NE(traces[0].find("Family : 0x"), std::string::npos);
}

TEST(TextFontFamilies, CreatorNeedsTheDrawingModule)
{
    std::vector<std::string> traces;
    RKSetTraceCapture([&](const std::string& text) { traces.push_back(text); });
    EXPECT_EQ(RKTextFontMan::Create(nullptr), nullptr);
    RKSetTraceCapture({});
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_NE(traces[0].find("rklib2/RKText/RKTextFontMan.cpp("), std::string::npos) << traces[0];
    EXPECT_NE(traces[0].find("Need an IRKDrawText to create this object!!\n"), std::string::npos);
}
