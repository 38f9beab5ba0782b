#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imagefilters/ImageFilters.h"
#include "imagefilters/TgaReader.h"
#include "imagefilters/tests/ImageFilterTestSupport.h"
#include "testsupport/RKTestTempDir.h"

using namespace ImageFilterTest;

namespace TgaReaderTest {

struct TgaFields {
    int idLength = 0;
    int mapType = 0;
    int type = 2;
    int mapFirst = 0;
    int mapLength = 0;
    int mapEntryBits = 0;
    int width = 2;
    int height = 2;
    int depth = 24;
    int descriptor = 0;
};

std::string TgaHeader(const TgaFields& s)
{
    std::string h(18, '\0');
    h[0] = static_cast<char>(s.idLength);
    h[1] = static_cast<char>(s.mapType);
    h[2] = static_cast<char>(s.type);
    Put16(h, 3, s.mapFirst);
    Put16(h, 5, s.mapLength);
    h[7] = static_cast<char>(s.mapEntryBits);
    Put16(h, 12, s.width);
    Put16(h, 14, s.height);
    h[16] = static_cast<char>(s.depth);
    h[17] = static_cast<char>(s.descriptor);
    return h;
}

FilterRead ReadTga(const std::string& path)
{
    return ReadThrough([&](RKSysHGLOBAL* handle) {
        auto* const second = reinterpret_cast<RKSysHGLOBAL>(uintptr_t(0x77));
        RKSysHGLOBAL other = second;
        const uint16_t code = FilterImportTga(nullptr, 0, path.c_str(), handle, &other);
        EXPECT_EQ(other, second); // the fifth argument is never touched
        return code;
    });
}

std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s += static_cast<char>(v);
    return s;
}

} // namespace TgaReaderTest

using namespace TgaReaderTest;

TEST(TgaReader, ToolMadeFilesDecodeAsPillowDoes)
{
    struct Case {
        const char* name;
        uint16_t bits;
    } cases[] = {
        {"type2", 24},  {"type2top", 24},   {"type10", 24},     {"type10top", 24}, {"type1", 8},
        {"type9", 8},   {"type3", 8},       {"type11", 8},      {"type11top", 8},  {"type10bottom", 24}, {"alpha32", 24},
        {"alpha32rle", 24}, {"netpbm10", 24}, {"netpbm2", 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FilterRead r = ReadTga(Fixture(std::string(c.name) + ".tga"));
        ASSERT_EQ(r.code, kFilterOk);
        EXPECT_EQ(r.dib.header.biBitCount, c.bits);
        EXPECT_EQ(r.dib.header.biClrUsed, c.bits == 8 ? 256u : 0u);
        EXPECT_EQ(r.dib.header.biWidth, 61);
        EXPECT_EQ(r.dib.header.biHeight, 29);
        size_t stride = ((61u * c.bits + 31) / 32) * 4;
        EXPECT_EQ(r.dib.header.biSizeImage, stride * 29);
        RgbImage want = ReadRgbFile(Fixture(std::string(c.name) + ".rgb"));
        RgbImage got = DibRgb(r.dib);
        EXPECT_EQ(got.width, want.width);
        EXPECT_EQ(got.height, want.height);
        EXPECT_TRUE(got.pixels == want.pixels) << "pixels differ";
    }
    // Either origin gives the same bitmap.
    FilterRead top = ReadTga(Fixture("type2top.tga")), bottom = ReadTga(Fixture("type10bottom.tga"));
    ASSERT_EQ(top.code, kFilterOk);
    ASSERT_EQ(bottom.code, kFilterOk);
    EXPECT_TRUE(top.dib.bits == bottom.dib.bits);
}

TEST(TgaReader, SixteenBitPixelsAndMapEntriesExpandByTheirFormulas)
{
    RKTestTempDir dir;
    // (lo, hi) -> blue, green, red of a pixel.
    struct Pixel {
        int lo, hi;
        int blue, green, red;
    } pixels[] = {
        {0x00, 0x00, 0, 0, 0},
        {0xFF, 0x7F, 255, 255, 251},  // red's low bits repeat the attribute bit and its top two
        {0x1F, 0x00, 0xF8 | 0x00, 0x00, 0x00},           // blue 31: 248, no low bits from lo / 32 = 0
        {0xE0, 0x03, 0x07, 0xF8 | 0x07, 0x00},           // green 31
        {0x00, 0x7C, 0x00, 0x00, 0xF8 | 0x03},           // red 31: hi / 32 = 3
        {0x00, 0x80, 0x00, 0x00, 0x04},                  // the attribute bit reaches red's low bits
        {0x21, 0x84, 0x08 | 0x01, 0x08 | 0x00, 0x08 | 0x04},
    };
    std::string row16;
    for (const Pixel& p : pixels)
        row16 += Bytes({p.lo, p.hi});
    const int count = static_cast<int>(sizeof pixels / sizeof pixels[0]);
    for (int depth : {16, 15}) {
        TgaFields fields;
        fields.width = count;
        fields.height = 2;
        fields.depth = depth;
        WriteFile(dir / "p16.tga", TgaHeader(fields) + row16 + row16);
        FilterRead r = ReadTga(dir / "p16.tga");
        ASSERT_EQ(r.code, kFilterOk) << depth;
        EXPECT_EQ(r.dib.header.biBitCount, 24);
        for (int x = 0; x < count; ++x) {
            EXPECT_EQ(r.dib.bits[x * 3], pixels[x].blue) << depth << " pixel " << x;
            EXPECT_EQ(r.dib.bits[x * 3 + 1], pixels[x].green) << depth << " pixel " << x;
            EXPECT_EQ(r.dib.bits[x * 3 + 2], pixels[x].red) << depth << " pixel " << x;
        }
    }

    // Map entries of 16 bits, 32 bits (blue, green, red and a dropped byte)
    // and 15 bits; each takes (size + 7) / 8 bytes.
    struct MapCase {
        int bits;
        std::string entries;
        int blue, green, red; // of entry 1
    } maps[] = {
        {16, Bytes({0, 0, 0x21, 0x84}), 0x08, 0x08, 0x08},
        {15, Bytes({0, 0, 0xFF, 0x7F}), 0xF8, 0xF8, 0xF8}, // no low bits in map entries
        {32, Bytes({0, 0, 0, 0, 10, 20, 30, 40}), 10, 20, 30},
        {24, Bytes({0, 0, 0, 10, 20, 30}), 10, 20, 30},
    };
    for (const MapCase& m : maps) {
        TgaFields fields;
        fields.type = 1;
        fields.mapType = 1;
        fields.mapLength = 2;
        fields.mapEntryBits = m.bits;
        fields.depth = 8;
        WriteFile(dir / "map.tga", TgaHeader(fields) + m.entries + Bytes({1, 0, 0, 1}));
        FilterRead r = ReadTga(dir / "map.tga");
        ASSERT_EQ(r.code, kFilterOk) << m.bits;
        EXPECT_EQ(r.dib.table[4], m.blue) << m.bits;
        EXPECT_EQ(r.dib.table[5], m.green) << m.bits;
        EXPECT_EQ(r.dib.table[6], m.red) << m.bits;
        EXPECT_EQ(r.dib.bits[0], 1) << m.bits; // the pixels start right after the map
        EXPECT_EQ(r.dib.bits[4], 0) << m.bits;
        EXPECT_EQ(r.dib.bits[5], 1) << m.bits;
    }
}

TEST(TgaReader, ColourMapsAreSkippedOrPlacedFromTheirFirstIndex)
{
    RKTestTempDir dir;
    // First entry 16, length 16: entries 0-15 black, 16-31 stored.
    TgaFields mapped;
    mapped.type = 1;
    mapped.mapType = 1;
    mapped.mapFirst = 16;
    mapped.mapLength = 16;
    mapped.mapEntryBits = 24;
    mapped.depth = 8;
    std::string map;
    for (int i = 0; i < 16; ++i)
        map += Bytes({i + 1, i + 2, i + 3});
    WriteFile(dir / "first16.tga", TgaHeader(mapped) + map + Bytes({16, 31, 20, 0}));
    FilterRead r = ReadTga(dir / "first16.tga");
    ASSERT_EQ(r.code, kFilterOk);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(r.dib.table[i * 4] | r.dib.table[i * 4 + 1] | r.dib.table[i * 4 + 2], 0) << i;
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(r.dib.table[(16 + i) * 4], i + 1) << i;
    EXPECT_EQ(r.dib.bits[0], 16);
    EXPECT_EQ(r.dib.bits[1], 31);

    // Entries past index 255 are read and dropped.
    mapped.mapFirst = 250;
    mapped.mapLength = 10;
    map.clear();
    for (int i = 0; i < 10; ++i)
        map += Bytes({100 + i, 0, 0});
    WriteFile(dir / "past.tga", TgaHeader(mapped) + map + Bytes({255, 250, 1, 2}));
    r = ReadTga(dir / "past.tga");
    ASSERT_EQ(r.code, kFilterOk);
    EXPECT_EQ(r.dib.table[255 * 4], 105);
    EXPECT_EQ(r.dib.bits[0], 255); // the pixels follow all ten entries

    // A true-colour image with a 256-entry map skips its 768 bytes, and an
    // image ID field before it.
    TgaFields skip;
    skip.idLength = 5;
    skip.mapType = 1;
    skip.mapLength = 256;
    skip.mapEntryBits = 24;
    WriteFile(dir / "skip.tga", TgaHeader(skip) + "IDIDI" + std::string(768, '\x55') +
                                    Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    r = ReadTga(dir / "skip.tga");
    ASSERT_EQ(r.code, kFilterOk);
    EXPECT_EQ(std::string(r.dib.bits.begin(), r.dib.bits.begin() + 6), Bytes({1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(std::string(r.dib.bits.begin() + 8, r.dib.bits.begin() + 14), Bytes({7, 8, 9, 10, 11, 12}));
}

TEST(TgaReader, RunLengthPacketsSplitAcrossRows)
{
    RKTestTempDir dir;
    TgaFields fields;
    fields.type = 11;
    fields.depth = 8;
    fields.width = 3;
    fields.height = 3;
    // Row 0: a literal of 1, then a run of 5 (2 here, 3 on row 1); row 2 a
    // literal of 4 whose last pixel spills into nothing (the image ends).
    std::string data = Bytes({0x00, 7, 0x84, 9, 0x03, 1, 2, 3, 4});
    WriteFile(dir / "split.tga", TgaHeader(fields) + data);
    FilterRead r = ReadTga(dir / "split.tga");
    ASSERT_EQ(r.code, kFilterOk);
    EXPECT_EQ(std::string(r.dib.bits.begin(), r.dib.bits.begin() + 3), Bytes({7, 9, 9}));
    EXPECT_EQ(std::string(r.dib.bits.begin() + 4, r.dib.bits.begin() + 7), Bytes({9, 9, 9}));
    EXPECT_EQ(std::string(r.dib.bits.begin() + 8, r.dib.bits.begin() + 11), Bytes({1, 2, 3}));
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(r.dib.table[i * 4 + 1], i); // the grey ramp

    // Types other than 1, 2 and 3 are run-length data: type 0 and 32 give an
    // 8-bit bitmap over an all-black table.
    for (int type : {0, 32}) {
        fields.type = type;
        WriteFile(dir / "odd.tga", TgaHeader(fields) + data);
        r = ReadTga(dir / "odd.tga");
        ASSERT_EQ(r.code, kFilterOk) << type;
        EXPECT_EQ(r.dib.bits[1], 9) << type;
        for (uint8_t b : r.dib.table)
            ASSERT_EQ(b, 0) << type;
    }
    // Past the file's last byte the pixels read as 0.
    fields.type = 10;
    fields.depth = 24;
    WriteFile(dir / "cut.tga", TgaHeader(fields) + Bytes({0x81, 1, 2, 3}));
    r = ReadTga(dir / "cut.tga");
    ASSERT_EQ(r.code, kFilterOk);
    EXPECT_EQ(std::string(r.dib.bits.begin(), r.dib.bits.begin() + 9), Bytes({1, 2, 3, 1, 2, 3, 0, 0, 0}));
}

TEST(TgaReader, BadHeadersGiveTheirCodes)
{
    RKTestTempDir dir;
    struct Case {
        const char* what;
        TgaFields fields;
        uint16_t code;
    };
    std::vector<Case> cases;
    auto with = [&](const char* what, auto change, uint16_t code) {
        TgaFields s;
        change(s);
        cases.push_back({what, s, code});
    };
    with("2 x 2", [](TgaFields&) {}, kFilterOk);
    with("1 x 1", [](TgaFields& s) { s.width = s.height = 1; }, kTgaBadHeader);
    with("width 1", [](TgaFields& s) { s.width = 1; }, kTgaBadHeader);
    with("width 32768", [](TgaFields& s) { s.width = 32768; }, kTgaTooLarge);
    with("height 40000", [](TgaFields& s) { s.height = 40000; }, kTgaTooLarge);
    with("depth 12", [](TgaFields& s) { s.depth = 12; }, kTgaBadHeader);
    with("true colour of depth 8", [](TgaFields& s) { s.depth = 8; }, kTgaBadHeader);
    with("grey of depth 24", [](TgaFields& s) { s.type = 3; }, kTgaBadHeader);
    with("mapped of depth 16", [](TgaFields& s) { s.type = 9; s.depth = 16; }, kTgaBadHeader);
    with("map of 0 entries", [](TgaFields& s) { s.type = 1; s.depth = 8; s.mapType = 1; s.mapEntryBits = 24; },
         kTgaBadHeader);
    with("map of 257 entries",
         [](TgaFields& s) { s.type = 1; s.depth = 8; s.mapType = 1; s.mapLength = 257; s.mapEntryBits = 24; },
         kTgaBadHeader);
    with("map cut short",
         [](TgaFields& s) { s.type = 1; s.depth = 8; s.mapType = 1; s.mapLength = 100; s.mapEntryBits = 24; },
         kFilterReadError);
    with("skipped map cut short", [](TgaFields& s) { s.mapType = 1; s.mapLength = 100; s.mapEntryBits = 24; },
         kFilterReadError);
    with("image ID cut short", [](TgaFields& s) { s.idLength = 200; }, kFilterReadError);
    for (const Case& c : cases) {
        WriteFile(dir / "x.tga", TgaHeader(c.fields) + std::string(12, '\0'));
        EXPECT_EQ(ReadTga(dir / "x.tga").code, c.code) << c.what;
    }
    WriteFile(dir / "short.tga", TgaHeader(TgaFields{}).substr(0, 17));
    EXPECT_EQ(ReadTga(dir / "short.tga").code, kFilterReadError);
    EXPECT_EQ(ReadTga(dir / "none.tga").code, kFilterCannotOpen);
}

TEST(TgaReader, ReportsBeforeEveryRowWithoutAFinalCall)
{
    {
        ProgressRecorder progress;
        RKSysHGLOBAL handle = nullptr;
        ASSERT_EQ(FilterImportTga(ProgressRecorder::Callback, progress.userData, Fixture("type10.tga").c_str(),
                                  &handle, nullptr),
                  kFilterOk);
        RKSysGlobalFree(handle);
        std::vector<int32_t> want = {0};
        for (int r = 0; r < 29; ++r)
            want.push_back((r + 1) * 100 / 29);
        EXPECT_EQ(progress.done, want);
    }
    NothingLeft left;
    ProgressRecorder progress;
    progress.stopAtCall = 5;
    RKSysHGLOBAL handle = nullptr;
    EXPECT_EQ(FilterImportTga(ProgressRecorder::Callback, progress.userData, Fixture("type10.tga").c_str(), &handle,
                              nullptr),
              kFilterCancelled);
    EXPECT_EQ(handle, nullptr);
    left.Check();
}
