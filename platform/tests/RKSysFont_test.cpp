// Fonts and text: face mapping through the layer's configuration, GDI
// height rules, and glyph placement and extents against FreeType used
// directly on the same file.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/RKSysBrush.h"
#include "platform/RKSysDC.h"
#include "platform/RKSysFont.h"
#include "platform/RKSysFontAlias.h"
#include "platform/RKSysFontConfig.h"

namespace {

RKSysLogFontA Logical(const char* face, int32_t height, int32_t weight = 400, bool italic = false)
{
    RKSysLogFontA lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    std::strncpy(lf.lfFaceName, face, sizeof lf.lfFaceName - 1);
    return lf;
}

std::string FileName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// A font selected into a context over a 32-bit store of width x height
// pixels of one colour; the system font goes back in before both go.
struct RKSysFontTestStore {
    RKSysFontTestStore(const char* face, int32_t fontHeight, int width, int height, uint32_t fill = 0xFFFFFF)
        : px(size_t(width) * size_t(height), fill), font(RKSysFont::CreateFontIndirect(Logical(face, fontHeight))),
          dc(RKSysDC::CreateOverStore(reinterpret_cast<uint8_t*>(px.data()), width, height, width * 4))
    {
        dc->SelectObject(font);
    }
    ~RKSysFontTestStore()
    {
        dc->SelectObject(RKSysGdiObject::GetStockObject(RKSYS_SYSTEM_FONT));
        RKSysDC::DeleteDC(dc);
        RKSysGdiObject::DeleteObject(font);
    }
    std::vector<uint32_t> px;
    RKSysFont* font;
    RKSysDC* dc;
};

// The first and last columns with black ink in the top rows of a store
// width pixels wide; the last is -1 when there is none.
std::pair<int, int> RKSysFontTestInkColumns(const std::vector<uint32_t>& px, int width, int rows)
{
    int minX = width, maxX = -1;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < width; ++x)
            if ((px[size_t(y * width + x)] & 0xFFFFFF) == 0) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            }
    return {minX, maxX};
}

} // namespace

TEST(RKSysFont, WindowsFacesMapToMetricCompatibleOnes)
{
    struct Case {
        const char* face;
        int weight;
        bool italic;
        const char* file;
    } cases[] = {
        {"Arial", 400, false, "LiberationSans-Regular.ttf"},
        {"arial", 700, false, "LiberationSans-Bold.ttf"},
        {"Times New Roman", 400, true, "LiberationSerif-Italic.ttf"},
        {"Courier New", 400, false, "LiberationMono-Regular.ttf"},
        {"Helvetica", 700, true, "LiberationSans-BoldItalic.ttf"},
        {"Symbol", 400, false, "StandardSymbolsPS.t1"},
        {"Verdana", 400, false, "DejaVuSans.ttf"},
        {"Some Unknown Face", 700, false, "DejaVuSans-Bold.ttf"},
        {"", 400, false, "DejaVuSans.ttf"},
    };
    for (const Case& c : cases) {
        RKSysFont* font = RKSysFont::CreateFontIndirect(Logical(c.face, -12, c.weight, c.italic));
        ASSERT_NE(font, nullptr) << c.face;
        EXPECT_EQ(FileName(font->GetFilePath()), c.file) << c.face;
        RKSysGdiObject::DeleteObject(font);
    }
}

// The device-context path and the text engine share one alias table: every
// row's stand-in is the family fontconfig answers for its face, and its file
// is in the configured set the engine registers.
TEST(RKSysFont, AliasTableIsTheFontconfigRules)
{
    std::vector<std::string> files = RKSysFontConfig::Get().GetFontFiles();
    ASSERT_FALSE(files.empty());
    EXPECT_TRUE(std::is_sorted(files.begin(), files.end()));
    for (const std::string& file : files)
        EXPECT_EQ(FileName(file).find("NimbusSans"), std::string::npos) << file; // only the Symbol clone of URW
    for (const RKSysFontAliasEntry& row : RKSysFontAlias::GetTable()) {
        RKSysFontConfig::Match match;
        ASSERT_TRUE(RKSysFontConfig::Get().Find(row.face, 400, false, 0, &match)) << row.face;
        EXPECT_EQ(match.family, row.standIn) << row.face;
        EXPECT_NE(std::find(files.begin(), files.end(), match.path), files.end()) << match.path;
    }
    EXPECT_STREQ(RKSysFontAlias::FindStandIn("times new roman"), "Liberation Serif");
    EXPECT_EQ(RKSysFontAlias::FindStandIn("Verdana"), nullptr);
    EXPECT_EQ(RKSysFontAlias::FindStandIn(nullptr), nullptr);
    EXPECT_EQ(RKSysFontConfig::GetConfigurationText().find("RK_FONT_ALIASES"), std::string::npos);
}

TEST(RKSysFont, HeightSignRules)
{
    // Negative: the em size; positive: the cell (ascent + descent).
    RKSysFont* em = RKSysFont::CreateFontIndirect(Logical("Arial", -20));
    RKSysFont* cell = RKSysFont::CreateFontIndirect(Logical("Arial", 20));
    ASSERT_TRUE(em && cell);
    EXPECT_FLOAT_EQ(em->GetPixelSize(), 20.0f);
    EXPECT_EQ(cell->GetMetrics().tmHeight, 20);
    EXPECT_GT(em->GetMetrics().tmHeight, 20);
    EXPECT_EQ(em->GetMetrics().tmInternalLeading, em->GetMetrics().tmHeight - 20);
    EXPECT_EQ(cell->GetMetrics().tmAscent + cell->GetMetrics().tmDescent, 20);
    // Arial's win metrics: ascent 1854, descent 434 of 2048 (Liberation keeps them).
    EXPECT_EQ(em->GetMetrics().tmAscent, 18);
    EXPECT_EQ(em->GetMetrics().tmDescent, 4);
    RKSysGdiObject::DeleteObject(em);
    RKSysGdiObject::DeleteObject(cell);
}

TEST(RKSysFont, GlyphsAndExtentsMatchFreeType)
{
    RKSysFontTestStore store("Arial", -24, 200, 40);
    auto& px = store.px;
    RKSysDC* dc = store.dc;
    RKSysFont* font = store.font;
    ASSERT_NE(font, nullptr);
    FT_Library lib;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    FT_Face face;
    ASSERT_EQ(FT_New_Face(lib, font->GetFilePath().c_str(), 0, &face), 0);
    FT_Set_Char_Size(face, 0, 24 * 64, 72, 72);
    const char* text = "Hello, Wg!";
    int64_t pen = 0;
    int top = 3;
    dc->SetBkMode(RKSYS_TRANSPARENT);
    dc->TextOut(2, top, text, int(std::strlen(text)));
    RKSysTextMetricA tm;
    dc->GetTextMetrics(&tm);
    std::vector<uint8_t> expect(200 * 40, 0);
    for (const char* p = text; *p; ++p) {
        FT_Load_Char(face, FT_ULong(uint8_t(*p)), FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME | FT_LOAD_NO_BITMAP);
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO);
        const FT_Bitmap& bm = face->glyph->bitmap;
        for (unsigned y = 0; y < bm.rows; ++y)
            for (unsigned x = 0; x < bm.width; ++x)
                if ((bm.buffer[y * bm.pitch + (x >> 3)] >> (7 - (x & 7))) & 1) {
                    int X = 2 + int(pen) + face->glyph->bitmap_left + int(x);
                    int Y = top + tm.tmAscent - face->glyph->bitmap_top + int(y);
                    if (X >= 0 && X < 200 && Y >= 0 && Y < 40)
                        expect[Y * 200 + X] = 1;
                }
        pen += (face->glyph->advance.x + 32) >> 6;
    }
    int differing = 0, inked = 0;
    for (int i = 0; i < 200 * 40; ++i) {
        bool ours = (px[i] & 0xFFFFFF) == 0;
        inked += ours;
        differing += ours != (expect[i] != 0);
    }
    EXPECT_GT(inked, 50);
    EXPECT_EQ(differing, 0);
    RKSysSize size;
    ASSERT_TRUE(dc->GetTextExtentPoint32(text, int(std::strlen(text)), &size));
    EXPECT_EQ(size.cx, pen);
    EXPECT_EQ(size.cy, tm.tmHeight);
    int32_t fit = 0, dx[10];
    dc->GetTextExtentExPoint(text, 10, size.cx / 2, &fit, dx, &size);
    EXPECT_GT(fit, 0);
    EXPECT_LE(dx[fit - 1], size.cx / 2);
    EXPECT_GT(dx[fit], size.cx / 2);
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
}

TEST(RKSysFont, TextAlignOpaqueAndJustification)
{
    RKSysFontTestStore store("Arial", -16, 100, 30, 0x808080);
    auto& px = store.px;
    RKSysDC* dc = store.dc;
    RKSysSize size;
    dc->GetTextExtentPoint32("ab ab", 5, &size);
    // Opaque mode fills exactly the text cell in the background colour.
    dc->SetBkColor(RKSysRGB(0, 0, 255));
    dc->SetTextAlign(RKSYS_TA_RIGHT | RKSYS_TA_TOP);
    dc->TextOut(90, 5, "ab ab", 5);
    EXPECT_EQ(px[5 * 100 + 90 - size.cx] & 0xFFFFFF, 0xFFu);
    EXPECT_EQ(px[5 * 100 + 90] & 0xFFFFFF, 0x808080u);
    EXPECT_EQ(px[4 * 100 + 89] & 0xFFFFFF, 0x808080u);
    EXPECT_EQ(px[(5 + size.cy - 1) * 100 + 89] & 0xFFFFFF, 0xFFu);
    EXPECT_EQ(px[(5 + size.cy) * 100 + 89] & 0xFFFFFF, 0x808080u);
    // Justification widens the break characters.
    dc->SetTextJustification(7, 1);
    RKSysSize wider;
    dc->GetTextExtentPoint32("ab ab", 5, &wider);
    EXPECT_EQ(wider.cx, size.cx + 7);
    dc->SetTextJustification(0, 0);
    // ExtTextOut OPAQUE fills the rectangle even with no text.
    RKSysRect r{0, 20, 10, 25};
    dc->SetBkColor(RKSysRGB(0, 255, 0));
    dc->ExtTextOut(0, 0, RKSYS_ETO_OPAQUE, &r, nullptr, 0, nullptr);
    EXPECT_EQ(px[22 * 100 + 5] & 0xFFFFFF, 0xFF00u);
}

TEST(RKSysFont, DrawTextBreaksWordsAndMeasures)
{
    RKSysFontTestStore store("Arial", -12, 200, 100);
    RKSysDC* dc = store.dc;
    RKSysTextMetricA tm;
    dc->GetTextMetrics(&tm);
    RKSysSize word;
    dc->GetTextExtentPoint32("word", 4, &word);
    RKSysSize two;
    dc->GetTextExtentPoint32("word word", 9, &two);
    RKSysRect r{0, 0, two.cx + 1, 100};
    int h = dc->DrawText("word word word", -1, &r, RKSYS_DT_WORDBREAK | RKSYS_DT_NOPREFIX | RKSYS_DT_CALCRECT);
    EXPECT_EQ(h, 2 * tm.tmHeight);
    EXPECT_EQ(r.bottom, 2 * tm.tmHeight);
    EXPECT_EQ(r.right, two.cx);
    // Single line, centred both ways, prefix removed.
    RKSysRect box{0, 0, 200, 40};
    dc->SetBkMode(RKSYS_TRANSPARENT);
    h = dc->DrawText("&x", -1, &box, RKSYS_DT_SINGLELINE | RKSYS_DT_CENTER | RKSYS_DT_VCENTER);
    auto [minX, maxX] = RKSysFontTestInkColumns(store.px, 200, 40);
    ASSERT_GE(maxX, 0);
    EXPECT_NEAR((minX + maxX) / 2.0, 100, 3);
}

TEST(RKSysFont, ProgramFontsComeFirst)
{
    // A copy of DejaVu Serif added from memory answers for its family.
    FILE* f = fopen("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", "rb");
    ASSERT_NE(f, nullptr);
    std::vector<uint8_t> bytes;
    uint8_t buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        bytes.insert(bytes.end(), buf, buf + n);
    fclose(f);
    EXPECT_EQ(RKSysFontConfig::Get().AddFontMemory(bytes.data(), bytes.size()), 1);
    RKSysFont* font = RKSysFont::CreateFontIndirect(Logical("DejaVu Serif", -12));
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->GetFilePath().empty()); // the memory face
    EXPECT_GT(font->GetAdvance('A'), 0);
    RKSysGdiObject::DeleteObject(font);
}

TEST(RKSysFont, ClippedTextAndCallerWidths)
{
    RKSysFontTestStore store("Courier New", -20, 100, 30);
    auto& px = store.px;
    RKSysDC* dc = store.dc;
    dc->SetBkMode(RKSYS_TRANSPARENT);
    RKSysRect clip{0, 0, 8, 30};
    dc->ExtTextOut(0, 0, RKSYS_ETO_CLIPPED, &clip, "WWWW", 4, nullptr);
    int outside = 0, inside = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 100; ++x)
            if ((px[y * 100 + x] & 0xFFFFFF) == 0)
                ++(x < 8 ? inside : outside);
    EXPECT_GT(inside, 0);
    EXPECT_EQ(outside, 0);
    // Caller widths place each character.
    std::fill(px.begin(), px.end(), 0xFFFFFF);
    int32_t dx[2] = {50, 0};
    dc->ExtTextOut(0, 0, 0, nullptr, "II", 2, dx);
    auto [minX, maxX] = RKSysFontTestInkColumns(px, 100, 30);
    EXPECT_LT(minX, 20);
    EXPECT_GE(maxX, 50);
    // Underline and strike-out add rows of ink.
    RKSysLogFontA lf = Logical("Courier New", -20);
    lf.lfUnderline = 1;
    RKSysFont* under = RKSysFont::CreateFontIndirect(lf);
    std::fill(px.begin(), px.end(), 0xFFFFFF);
    dc->SelectObject(under);
    dc->TextOut(0, 0, "  ", 2);
    int ink = 0;
    for (uint32_t p : px)
        ink += (p & 0xFFFFFF) == 0;
    EXPECT_GT(ink, 10); // spaces alone: only the underline
    dc->SelectObject(RKSysGdiObject::GetStockObject(RKSYS_SYSTEM_FONT));
    RKSysGdiObject::DeleteObject(under);
}
