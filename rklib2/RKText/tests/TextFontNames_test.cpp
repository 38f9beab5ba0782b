// Fonts without a drawing module: extensions, names, weights, code pages,
// provisional ids and equality.
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "rklib2/RKText/RKTextFont.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"

namespace {

RKInterfacePtr<RKTextFont> NamedFont(const char* nameText)
{
    RKInterfacePtr<RKTextFont> font;
    font.Attach(new RKTextFont(nullptr));
    font->ParseNames(nameText);
    return font;
}

} // namespace

TEST(TextFontNames, FormatFromExtension)
{
    RKInterfacePtr<RKTextFont> font = NamedFont("");
    struct Case {
        const char* path;
        int16_t format;
    } cases[] = {
        {"C:\\Fonts\\ARIAL.TTF", 3}, {"/x/a.ttf", 3},        {"/x/a.pfb", 2},    {"/x/a.PFB", 2},
        {"/x/a.dtf", 0},             {"/x/a.t1", 2},         {"/x/noextension", -1},
        {"/x.y/noextension", -1},    {"c:\\x.y\\file", -1}, {"/x/a.otf", -1},   {"/x/a.ttf.bak", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(font->FormatFromExtension(c.path), c.format) << c.path;
    EXPECT_EQ(font->FormatFromExtension(nullptr), -1);
}

TEST(TextFontNames, WeightWordsInTheirOrder)
{
    struct Case {
        const char* style;
        int32_t code;
    } cases[] = {
        {"Bold Italic", 23},          {"ExtraBold", 8},     {"SemiBold Oblique", 38}, {"Demi", 6},
        {"Black Italic Oblique", 25}, {"Condensed", 4},     {"Thin", 1},              {"ultra light", 2},
        {"Light", 3},                 {"Regular", 4},       {"Medium", 5},            {"Ultra Bold", 8},
        {"Heavy", 9},                 {"Oblique", 36},      {"", 4},                  {"Book Italic", 20},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RKTextFont::ParseWeight(c.style, 4), c.code) << c.style;
    // No weight word keeps the weight it had.
    EXPECT_EQ(RKTextFont::ParseWeight("Condensed", 7), 7);
}

TEST(TextFontNames, NameTextFieldsAndAlternates)
{
    RKInterfacePtr<RKTextFont> font = NamedFont("Sans Bold|Sans|Bold|2|Sans Negreta|Sans Fett");
    EXPECT_STREQ(font->GetFullName(), "Sans Bold");
    EXPECT_STREQ(font->GetFamilyName(), "Sans");
    EXPECT_STREQ(font->GetStyleName(), "Bold");
    EXPECT_EQ(font->GetWeightCode(), 7);
    EXPECT_FALSE(font->IsSlanted());
    ASSERT_EQ(font->GetAlternateNameCount(), 2);
    RKTextFontNamePosition position = nullptr;
    EXPECT_STREQ(font->GetFirstAlternateName(&position), "Sans Negreta");
    EXPECT_STREQ(font->GetNextAlternateName(&position), "Sans Fett");
    EXPECT_EQ(font->GetNextAlternateName(&position), nullptr);

    struct Case {
        const char* text;
        const char* full;
        const char* family;
        const char* style;
        int16_t alternates;
    } cases[] = {
        {"", "", "", "", 0},
        {"Only", "Only", "", "", 0},
        {"A|B", "A", "B", "", 0},
        {"A|B|Italic|x|C", "A", "B", "Italic", 0},
        {"A|B|C|-3|D", "A", "B", "C", 0},
        {"A|B|C|5|D", "A", "B", "C", 1}, // as many as there are
        {"A|B|C|1|D|E", "A", "B", "C", 1},
    };
    for (const Case& c : cases) {
        RKInterfacePtr<RKTextFont> f = NamedFont(c.text);
        EXPECT_STREQ(f->GetFullName(), c.full) << c.text;
        EXPECT_STREQ(f->GetFamilyName(), c.family) << c.text;
        EXPECT_STREQ(f->GetStyleName(), c.style) << c.text;
        EXPECT_EQ(f->GetAlternateNameCount(), c.alternates) << c.text;
    }
    RKInterfacePtr<RKTextFont> italic = NamedFont("A|B|Bold Italic");
    EXPECT_TRUE(italic->IsSlanted());
}

TEST(TextFontNames, UntitledTakesTheFileNameAndType1TheFullName)
{
    // Registering without a drawing module keeps the path and gives no id.
    for (const char* family : {"Untitled", "untitled", "UNTITLED"}) {
        RKInterfacePtr<RKTextFont> font;
        font.Attach(new RKTextFont(nullptr));
        const int16_t option = 2;
        ASSERT_TRUE(font->RegisterFile("C:\\Fonts\\My Face.ttf", &option));
        EXPECT_EQ(font->GetId(), -1);
        EXPECT_FALSE(font->IsLoaded());
        EXPECT_EQ(font->GetFormat(), 3);
        font->ParseNames((std::string("Something|") + family + "|Regular").c_str());
        EXPECT_STREQ(font->GetFullName(), "My Face") << family;
        EXPECT_STREQ(font->GetFamilyName(), "My Face") << family;
    }
    RKInterfacePtr<RKTextFont> type1;
    type1.Attach(new RKTextFont(nullptr));
    ASSERT_TRUE(type1->RegisterFile("/fonts/a.pfb", nullptr));
    type1->ParseNames("Standard Symbols PS|StandardSymbolsPS|Regular");
    EXPECT_STREQ(type1->GetFamilyName(), "Standard Symbols PS");
    RKInterfacePtr<RKTextFont> other;
    other.Attach(new RKTextFont(nullptr));
    EXPECT_FALSE(other->RegisterFile("/fonts/a.fon", nullptr));
    EXPECT_FALSE(other->LoadFromFile("/fonts/a.ttf", nullptr)); // no drawing module
    EXPECT_FALSE(other->Load());
}

TEST(TextFontNames, CodePageChoice)
{
    const uint32_t latinCyrillic = 1u | 4u;
    struct Case {
        uint32_t bits;
        int32_t wanted;
        int32_t chosen;
    } cases[] = {
        {latinCyrillic, 1251, 1251}, {latinCyrillic, 1253, 1252}, {latinCyrillic, 932, 1252},
        {1u << 17, 1252, 932},       {0x80000001u, 1252, 42},     {1u << 31, 1251, 42},
        {0, 1252, 0},                {1u << 30, 1252, 1},         {1u << 8, 1258, 1258},
        {(1u << 21) | (1u << 16), 1250, 874}, {1u << 25, 1252, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RKTextFont::SelectCodePageFor(c.bits, c.wanted), c.chosen) << std::hex << c.bits << " " << c.wanted;
}

TEST(TextFontNames, ProvisionalIdsWrapInTheirRange)
{
    RKTextFont::SetNextProvisionalId(RKTextFont::kFirstProvisionalId);
    int16_t last = 0;
    for (int i = 0; i < 16384; ++i)
        last = RKTextFont::TakeProvisionalId();
    EXPECT_EQ(last, 0x7FFF);
    EXPECT_EQ(RKTextFont::TakeProvisionalId(), 0x4000);

    // Taken from several threads at once, no id is handed out twice within
    // one round of the range.
    RKTextFont::SetNextProvisionalId(RKTextFont::kFirstProvisionalId);
    std::vector<std::vector<int16_t>> taken(4);
    std::vector<std::thread> threads;
    for (auto& ids : taken)
        threads.emplace_back([&ids] {
            for (int i = 0; i < 4000; ++i)
                ids.push_back(RKTextFont::TakeProvisionalId());
        });
    for (auto& thread : threads)
        thread.join();
    std::set<int16_t> all;
    for (const auto& ids : taken)
        for (int16_t id : ids) {
            EXPECT_GE(id, 0x4000);
            all.insert(id);
        }
    EXPECT_EQ(all.size(), 16000u);
}

TEST(TextFontNames, EqualityByNamesAndMetrics)
{
    RKInterfacePtr<RKTextFont> a = NamedFont("Sans|Sans|Book|1|X");
    RKInterfacePtr<RKTextFont> b = NamedFont("Sans|Sans|Book|1|Y");
    EXPECT_TRUE(a->IsEqual(b.Get()));
    RKInterfacePtr<RKTextFont> c = NamedFont("Sans|sans|Book|1|X");
    EXPECT_FALSE(a->IsEqual(c.Get()));
    RKInterfacePtr<RKTextFont> d = NamedFont("Sans|Sans|Book");
    EXPECT_FALSE(a->IsEqual(d.Get()));
    EXPECT_FALSE(a->IsEqual(nullptr));
    // Without a record the engine value is 1; without bits, no code page.
    EXPECT_EQ(a->GetEngineValue(0), 1);
    EXPECT_EQ(a->SelectCodePage(1252), 0);
    EXPECT_FALSE(a->IsSymbolFont());
    EXPECT_FALSE(a->HasGlyph('A'));
}
