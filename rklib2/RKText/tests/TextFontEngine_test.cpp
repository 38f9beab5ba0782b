// Fonts over the real drawing module and FreeType: loading with the format
// fallback, names, boxes and code pages against what fontTools reads from
// the same files, glyph records and advances against FreeType and HarfBuzz.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include <hb-ft.h>
#include <hb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/RKSysFontConfig.h"
#include "rklib2/RKText/IRKTextTransformMan.h"
#include "rklib2/RKText/RKReferencedData.h"
#include "rklib2/RKText/RKTextFont.h"
#include "rklib2/RKText/RKTextTransform.h"
#include "rklib2/RKText/tests/TextFontTestSupport.h"
#include "testsupport/RKTestTempDir.h"

namespace {

RKInterfacePtr<RKTextFont> LoadedFont(IRKDrawText* draw, const std::string& path, bool* loaded)
{
    RKInterfacePtr<RKTextFont> font;
    font.Attach(new RKTextFont(draw));
    const int16_t option = 2;
    *loaded = font->LoadFromFile(path.c_str(), &option);
    return font;
}

RKInterfacePtr<IRKTextTransform> TransformOf(RKTextFont* font, float points, int16_t dpi)
{
    RKInterfacePtr<IRKTextTransformMan> manager;
    manager.Attach(font->GetTransformMan());
    const int16_t weight = 0;
    RKInterfacePtr<IRKTextTransform> t;
    t.Attach(manager->CreateTransform(&points, &weight, &dpi));
    return t;
}

} // namespace

TEST(TextFontEngine, LoadedFontsMatchFontTools)
{
    RK_REQUIRE_TEXT_TEST_FONTS();
    auto draw = TextTestDraw();
    auto oracle = TextTestFontOracle();
    ASSERT_GE(oracle.size(), 7u);
    for (const auto& [file, info] : oracle) {
        bool loaded = false;
        auto font = LoadedFont(draw.Get(), TextTestFont(file), &loaded);
        ASSERT_TRUE(loaded) << file;
        EXPECT_TRUE(font->IsLoaded()) << file;
        EXPECT_GE(font->GetId(), 0) << file;
        EXPECT_EQ(font->GetUnitsPerEm(), info.upem) << file;
        if (file == "Untitled-Face.ttf") {
            EXPECT_STREQ(font->GetFamilyName(), "Untitled-Face");
            EXPECT_STREQ(font->GetFullName(), "Untitled-Face");
        } else {
            EXPECT_STREQ(font->GetFamilyName(), info.family.c_str()) << file;
            EXPECT_STREQ(font->GetFullName(), info.full.c_str()) << file;
        }
        EXPECT_STREQ(font->GetStyleName(), info.style.c_str()) << file;
        EXPECT_EQ(font->GetCodePageBits(), info.codePages) << file;
        // An all-zero head box is gathered from the glyphs of the first 256
        // codes (from 0xF000 for a symbol font).
        int box[4] = {info.box[0], info.box[1], info.box[2], info.box[3]};
        if (!box[0] && !box[1] && !box[2] && !box[3]) {
            bool first = true;
            for (const auto& [code, g] : info.glyphs) {
                if (g[1] == 0 && g[2] == 0 && g[3] == 0 && g[4] == 0)
                    continue;
                for (int i = 0; i < 4; ++i)
                    box[i] = first ? g[1 + i] : (i < 2 ? std::min(box[i], g[1 + i]) : std::max(box[i], g[1 + i]));
                first = false;
            }
        }
        EXPECT_EQ(font->GetBoxXMin(), box[0]) << file;
        EXPECT_EQ(font->GetBoxYMin(), box[1]) << file;
        EXPECT_EQ(font->GetBoxXMax(), box[2]) << file;
        EXPECT_EQ(font->GetBoxYMax(), box[3]) << file;
        // Every glyph record equals hmtx and glyf.
        auto t = TransformOf(font.Get(), 12.0f, 96);
        for (const auto& [code, g] : info.glyphs) {
            int32_t x0 = 1, y0 = 1, x1 = 1, y1 = 1;
            EXPECT_EQ(t->GetCharacterBox(int16_t(code), &x0, &y0, &x1, &y1), g[0]) << file << " " << code;
            EXPECT_EQ(x0, g[1]) << file << " " << code;
            EXPECT_EQ(y0, g[2]) << file << " " << code;
            EXPECT_EQ(x1, g[3]) << file << " " << code;
            EXPECT_EQ(y1, g[4]) << file << " " << code;
            EXPECT_TRUE(font->HasGlyph(int16_t(code)));
        }
    }
}

TEST(TextFontEngine, FormatFallbackSymbolAndDamagedFiles)
{
    RK_REQUIRE_TEXT_TEST_FONTS();
    auto draw = TextTestDraw();
    bool loaded = false;
    auto sans = LoadedFont(draw.Get(), TextTestFont("RKTestSans-Regular.ttf"), &loaded);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(sans->GetFormat(), 3);
    EXPECT_EQ(sans->SelectCodePage(1251), 1251);
    EXPECT_EQ(sans->SelectCodePage(1253), 1252);
    EXPECT_EQ(sans->GetEngineValue(0), 512); // the space's advance
    EXPECT_EQ(sans->GetWeightCode(), 4);
    auto boldItalic = LoadedFont(draw.Get(), TextTestFont("RKTestSans-BoldItalic.ttf"), &loaded);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(boldItalic->GetWeightCode(), 23);
    EXPECT_TRUE(boldItalic->IsSlanted());

    // CFF outlines in a ".ttf" are not TrueType: the font falls back to 1.
    auto cff = LoadedFont(draw.Get(), TextTestFont("RKTestCff.ttf"), &loaded);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(cff->GetFormat(), 1);
    EXPECT_STREQ(cff->GetFamilyName(), "RKTest Cff");

    auto symbol = LoadedFont(draw.Get(), TextTestFont("RKTestSymbol.ttf"), &loaded);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(symbol->IsSymbolFont());
    EXPECT_EQ(symbol->SelectCodePage(1252), 42);

    auto damaged = LoadedFont(draw.Get(), TextTestFont("RKTestDamaged.ttf"), &loaded);
    EXPECT_FALSE(loaded);
    EXPECT_FALSE(damaged->IsLoaded());
    EXPECT_EQ(damaged->GetId(), -1);
    auto notAFont = LoadedFont(draw.Get(), TextTestFont("notes.txt"), &loaded);
    EXPECT_FALSE(loaded);

    // Registering reads the names only; the font loads on its first use.
    RKInterfacePtr<RKTextFont> registered;
    registered.Attach(new RKTextFont(draw.Get()));
    ASSERT_TRUE(registered->RegisterFile(TextTestFont("RKTestSans-BoldItalic.ttf").c_str(), nullptr));
    EXPECT_GE(registered->GetId(), RKTextFont::kFirstProvisionalId);
    EXPECT_FALSE(registered->IsLoaded());
    EXPECT_STREQ(registered->GetFullName(), "RKTest Sans Bold Italic");
    EXPECT_EQ(registered->GetWeightCode(), 23);
    int16_t provisional = registered->GetId();
    ASSERT_TRUE(registered->Load());
    EXPECT_TRUE(registered->IsLoaded());
    EXPECT_LT(registered->GetId(), RKTextFont::kFirstProvisionalId);
    registered->Unload();
    EXPECT_FALSE(registered->IsLoaded());
    EXPECT_EQ(registered->GetId(), provisional);
    // An unreadable file registers with empty names and no id.
    RKInterfacePtr<RKTextFont> unreadable;
    unreadable.Attach(new RKTextFont(draw.Get()));
    ASSERT_TRUE(unreadable->RegisterFile(TextTestFont("RKTestDamaged.ttf").c_str(), nullptr));
    EXPECT_EQ(unreadable->GetId(), -1);
    EXPECT_STREQ(unreadable->GetFullName(), "");
    EXPECT_FALSE(unreadable->Load());
}

TEST(TextFontEngine, DataFontsKeepTheirBytesAndLoadAgain)
{
    RK_REQUIRE_TEXT_TEST_FONTS();
    auto draw = TextTestDraw();
    auto data = TextTestData(TextTestFileBytes(TextTestFont("RKTestSans-Regular.ttf")));
    RKInterfacePtr<RKTextFont> font;
    font.Attach(new RKTextFont(draw.Get()));
    ASSERT_TRUE(font->LoadFromData(data.Get(), 3, 3));
    EXPECT_TRUE(font->IsLoaded());
    EXPECT_TRUE(font->HoldsData());
    EXPECT_STREQ(font->GetFullName(), "RKTest Sans Regular");
    EXPECT_EQ(font->GetCodePageBits(), 5u);
    font->Unload();
    EXPECT_FALSE(font->IsLoaded());
    ASSERT_TRUE(font->Load());
    EXPECT_TRUE(font->IsLoaded());
    EXPECT_TRUE(font->HasGlyph('A'));

    auto bad = TextTestData(std::vector<uint8_t>(100, 0x55));
    RKInterfacePtr<RKTextFont> refused;
    refused.Attach(new RKTextFont(draw.Get()));
    EXPECT_FALSE(refused->LoadFromData(bad.Get(), 3, 3));
    EXPECT_FALSE(refused->HoldsData());
    EXPECT_FALSE(refused->IsLoaded());
}

TEST(TextFontEngine, TransformsRegisterAndAreSelected)
{
    RK_REQUIRE_TEXT_TEST_FONTS();
    auto draw = TextTestDraw();
    bool loaded = false;
    auto font = LoadedFont(draw.Get(), TextTestFont("RKTestSans-Regular.ttf"), &loaded);
    ASSERT_TRUE(loaded);
    auto t = TransformOf(font.Get(), 48.0f, 96);
    auto* own = dynamic_cast<RKTextTransform*>(t.Get());
    ASSERT_NE(own, nullptr);
    EXPECT_GE(own->GetId(), 0);
    EXPECT_FALSE(t->IsSelectedInDrawText());
    own->Select();
    EXPECT_TRUE(t->IsSelectedInDrawText());
    // A changed size registers another set; the old one goes.
    int16_t before = own->GetId();
    const float points = 12.0f;
    t->SetSize(&points);
    own->Select();
    EXPECT_TRUE(t->IsSelectedInDrawText());
    RKDrawTypeAttributes attributes{};
    EXPECT_NE(draw->ReadAttributes(&before, &attributes), 0);
    // Outline mode registers its negative weight.
    t->SetOutlineOn(0);
    own->Select();
    int16_t id = own->GetId();
    ASSERT_EQ(draw->ReadAttributes(&id, &attributes), 0);
    EXPECT_EQ(attributes.weight, t->GetWeight());
    EXPECT_LT(attributes.weight, 0);
    // Another transform selected: this one is not.
    auto other = TransformOf(font.Get(), 30.0f, 96);
    dynamic_cast<RKTextTransform*>(other.Get())->Select();
    EXPECT_FALSE(t->IsSelectedInDrawText());
}

namespace {

// Advances of a text summed in font units: FreeType unscaled, HarfBuzz
// shaped without kerning or ligatures at a scale of the units per em.
int64_t FreeTypeAdvances(const std::string& path, const std::u16string& text)
{
    FT_Library library = nullptr;
    FT_Init_FreeType(&library);
    FT_Face face = nullptr;
    int64_t sum = -1;
    if (FT_New_Face(library, path.c_str(), 0, &face) == 0) {
        sum = 0;
        for (char16_t c : text) {
            FT_Fixed advance = 0;
            FT_Get_Advance(face, FT_Get_Char_Index(face, c), FT_LOAD_NO_SCALE, &advance);
            sum += advance;
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return sum;
}

int64_t HarfBuzzAdvances(const std::string& path, const std::u16string& text)
{
    hb_blob_t* blob = hb_blob_create_from_file(path.c_str());
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* font = hb_font_create(face);
    unsigned upem = hb_face_get_upem(face);
    hb_font_set_scale(font, int(upem), int(upem));
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(text.data()), int(text.size()), 0, int(text.size()));
    hb_buffer_guess_segment_properties(buffer);
    hb_feature_t features[2];
    hb_feature_from_string("-kern", -1, &features[0]);
    hb_feature_from_string("-liga", -1, &features[1]);
    hb_shape(font, buffer, features, 2);
    unsigned count = 0;
    hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    int64_t sum = 0;
    for (unsigned i = 0; i < count; ++i)
        sum += positions[i].x_advance;
    hb_buffer_destroy(buffer);
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    return sum;
}

} // namespace

TEST(TextFontEngine, SummedAdvancesEqualFreeTypeAndHarfBuzz)
{
    auto draw = TextTestDraw();
    const std::u16string text = u"The quick brown fox jumps over the lazy dog, 0123456789!";
    for (const char* path : {"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
                             "/usr/share/fonts/truetype/liberation2/LiberationSerif-Bold.ttf",
                             "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}) {
        bool loaded = false;
        auto font = LoadedFont(draw.Get(), path, &loaded);
        ASSERT_TRUE(loaded) << path;
        auto t = TransformOf(font.Get(), 12.0f, 96);
        int64_t sum = 0;
        for (char16_t c : text) {
            const RKDrawGlyphRecord* record = nullptr;
            sum += t->GetAdvance(int16_t(c), &record);
            EXPECT_NE(record, nullptr) << path << " " << int(c);
        }
        EXPECT_EQ(sum, FreeTypeAdvances(path, text)) << path;
        EXPECT_EQ(sum, HarfBuzzAdvances(path, text)) << path;
    }
}

// Registering a font file reads its name text and three name records with
// the file looked at once; every answer is the one the separate calls give,
// byte for byte, for fonts, damaged and missing files, other files and a
// file rewritten in place.
TEST(TextFontEngine, NamesReadTogetherAnswerAsTheSeparateCalls)
{
    RK_REQUIRE_TEXT_TEST_FONTS();
    auto draw = TextTestDraw();
    auto* text = static_cast<IRKDrawText*>(draw.Get());
    RKInterfacePtr<IRKDrawFontFileNames> together;
    ASSERT_TRUE(RKInterfacePtr<IRKDrawText>(text).QueryInto(IID_IRKDrawFontFileNames, together));
    RKTestTempDir dir;
    const std::string rewritten = dir.Path() + "/face.ttf";
    const std::string other = dir.Path() + "/notes.ttf";
    std::ofstream(other) << "not a font";
    auto copy = [&](const std::string& from) {
        const std::vector<uint8_t> bytes = TextTestFileBytes(from);
        std::ofstream(rewritten, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    };
    std::vector<std::string> paths = RKSysFontConfig::Get().GetFontFiles();
    for (const char* file : {"RKTestSans-Regular.ttf", "RKTestSans-BoldItalic.ttf", "RKTestBox.ttf", "RKTestCff.ttf",
                             "RKTestDamaged.ttf", "absent.ttf"})
        paths.push_back(TextTestFont(file));
    paths.push_back(other);
    paths.push_back("");
    const int32_t ids[] = {1, 4, 2, 300};
    auto compare = [&](const std::string& path, int16_t format) {
        uint8_t alone[512], joined[512];
        std::memset(alone, 0xAB, sizeof alone);
        const int32_t aloneResult = text->ReadFontFileInfo(&format, path.c_str(), alone);
        uint8_t names[4][512];
        int32_t results[4];
        int32_t joinedResult = -5;
        together->ReadFontFileNames(&format, path.c_str(), joined, &joinedResult, ids, 4, names, results);
        EXPECT_EQ(joinedResult, aloneResult) << path << " format " << format;
        EXPECT_EQ(std::memcmp(joined, alone, sizeof alone), 0) << path;
        for (size_t i = 0; i < std::size(ids); ++i) {
            uint8_t name[512];
            EXPECT_EQ(results[i], text->ReadFileName(path.c_str(), name, ids[i])) << path << " id " << ids[i];
            EXPECT_EQ(std::memcmp(names[i], name, sizeof name), 0) << path << " id " << ids[i];
        }
    };
    for (int round = 0; round < 2; ++round) // first read, then known
        for (const std::string& path : paths)
            for (int16_t format : {int16_t(3), int16_t(0), int16_t(1)})
                compare(path, format);
    copy(TextTestFont("RKTestSans-Regular.ttf"));
    compare(rewritten, 3);
    // Rewritten after its names were read: asked together first, the file
    // is looked at again.
    copy(TextTestFont("RKTestBox.ttf"));
    uint8_t joined[512], names[4][512];
    int32_t joinedResult = 1, results[4];
    const int16_t format = 3;
    together->ReadFontFileNames(&format, rewritten.c_str(), joined, &joinedResult, ids, 4, names, results);
    ASSERT_EQ(joinedResult, 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(joined)).substr(0, 10), "RKTest Box");
    compare(rewritten, 3);
    std::remove(rewritten.c_str());
    compare(rewritten, 3);
}
