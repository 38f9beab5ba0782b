#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/RKSysFontEngine.h"
#include "testsupport/RKTestTempDir.h"

namespace RKSysFontEngineTest {

const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const double kScale = 32.0 / 2048; // 32 pixels per em

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct Canvas {
    Canvas(int w, int h, uint8_t fill, bool topDown, int16_t flag) : width(w), height(h), bytes(w * h, fill)
    {
        target.bits = bytes.data();
        target.pitch = w;
        target.height = topDown ? -h : h;
        target.width = int16_t(w);
        target.height16 = int16_t(h);
        target.flag = flag;
    }
    // Row r counted from the top, whichever way the buffer runs.
    uint8_t At(int col, int row) const
    {
        return bytes[(target.height < 0 ? row : height - 1 - row) * width + col];
    }
    int width, height;
    std::vector<uint8_t> bytes;
    RKSysFontTarget target;
};

TEST(RKSysFontEngine, StyleRecordsReuseFreedNumbers)
{
    RKSysFontEngine engine;
    RKSysFontStyleRecord r{1, 2, 3, 4, 5, 6};
    EXPECT_EQ(engine.AddStyleRecord(r), 0);
    EXPECT_EQ(engine.AddStyleRecord(r), 1);
    EXPECT_EQ(engine.AddStyleRecord(r), 2);
    EXPECT_TRUE(engine.ApplyStyleRecord(1));
    EXPECT_TRUE(engine.DeleteStyleRecord(1));
    EXPECT_EQ(engine.GetAppliedStyleRecord(), -1); // the applied one went
    EXPECT_FALSE(engine.ApplyStyleRecord(1));
    EXPECT_FALSE(engine.DeleteStyleRecord(1));
    r.kind = 9;
    EXPECT_EQ(engine.AddStyleRecord(r), 1); // the free number first
    RKSysFontStyleRecord out;
    ASSERT_TRUE(engine.GetStyleRecord(1, &out));
    EXPECT_EQ(out.kind, 9);
    EXPECT_EQ(out.blue, 6);
    EXPECT_FALSE(engine.GetStyleRecord(-1, &out));
    EXPECT_FALSE(engine.GetStyleRecord(3, &out));
    engine.ResetStyleRecords();
    EXPECT_EQ(engine.GetStyleRecordCount(), 0);
    EXPECT_EQ(engine.AddStyleRecord(r), 0);
}

TEST(RKSysFontEngine, OutputSizeIsChecked)
{
    RKSysFontEngine engine;
    const struct {
        int16_t w, h, bpp;
        bool accepted;
    } cases[] = {{640, 480, 8, true}, {1, 1, 1, true}, {10, 10, 32, true}, {0, 10, 8, false},
                 {10, -1, 8, false}, {10, 10, 16, false}, {10, 10, 24, false}};
    for (const auto& c : cases)
        EXPECT_EQ(engine.SetOutputSize(c.w, c.h, c.bpp), c.accepted) << c.w << "x" << c.h << "x" << c.bpp;
    int16_t size[3];
    engine.GetOutputSize(size);
    EXPECT_EQ(size[0], 10);
    EXPECT_EQ(size[2], 32);
}

TEST(RKSysFontEngine, FontsFromFilesAndData)
{
    RKSysFontEngine engine;
    const std::vector<uint8_t> bytes = ReadFile(kDejaVu);
    ASSERT_FALSE(bytes.empty());
    int16_t keep = 1;
    const int16_t a = engine.AddFontData(3, bytes.data(), bytes.size(), &keep);
    ASSERT_GE(a, 0);
    EXPECT_EQ(keep, 0); // copied
    keep = 1;
    EXPECT_EQ(engine.AddFontData(3, bytes.data(), 1000, &keep), -1); // cut short
    EXPECT_EQ(keep, 1);
    std::vector<uint8_t> junk(4096, 0x5A);
    EXPECT_EQ(engine.AddFontData(3, junk.data(), junk.size(), nullptr), -1);
    const int16_t b = engine.AddFontFile(-3, kDejaVu, 0);
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(engine.AddFontFile(3, "/nonexistent.ttf", 0), -1);
    RKSysFontInfo info;
    ASSERT_TRUE(engine.GetFontInfo(a, &info));
    EXPECT_EQ(info.nameText, "DejaVu Sans|DejaVu Sans|Book|0");
    EXPECT_EQ(info.unitsPerEm, 2048);
    EXPECT_NE(info.record, nullptr);
    EXPECT_EQ(engine.GetFontValue(a, 1), 2048);
    EXPECT_GT(engine.GetFontValue(a, 0), 1000); // glyphs
    EXPECT_EQ(engine.GetFontValue(a, 7), -1);
    EXPECT_EQ(engine.GetFontValue(99, 1), -1);
    // Removed ids are given again.
    EXPECT_TRUE(engine.RemoveFont(a));
    EXPECT_FALSE(engine.GetFontInfo(a, &info));
    EXPECT_EQ(engine.AddFontFile(3, kDejaVu, 0), a);
    engine.ClearFonts();
    EXPECT_EQ(engine.GetFontCount(), 0);
}

// The Symbol stand-in is a Type 1 face with an encoding of its own: a byte,
// or a symbol code (U+F0xx), finds the glyph that byte of its encoding
// names, as the system draws Symbol; its named glyphs keep their Unicode
// codes. A face with a standard encoding, or a Unicode one, gets nothing
// for a code it lacks.
TEST(RKSysFontEngine, AFaceWithItsOwnEncodingTakesBytes)
{
    RKSysFontEngine engine;
    const int16_t symbol = engine.AddFontFile(2, "/usr/share/fonts/type1/urw-base35/StandardSymbolsPS.t1", 0);
    ASSERT_GE(symbol, 0);
    const struct {
        uint32_t code, same;
    } cases[] = {{0xB7, 0x2022}, {0xF0B7, 0x2022}, {0xA8, 0x2666}, {0xF0A8, 0x2666}, {'a', 0x3B1}, {0xF061, 0x3B1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const RKSysFontGlyphRecord* byByte = engine.GetGlyph(symbol, c.code);
        ASSERT_NE(byByte, nullptr);
        const RKSysFontGlyphRecord by = *byByte;
        const RKSysFontGlyphRecord* byName = engine.GetGlyph(symbol, c.same);
        ASSERT_NE(byName, nullptr);
        EXPECT_EQ(std::make_tuple(by.advance, by.xMin, by.yMin, by.xMax, by.yMax),
                  std::make_tuple(byName->advance, byName->xMin, byName->yMin, byName->xMax, byName->yMax));
    }
    EXPECT_EQ(engine.GetGlyph(symbol, 0x10), nullptr);
    EXPECT_EQ(engine.GetGlyph(symbol, 0x1B7), nullptr);
    const int16_t roman = engine.AddFontFile(2, "/usr/share/fonts/type1/urw-base35/NimbusRoman-Regular.t1", 0);
    ASSERT_GE(roman, 0);
    EXPECT_NE(engine.GetGlyph(roman, 'a'), nullptr);
    EXPECT_EQ(engine.GetGlyph(roman, 0xF061), nullptr);
    const int16_t sans = engine.AddFontFile(3, kDejaVu, 0);
    ASSERT_GE(sans, 0);
    EXPECT_EQ(engine.GetGlyph(sans, 0xF0B7), nullptr);
}

TEST(RKSysFontEngine, FilesReadWholeOutliveTheirFile)
{
    RKTestTempDir dir;
    const std::vector<uint8_t> bytes = ReadFile(kDejaVu);
    const std::string path = dir.Write("copy.ttf", std::string(bytes.begin(), bytes.end()));
    RKSysFontEngine engine;
    engine.SetFileAccessMode(2);
    const int16_t font = engine.AddFontFile(3, path.c_str(), 0);
    ASSERT_GE(font, 0);
    ASSERT_EQ(std::remove(path.c_str()), 0);
    const int16_t set = engine.RegisterAttributes(font, 0, {kScale, 0, 0, kScale}, true);
    ASSERT_TRUE(engine.SelectAttributes(set));
    std::vector<double> x(500), y(500);
    std::vector<uint8_t> t(500);
    int32_t box[4];
    EXPECT_GT(engine.GetGlyphOutline('g', 500, x.data(), y.data(), t.data(), box), 0);
}

TEST(RKSysFontEngine, CoverageEitherWayRoundAndEitherDirection)
{
    RKSysFontEngine engine;
    const int16_t font = engine.AddFontFile(3, kDejaVu, 0);
    engine.SelectAttributes(engine.RegisterAttributes(font, 0, {kScale, 0, 0, kScale}, true));
    // 'l' is one rectangle 193..377 x 0..1556 units: whole pixels at 2048/32
    // = 64 units a pixel only where its edges fall on them.
    for (bool topDown : {true, false}) {
        Canvas inverted(40, 40, 255, topDown, 1);
        engine.SetTarget(inverted.target);
        ASSERT_TRUE(engine.DrawGlyph(2, 30, 'l', 1));
        Canvas plain(40, 40, 0, topDown, 0);
        engine.SetTarget(plain.target);
        ASSERT_TRUE(engine.DrawGlyph(2, 30, 'l', 1));
        for (int row = 0; row < 40; ++row)
            for (int col = 0; col < 40; ++col)
                ASSERT_EQ(plain.At(col, row), 255 - inverted.At(col, row)) << col << "," << row;
        // Full ink inside the stem: columns 2+193/64 .. 2+377/64, rows above the baseline.
        EXPECT_EQ(plain.At(6, 20), 255);
        EXPECT_EQ(plain.At(6, 29), 255);
        EXPECT_GT(plain.At(7, 29), 200); // 0.89 of the pixel
        EXPECT_LT(plain.At(7, 29), 255);
        EXPECT_EQ(plain.At(6, 30), 0); // below the baseline
        EXPECT_EQ(plain.At(4, 20), 0);
    }
    // Without antialiasing only 0 and 255 are written.
    Canvas mono(40, 40, 0, true, 0);
    engine.SetTarget(mono.target);
    ASSERT_TRUE(engine.DrawGlyph(2.3f, 30.4f, 'o', 0));
    for (uint8_t v : mono.bytes)
        ASSERT_TRUE(v == 0 || v == 255);
    EXPECT_FALSE(engine.DrawGlyph(NAN, 0, 'o', 1));
    EXPECT_FALSE(engine.DrawGlyph(0, 0, 0xF8FF, 1)); // no glyph
}

TEST(RKSysFontEngine, HugePositionsDrawNothing)
{
    RKSysFontEngine engine;
    const int16_t font = engine.AddFontFile(3, kDejaVu, 0);
    engine.SelectAttributes(engine.RegisterAttributes(font, 0, {1e6, 0, 0, 1e6}, true));
    Canvas c(16, 16, 0, true, 0);
    engine.SetTarget(c.target);
    engine.DrawGlyph(1e9f, -1e9f, 'o', 1);
    engine.DrawText(0, 0, 0, u"oo", -1);
    for (uint8_t v : c.bytes)
        ASSERT_EQ(v, 0);
}

TEST(RKSysFontEngine, TextAdvancesSpacingAndRotation)
{
    RKSysFontEngine engine;
    const int16_t font = engine.AddFontFile(3, kDejaVu, 0);
    const int16_t set = engine.RegisterAttributes(font, 0, {kScale, 0, 0, kScale}, true);
    engine.SelectAttributes(set);
    const RKSysFontGlyphRecord* l = engine.GetGlyph(font, 'l');
    ASSERT_NE(l, nullptr);
    int32_t box[4];
    EXPECT_EQ(engine.MeasureText(0, 0, u"lll", -1, box), std::lround(3 * l->advance * kScale));
    // Extra font units on every advance, then pixels of spacing per character.
    EXPECT_EQ(engine.MeasureText(0, 64, u"lll", -1, box), std::lround(3 * (l->advance + 64) * kScale));
    engine.SetAttributeSpacing(set, 2.0f, 0.0f, false);
    EXPECT_EQ(engine.MeasureText(0, 0, u"lll", -1, box), std::lround(3 * l->advance * kScale + 6));
    engine.SetAttributeSpacing(set, 0.0f, 0.0f, false);
    // A quarter turn: the glyph's outline stands on its side, the advance goes up.
    engine.SetRotation(90, 0);
    std::vector<double> x(64), y(64);
    std::vector<uint8_t> t(64);
    ASSERT_EQ(engine.GetGlyphOutline('l', 64, x.data(), y.data(), t.data(), box), 4);
    // The stem, above the baseline, now lies left of the origin, and its
    // sides at 193 and 377 units above it.
    EXPECT_NEAR(box[2], 1556 * kScale, 2.0);
    EXPECT_LE(box[0], -24);
    EXPECT_EQ(box[1], int32_t(std::ceil(377 * kScale)));
    EXPECT_EQ(box[1] - box[3], int32_t(std::floor(193 * kScale)));
    engine.SetRotation(0, 0);
    ASSERT_EQ(engine.GetGlyphOutline('l', 3, x.data(), y.data(), t.data(), box), -4); // too small
    // The text mode: replacing a non-zero mode drops cached outlines, and
    // output goes on as before.
    engine.SetTextMode(4);
    engine.SetTextMode(2);
    EXPECT_EQ(engine.GetTextMode(), 2);
}

TEST(RKSysFontEngine, NamesOfFilesAndData)
{
    RKSysFontEngine engine;
    std::u16string name;
    ASSERT_TRUE(engine.ReadFileName(kDejaVu, 1, &name));
    EXPECT_EQ(name, u"DejaVu Sans");
    EXPECT_FALSE(engine.ReadFileName(kDejaVu, 300, &name));
    const std::vector<uint8_t> bytes = ReadFile(kDejaVu);
    ASSERT_TRUE(engine.ReadDataName(bytes.data(), bytes.size(), 2, &name));
    EXPECT_EQ(name, u"Book");
    EXPECT_FALSE(engine.ReadDataName(bytes.data(), 12, 2, &name));
    std::string text;
    EXPECT_TRUE(engine.ReadFileNameText(3, kDejaVu, &text));
    EXPECT_EQ(text, "DejaVu Sans|DejaVu Sans|Book|0");
    EXPECT_FALSE(engine.ReadFileNameText(0, kDejaVu, &text)); // ".dtf" has no reader
    EXPECT_EQ(engine.GetFontCount(), 0); // nothing was added
}

// Writes the font file's bytes over the file at path, in place.
void CopyFontFile(const char* from, const std::string& path)
{
    const std::vector<uint8_t> bytes = ReadFile(from);
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()),
                                                                 std::streamsize(bytes.size()));
}

// Name questions reuse the face they last opened, but never for a file
// that has changed since, or for another file.
TEST(RKSysFontEngine, NamesFollowAFileRewrittenInPlace)
{
    const char* const serif = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
    RKTestTempDir dir;
    const std::string path = dir.Path() + "/face.ttf";
    auto copy = [&](const char* from) { CopyFontFile(from, path); };
    RKSysFontEngine engine;
    std::u16string name;
    copy(kDejaVu);
    ASSERT_TRUE(engine.ReadFileName(path.c_str(), 1, &name));
    EXPECT_EQ(name, u"DejaVu Sans");
    ASSERT_TRUE(engine.ReadFileName(serif, 1, &name));
    EXPECT_EQ(name, u"DejaVu Serif");
    ASSERT_TRUE(engine.ReadFileName(path.c_str(), 4, &name));
    EXPECT_EQ(name, u"DejaVu Sans");
    copy(serif);
    ASSERT_TRUE(engine.ReadFileName(path.c_str(), 1, &name));
    EXPECT_EQ(name, u"DejaVu Serif");
    std::string text;
    ASSERT_TRUE(engine.ReadFileNameText(3, path.c_str(), &text));
    EXPECT_EQ(text.substr(0, 12), "DejaVu Serif");
    std::remove(path.c_str());
    EXPECT_FALSE(engine.ReadFileName(path.c_str(), 1, &name));
}

// Names read once serve the engines made later in the process (every
// start-up asks them of every installed font), while the file is as it was.
TEST(RKSysFontEngine, NamesKnownToLaterEnginesFollowTheFile)
{
    const char* const serif = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
    RKTestTempDir dir;
    const std::string path = dir.Path() + "/known.ttf";
    auto copy = [&](const char* from) { CopyFontFile(from, path); };
    struct Names {
        bool family, absent, text;
        std::u16string familyName;
        std::string nameText;
    };
    auto ask = [&] {
        RKSysFontEngine engine;
        Names n;
        std::u16string untouched = u"kept";
        n.family = engine.ReadFileName(path.c_str(), 1, &n.familyName);
        n.absent = engine.ReadFileName(path.c_str(), 300, &untouched);
        EXPECT_EQ(untouched, u"kept"); // an absent name leaves the output alone
        n.text = engine.ReadFileNameText(3, path.c_str(), &n.nameText);
        return n;
    };
    copy(kDejaVu);
    for (int round = 0; round < 2; ++round) {
        const Names n = ask();
        EXPECT_TRUE(n.family && n.text && !n.absent) << round;
        EXPECT_EQ(n.familyName, u"DejaVu Sans") << round;
        EXPECT_EQ(n.nameText, "DejaVu Sans|DejaVu Sans|Book|0") << round;
    }
    copy(serif);
    const Names changed = ask();
    EXPECT_EQ(changed.familyName, u"DejaVu Serif");
    EXPECT_EQ(changed.nameText.substr(0, 13), "DejaVu Serif|");
    std::remove(path.c_str());
    const Names gone = ask();
    EXPECT_FALSE(gone.family || gone.text || gone.absent);
}

} // namespace RKSysFontEngineTest
