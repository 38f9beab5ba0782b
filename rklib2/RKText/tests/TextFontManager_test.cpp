// The font manager over the real drawing module: folders and the system
// set, the stand-ins of the Windows faces, the cache of loaded fonts,
// drawing and measuring with the current font.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/RKSysFontConfig.h"
#include "rklib2/RKText/IRKTextFontFamilyMan.h"
#include "rklib2/RKText/IRKTextTransformMan.h"
#include "rklib2/RKText/RKReferencedData.h"
#include "rklib2/RKText/RKTextFont.h"
#include "rklib2/RKText/RKTextFontMan.h"
#include "rklib2/RKText/RKTextTransform.h"
#include "rklib2/RKText/tests/TextFontTestSupport.h"
#include "rklib2/RKUtil2/RKTrace.h"
#include "testsupport/RKTestTempDir.h"

namespace {

RKInterfacePtr<RKTextFontMan> Manager(RKDraw* draw)
{
    RKInterfacePtr<RKTextFontMan> manager;
    manager.Attach(new RKTextFontMan(static_cast<IRKDrawText*>(draw)));
    return manager;
}

RKInterfacePtr<IRKTextFontFamilyMan> FamilyOf(IRKTextFontMan* manager, const char* name)
{
    RKInterfacePtr<IRKDrawObject> object;
    object.Attach(manager->FindFamily(name));
    RKInterfacePtr<IRKTextFontFamilyMan> family;
    object.QueryInto(IID_IRKTextFontFamilyMan, family);
    return family;
}

RKInterfacePtr<RKTextFont> Registered(RKDraw* draw, const std::string& path)
{
    RKInterfacePtr<RKTextFont> font;
    font.Attach(new RKTextFont(static_cast<IRKDrawText*>(draw)));
    const int16_t option = 2;
    font->RegisterFile(path.c_str(), &option);
    return font;
}

void CopyFile(const std::string& from, const std::string& to)
{
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    out << in.rdbuf();
}

} // namespace

TEST(TextFontManager, FolderGivesOneFontPerFontFile)
{
    RK_REQUIRE_TEXT_TEST_FONTS();
    auto draw = TextTestDraw();
    auto manager = Manager(draw.Get());
    RKTestTempDir dir;
    CopyFile(TextTestFont("RKTestSans-Regular.ttf"), dir.Path() + "/face.ttf");
    CopyFile(TextTestFont("notes.txt"), dir.Path() + "/readme.txt");
    ASSERT_EQ(mkdir((dir.Path() + "/sub").c_str(), 0755), 0);
    EXPECT_EQ(manager->AddFontFolder(dir.Path().c_str()), 1);
    EXPECT_EQ(manager->AddFontFolder(""), 0);
    EXPECT_EQ(manager->AddFontFolder(nullptr), 0);
    EXPECT_EQ(manager->AddFontFolder((dir.Path() + "/missing").c_str()), 0);
    auto family = FamilyOf(manager.Get(), "RKTest Sans");
    ASSERT_TRUE(family);

    // The fixture folder: every ".ttf" gives a font (the damaged one with
    // empty names); the regular face, already filed, is kept once.
    auto oracle = TextTestFontOracle();
    int16_t count = manager->AddFontFolder(TextTestFontFolder().c_str());
    EXPECT_EQ(count, int16_t(oracle.size() + 1));
    family = FamilyOf(manager.Get(), "rktest sans");
    ASSERT_TRUE(family);
    EXPECT_EQ(dynamic_cast<RKDrawObjectMan*>(family.Get())->GetCount(), 2);
    int32_t code = 23;
    int16_t id = family->SelectBestFont(&code, true);
    EXPECT_GE(id, RKTextFont::kFirstProvisionalId);
    EXPECT_EQ(code, 23);
}

TEST(TextFontManager, SystemFontsAndTheWindowsFaces)
{
    auto draw = TextTestDraw();
    auto manager = Manager(draw.Get());
    int expected = 0;
    for (const std::string& file : RKSysFontConfig::Get().GetFontFiles()) {
        std::string lower = file;
        for (char& c : lower)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        if (lower.ends_with(".ttf") || lower.ends_with(".pfb") || lower.ends_with(".t1"))
            ++expected;
    }
    ASSERT_GT(expected, 10);
    EXPECT_EQ(manager->AddSystemFonts(), expected);
    struct Case {
        const char* face;
        const char* family;
    } cases[] = {{"Arial", "Liberation Sans"},     {"Helvetica", "Liberation Sans"},
                 {"Times New Roman", "Liberation Serif"}, {"Courier New", "Liberation Mono"},
                 {"Symbol", "Standard Symbols PS"},  {"DejaVu Sans", "DejaVu Sans"}};
    for (const Case& c : cases) {
        auto family = FamilyOf(manager.Get(), c.face);
        ASSERT_TRUE(family) << c.face;
        EXPECT_STREQ(family->GetName(), c.family) << c.face;
    }
    EXPECT_FALSE(FamilyOf(manager.Get(), "Verdana"));
    RKInterfacePtr<IRKTextFontFamilyMan> family;
    manager->GetDefaultFamily().QueryInto(IID_IRKTextFontFamilyMan, family);
    ASSERT_TRUE(family);
    EXPECT_STREQ(family->GetName(), "Liberation Serif");
    manager->GetSymbolFamily().QueryInto(IID_IRKTextFontFamilyMan, family);
    ASSERT_TRUE(family);
    EXPECT_STREQ(family->GetName(), "Standard Symbols PS");

    // The four Liberation Sans faces, chosen by weight and style.
    family = FamilyOf(manager.Get(), "Arial");
    for (int32_t wanted : {4, 7, 20, 23}) {
        int32_t code = wanted;
        EXPECT_GE(family->SelectBestFont(&code, true), 0) << wanted;
        EXPECT_EQ(code, wanted);
    }
    // The Symbol clone loads as Type 1 and draws its own encoding.
    RKInterfacePtr<IRKDrawObject> object;
    object.Attach(family->GetCurrent());
    manager->GetSymbolFamily().QueryInto(IID_IRKTextFontFamilyMan, family);
    RKDrawObjectPosition position = nullptr;
    RKInterfacePtr<IRKDrawObject> first;
    first.Attach(family->GetFirst(position));
    RKInterfacePtr<IRKTextFont> symbol;
    ASSERT_TRUE(first.QueryInto(IID_IRKTextFont, symbol));
    EXPECT_EQ(symbol->GetFormat(), 2);
    ASSERT_TRUE(manager->AcquireFont(symbol.Get()));
    EXPECT_TRUE(symbol->IsLoaded());
    EXPECT_GT(symbol->GetUnitsPerEm(), 0);
}

namespace {

// Every family in list order with its fonts in order and its current font,
// by names, format and weight code.
std::string DescribeFamilies(IRKDrawObjectMan* manager)
{
    std::string text;
    RKDrawObjectPosition at = nullptr;
    for (IRKDrawObject* raw = manager->GetFirst(at); raw; raw = manager->GetNext(at)) {
        RKInterfacePtr<IRKDrawObject> object;
        object.Attach(raw);
        RKInterfacePtr<IRKTextFontFamilyMan> family;
        object.QueryInto(IID_IRKTextFontFamilyMan, family);
        RKInterfacePtr<IRKDrawObjectMan> fonts;
        object.QueryInto(IID_IRKDrawObjectMan, fonts);
        text += std::string("[") + (family ? family->GetName() : "?") + "]";
        RKDrawObjectPosition inner = nullptr;
        for (IRKDrawObject* f = fonts ? fonts->GetFirst(inner) : nullptr; f; f = fonts->GetNext(inner)) {
            RKInterfacePtr<IRKDrawObject> held;
            held.Attach(f);
            RKInterfacePtr<IRKTextFont> font;
            held.QueryInto(IID_IRKTextFont, font);
            text += std::string(" ") + font->GetFullName() + "/" + font->GetStyleName() + "/" +
                    std::to_string(font->GetFormat()) + "/" + std::to_string(font->GetWeightCode());
        }
        RKInterfacePtr<IRKDrawObject> current;
        current.Attach(fonts ? fonts->GetCurrent() : nullptr);
        RKInterfacePtr<IRKTextFont> currentFont;
        current.QueryInto(IID_IRKTextFont, currentFont);
        text += std::string(" current ") + (currentFont ? currentFont->GetFullName() : "none") + "\n";
    }
    return text;
}

} // namespace

TEST(TextFontManager, SystemFontsRegisteredWhenNeededAnswerAsRegisteredAtOnce)
{
    RK_REQUIRE_TEXT_TEST_FONTS();
    auto draw = TextTestDraw();
    // Whatever consults the manager first sees the system fonts, in the
    // order an immediate registration gives, before its own effect.
    struct Case {
        const char* first;
        std::function<std::string(RKTextFontMan*)> consult;
    } cases[] = {
        {"find a family", [](RKTextFontMan* m) { return std::string(FamilyOf(m, "Arial") ? "found" : "none"); }},
        {"the default family",
         [](RKTextFontMan* m) {
             RKInterfacePtr<IRKTextFontFamilyMan> family;
             m->GetDefaultFamily().QueryInto(IID_IRKTextFontFamilyMan, family);
             return std::string(family ? family->GetName() : "none");
         }},
        {"walk the list", [](RKTextFontMan* m) { return DescribeFamilies(static_cast<IRKDrawObjectMan*>(m)); }},
        {"the current id", [](RKTextFontMan* m) { return std::to_string(m->GetCurrentId()); }},
        {"the current font",
         [](RKTextFontMan* m) {
             RKInterfacePtr<IRKTextFont> font;
             font.Attach(m->GetCurrentFont());
             return std::string(font ? font->GetFullName() : "none");
         }},
        {"a data font",
         [](RKTextFontMan* m) {
             auto data = TextTestData(TextTestFileBytes(TextTestFont("RKTestSans-Regular.ttf")));
             return std::string(m->AddFontData(data.Get(), 3, 3) ? "added" : "refused");
         }},
        {"a font file", [](RKTextFontMan* m) { return std::string(m->AddFontFile(TextTestFont("RKTestBox.ttf").c_str()) ? "added" : "refused"); }},
        {"the system fonts again", [](RKTextFontMan* m) { return std::to_string(m->AddSystemFonts()); }},
    };
    for (const Case& c : cases) {
        auto now = Manager(draw.Get());
        auto later = Manager(draw.Get());
        auto uncounted = Manager(draw.Get());
        const int16_t count = now->AddSystemFonts();
        EXPECT_EQ(later->AddSystemFontsWhenNeeded(), count) << c.first;
        auto alsoNow = Manager(draw.Get());
        alsoNow->AddSystemFonts();
        uncounted->AddSystemFontsLater();
        EXPECT_EQ(uncounted->GetCount(), 0) << "nothing is read before it is needed";
        EXPECT_EQ(c.consult(uncounted.Get()), c.consult(alsoNow.Get())) << c.first << ", uncounted";
        EXPECT_EQ(uncounted->GetCount(), alsoNow->GetCount()) << c.first << ", uncounted";
        EXPECT_TRUE(later->HasPendingSystemFonts());
        EXPECT_EQ(later->GetCount(), 0) << "nothing is read before it is needed";
        EXPECT_EQ(c.consult(later.Get()), c.consult(now.Get())) << c.first;
        EXPECT_FALSE(later->HasPendingSystemFonts()) << c.first;
        EXPECT_EQ(later->GetCount(), now->GetCount()) << c.first;
        EXPECT_EQ(DescribeFamilies(static_cast<IRKDrawObjectMan*>(later.Get())),
                  DescribeFamilies(static_cast<IRKDrawObjectMan*>(now.Get())))
            << c.first;
    }
}

TEST(TextFontManager, CacheKeepsUnusedFontsUntilFiftyAreLoaded)
{
    RK_REQUIRE_TEXT_TEST_FONTS();
    auto draw = TextTestDraw();
    auto manager = Manager(draw.Get());
    std::vector<RKInterfacePtr<RKTextFont>> fonts;
    for (int i = 0; i < 52; ++i)
        fonts.push_back(Registered(draw.Get(), TextTestFont(i % 2 ? "RKTestSans-Regular.ttf" : "RKTestBox.ttf")));
    std::vector<std::string> traces;
    RKSetTraceCapture([&](const std::string& text) { traces.push_back(text); });
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(manager->AcquireFont(fonts[size_t(i)].Get())) << i;
    EXPECT_EQ(manager->GetLoadedCount(), 50);
    ASSERT_FALSE(traces.empty());
    EXPECT_NE(traces.back().find("Loaded font RKTest Sans Regular, 50 loaded\n"), std::string::npos) << traces.back();

    // With an empty cache a release at 50 evicts nothing.
    manager->ReleaseFont(fonts[0].Get());
    EXPECT_EQ(manager->GetLoadedCount(), 50);
    EXPECT_EQ(manager->GetCacheCount(), 1);
    // A hit takes the font out of the cache without loading.
    traces.clear();
    EXPECT_TRUE(manager->AcquireFont(fonts[0].Get()));
    EXPECT_EQ(manager->GetCacheCount(), 0);
    EXPECT_EQ(manager->GetLoadedCount(), 50);
    EXPECT_NE(traces[0].find("Font cache hit: RKTest Box Regular\n"), std::string::npos) << traces[0];
    manager->ReleaseFont(fonts[0].Get());
    manager->ReleaseFont(fonts[1].Get()); // evicts font 0 first
    EXPECT_FALSE(fonts[0]->IsLoaded());
    EXPECT_TRUE(fonts[1]->IsLoaded());
    EXPECT_EQ(manager->GetLoadedCount(), 49);
    EXPECT_EQ(manager->GetCacheCount(), 1);
    // Fonts in use stay loaded beyond 50.
    ASSERT_TRUE(manager->AcquireFont(fonts[50].Get()));
    ASSERT_TRUE(manager->AcquireFont(fonts[51].Get()));
    EXPECT_EQ(manager->GetLoadedCount(), 51);
    RKSetTraceCapture({});

    // A font that cannot load, with nothing to load from, empties nothing.
    RKInterfacePtr<RKTextFont> nothing;
    nothing.Attach(new RKTextFont(static_cast<IRKDrawText*>(draw.Get())));
    EXPECT_FALSE(manager->AcquireFont(nothing.Get()));
    EXPECT_EQ(manager->GetCacheCount(), 1);
    // An unreadable file tries every cached font first, then gives up.
    auto unreadable = Registered(draw.Get(), TextTestFont("RKTestDamaged.ttf"));
    EXPECT_FALSE(manager->AcquireFont(unreadable.Get()));
    EXPECT_EQ(manager->GetCacheCount(), 0);
    EXPECT_FALSE(fonts[1]->IsLoaded());
}

TEST(TextFontManager, DataFontsAreCountedAndLoadAgainAfterEviction)
{
    RK_REQUIRE_TEXT_TEST_FONTS();
    auto draw = TextTestDraw();
    auto manager = Manager(draw.Get());
    RKInterfacePtr<IRKReferencedData> data = TextTestData(TextTestFileBytes(TextTestFont("RKTestSans-Regular.ttf")));
    EXPECT_TRUE(manager->AddFontData(data.Get(), 3, 3));
    EXPECT_EQ(manager->GetLoadedCount(), 1);
    auto family = FamilyOf(manager.Get(), "RKTest Sans");
    ASSERT_TRUE(family);
    RKInterfacePtr<IRKDrawObject> object;
    object.Attach(family->GetCurrent());
    RKInterfacePtr<IRKTextFont> font;
    ASSERT_TRUE(object.QueryInto(IID_IRKTextFont, font));
    EXPECT_TRUE(font->IsLoaded());
    EXPECT_TRUE(manager->AcquireFont(font.Get())); // loaded: a hit
    manager->ReleaseFont(font.Get());
    EXPECT_TRUE(manager->EvictOldest());
    EXPECT_EQ(manager->GetLoadedCount(), 0);
    EXPECT_FALSE(font->IsLoaded());
    EXPECT_TRUE(manager->AcquireFont(font.Get()));
    EXPECT_TRUE(font->IsLoaded());
    EXPECT_EQ(manager->GetLoadedCount(), 1);
    // Bytes that are no font add nothing, and say so by result only.
    RKInterfacePtr<IRKUnknown> made;
    made.Attach(RKReferencedData::Create(nullptr));
    made.QueryInto(IID_IRKReferencedData, data);
    EXPECT_TRUE(manager->AddFontData(data.Get(), 3, 3));
    EXPECT_EQ(manager->GetLoadedCount(), 1);
}

TEST(TextFontManager, DrawsAndMeasuresWithTheCurrentTransform)
{
    RK_REQUIRE_TEXT_TEST_FONTS();
    auto draw = TextTestDraw();
    auto manager = Manager(draw.Get());
    RKInterfacePtr<IRKTextFont> font = manager->AddFontFile(TextTestFont("RKTestSans-Regular.ttf").c_str());
    ASSERT_TRUE(font);
    ASSERT_TRUE(manager->AcquireFont(font.Get()));
    auto family = FamilyOf(manager.Get(), "RKTest Sans");
    ASSERT_TRUE(family);
    manager->SelectCurrent(family->GetId());
    const int32_t x = 10, y = 40;
    RKRect r;
    // A font without a current transform draws nothing.
    EXPECT_EQ(manager->DrawText(&x, &y, "AB"), 0);
    EXPECT_EQ(manager->MeasureText("AB", r, 0), 0);

    RKInterfacePtr<IRKTextTransformMan> transforms;
    transforms.Attach(font->GetTransformMan());
    const float points = 48.0f;
    const int16_t weight = 0, dpi = 96;
    RKInterfacePtr<IRKTextTransform> t;
    t.Attach(transforms->CreateTransform(&points, &weight, &dpi));
    RKInterfacePtr<IRKDrawObjectMan> transformMan;
    transforms.QueryInto(IID_IRKDrawObjectMan, transformMan);
    RKInterfacePtr<IRKDrawObject> asObject;
    t.QueryInto(IID_IRKDrawObject, asObject);
    transformMan->Add(asObject.Get());
    RKInterfacePtr<IRKTextTransform> current;
    current.Attach(manager->GetFontTransform(nullptr));
    EXPECT_EQ(current.Get(), t.Get());
    RKInterfacePtr<IRKTextFont> currentFont;
    currentFont.Attach(manager->GetCurrentFont());
    EXPECT_EQ(currentFont.Get(), font.Get());

    // Measured through the manager as through the drawing module itself.
    int32_t advance = manager->MeasureText("AB", r, 0);
    const int32_t flag = 0, extra = 0;
    const int16_t id = asObject->GetId();
    RKRect direct;
    EXPECT_EQ(draw->MeasureText(&flag, &extra, &id, "AB", direct), advance);
    EXPECT_EQ(r, direct);
    // 48 pt at 96 dpi is 64 px per em: A and B advance 2300 of 2048 units.
    EXPECT_NEAR(advance, 2300.0 * 64.0 / 2048.0, 1.0);
    EXPECT_EQ(manager->MeasureTextW(u"AB", r, 0x100), advance);
    EXPECT_EQ(manager->MeasureText("", r, 0), 0);

    // Drawing into an 8-bit target paints ink where the measure said.
    std::vector<uint8_t> pixels(200 * 100, 255);
    RKDrawBitmapDescriptor bitmap;
    bitmap.pitch = 200;
    bitmap.height = -100;
    bitmap.bits = pixels.data();
    const int16_t left = 0, top = 0, width = 200, height = 100, bits = 8, inverted = 1;
    draw->SetTargetBitmap(&bitmap, &left, &top, &width, &height, &bits, &inverted);
    EXPECT_EQ(manager->DrawText(&x, &y, "AB"), advance);
    int inked = 0;
    for (uint8_t p : pixels)
        inked += p < 128;
    EXPECT_GT(inked, 500);
    EXPECT_EQ(manager->DrawTextW(&x, &y, u""), 0);

    // Outline mode widens every advance by its extra.
    t->SetOutlineOn(0);
    dynamic_cast<RKTextTransform*>(t.Get())->Select();
    RKRect outlined;
    EXPECT_GT(manager->MeasureText("AB", outlined, 0), advance);
    EXPECT_GT(outlined.right, direct.right);
}
