#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imagefilters/DcxReader.h"
#include "imagefilters/FilterResults.h"
#include "imagefilters/ImageFilters.h"
#include "imagefilters/PcxReader.h"
#include "imagefilters/tests/ImageFilterTestSupport.h"
#include "testsupport/RKTestTempDir.h"

using namespace ImageFilterTest;

namespace PcxReaderTest {

struct PcxFields {
    int manufacturer = 10;
    int version = 5;
    int encoding = 1;
    int bitsPerPlane = 8;
    int planes = 1;
    int xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    int bytesPerLine = 2;
    std::string map; // up to 48 bytes
};

std::string PcxHeader(const PcxFields& fields)
{
    std::string h(128, '\0');
    h[0] = static_cast<char>(fields.manufacturer);
    h[1] = static_cast<char>(fields.version);
    h[2] = static_cast<char>(fields.encoding);
    h[3] = static_cast<char>(fields.bitsPerPlane);
    Put16(h, 4, fields.xmin);
    Put16(h, 6, fields.ymin);
    Put16(h, 8, fields.xmax);
    Put16(h, 10, fields.ymax);
    h.replace(16, fields.map.size(), fields.map);
    h[65] = static_cast<char>(fields.planes);
    Put16(h, 66, fields.bytesPerLine);
    return h;
}

std::string Palette768(int seed)
{
    std::string p(768, '\0');
    for (int i = 0; i < 768; ++i)
        p[i] = static_cast<char>((i * 7 + seed) & 0xFF);
    return p;
}

// Reads a file with the entry point; the bitmap copied out, or the code.
FilterRead ReadPcx(const std::string& path)
{
    return ReadThrough([&](RKSysHGLOBAL* handle) { return FilterImportPcx(nullptr, 0, path.c_str(), handle); });
}

} // namespace PcxReaderTest

using namespace PcxReaderTest;

TEST(PcxReader, ToolMadeFilesDecodeAsPillowAndNetpbmDo)
{
    struct Case {
        const char* name;
        uint16_t bits;
    } cases[] = {
        {"mono1", 1},    {"planes2", 4}, {"planes3", 4},  {"planes4", 4},  {"packed4", 4},   {"packed2", 4},
        {"odd4", 4},     {"palette8", 8}, {"true24", 24}, {"odd24", 24},   {"magick8", 8},  {"magick24", 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FilterRead r = ReadPcx(Fixture(std::string(c.name) + ".pcx"));
        ASSERT_EQ(r.code, kFilterOk);
        EXPECT_EQ(r.dib.header.biBitCount, c.bits);
        uint32_t colours = c.bits == 24 ? 0 : 1u << c.bits;
        EXPECT_EQ(r.dib.header.biClrUsed, colours);
        EXPECT_EQ(r.dib.header.biClrImportant, colours);
        EXPECT_GT(r.dib.header.biHeight, 0);
        size_t stride = ((size_t(r.dib.header.biWidth) * c.bits + 31) / 32) * 4;
        EXPECT_EQ(r.dib.header.biSizeImage, stride * r.dib.header.biHeight);
        EXPECT_EQ(r.dib.blockSize, 40 + colours * 4 + stride * r.dib.header.biHeight);
        RgbImage want = ReadRgbFile(Fixture(std::string(c.name) + ".rgb"));
        ASSERT_GT(want.width, 0u);
        RgbImage got = DibRgb(r.dib);
        EXPECT_EQ(got.width, want.width);
        EXPECT_EQ(got.height, want.height);
        EXPECT_TRUE(got.pixels == want.pixels) << "pixels differ";
    }
    EXPECT_EQ(ReadPcx(Fixture("magick32.pcx")).code, kPcxBadHeader);
}

TEST(PcxReader, PlaneCombinationsAndTables)
{
    RKTestTempDir dir;
    std::string map(48, '\0');
    for (int i = 0; i < 48; ++i)
        map[i] = static_cast<char>(i * 5 + 1);

    // Version 3 with 4 bits: the built-in table, whatever the header holds.
    PcxFields v3;
    v3.version = 3;
    v3.bitsPerPlane = 4;
    v3.xmax = 3;
    v3.bytesPerLine = 2;
    v3.map = map;
    WriteFile(dir / "v3.pcx", PcxHeader(v3) + "\x01\x23");
    FilterRead r = ReadPcx(dir / "v3.pcx");
    ASSERT_EQ(r.code, kFilterOk);
    const uint8_t builtIn[16][3] = {{0, 0, 0},       {191, 0, 0},     {0, 191, 0},   {191, 191, 0},
                                    {0, 0, 191},     {191, 0, 191},   {0, 191, 191}, {192, 192, 192},
                                    {128, 128, 128}, {255, 0, 0},     {0, 255, 0},   {255, 255, 0},
                                    {0, 0, 255},     {255, 0, 255},   {0, 255, 255}, {255, 255, 255}};
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(r.dib.table[i * 4 + 2], builtIn[i][0]) << i;
        EXPECT_EQ(r.dib.table[i * 4 + 1], builtIn[i][1]) << i;
        EXPECT_EQ(r.dib.table[i * 4], builtIn[i][2]) << i;
        EXPECT_EQ(r.dib.table[i * 4 + 3], 0) << i;
    }
    EXPECT_EQ(r.dib.bits[0], 0x01);
    EXPECT_EQ(r.dib.bits[1], 0x23);

    // Version 5: the header's map, red-green-blue turned into blue-green-red.
    PcxFields v5 = v3;
    v5.version = 5;
    WriteFile(dir / "v5.pcx", PcxHeader(v5) + "\x01\x23");
    r = ReadPcx(dir / "v5.pcx");
    ASSERT_EQ(r.code, kFilterOk);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(r.dib.table[i * 4], static_cast<uint8_t>(map[i * 3 + 2]));
        EXPECT_EQ(r.dib.table[i * 4 + 2], static_cast<uint8_t>(map[i * 3]));
    }

    // One plane of 2 bits: a 4-bit bitmap of the same pixel values, one a
    // nibble (the top two bits of a byte are its first pixel).
    PcxFields two;
    two.bitsPerPlane = 2;
    two.xmax = 7;
    two.ymax = 1;
    two.bytesPerLine = 2;
    WriteFile(dir / "two.pcx", PcxHeader(two) + "\x1B\x64\x55\x2A");
    r = ReadPcx(dir / "two.pcx");
    ASSERT_EQ(r.code, kFilterOk);
    EXPECT_EQ(r.dib.header.biBitCount, 4);
    ASSERT_EQ(r.dib.bits.size(), 8u);
    // 0x1B 0x64 = 00 01 10 11 01 10 01 00; 0x55 0x2A = 01 01 01 01 00 10 10 10 (bottom row first).
    EXPECT_EQ(std::string(r.dib.bits.begin(), r.dib.bits.end()), std::string("\x11\x11\x02\x22\x01\x23\x12\x10", 8));

    // Two planes of 2 bits: the second plane's bits above the first's.
    PcxFields twoPlanes = two;
    twoPlanes.planes = 2;
    twoPlanes.ymax = 0;
    twoPlanes.xmax = 3;
    twoPlanes.bytesPerLine = 1;
    WriteFile(dir / "twoplanes.pcx", PcxHeader(twoPlanes) + "\x1B\xC1\xE4"); // (a run of one for 0xE4)
    r = ReadPcx(dir / "twoplanes.pcx");
    ASSERT_EQ(r.code, kFilterOk);
    EXPECT_EQ(r.dib.header.biBitCount, 4);
    // 0x1B = 0 1 2 3, 0xE4 = 3 2 1 0: values 12, 9, 6, 3.
    EXPECT_EQ(std::string(r.dib.bits.begin(), r.dib.bits.begin() + 2), "\xC9\x63");

    // Three planes of 1 bit: 4-bit values 0 to 7 (even pixels high).
    PcxFields three;
    three.bitsPerPlane = 1;
    three.planes = 3;
    three.xmax = 7;
    three.bytesPerLine = 2;
    // plane 0 = 0b01010101, plane 1 = 0b00110011, plane 2 = 0b00001111
    WriteFile(dir / "three.pcx", PcxHeader(three) + std::string("\x55\x00\x33\x00\x0F\x00", 6));
    r = ReadPcx(dir / "three.pcx");
    ASSERT_EQ(r.code, kFilterOk);
    EXPECT_EQ(r.dib.header.biBitCount, 4);
    EXPECT_EQ(std::string(r.dib.bits.begin(), r.dib.bits.begin() + 4), "\x01\x23\x45\x67");

    // Eight planes of 1 bit, width 9: an 8-bit bitmap with the file's
    // closing table, 9 pixels set and the rest of the row 0.
    PcxFields eight;
    eight.bitsPerPlane = 1;
    eight.planes = 8;
    eight.xmax = 8;
    eight.bytesPerLine = 2;
    std::string rows;
    for (int p = 0; p < 8; ++p)
        rows += std::string("\xC1\xFF\xC1\xFF", 4); // every pixel of every plane set, the padding bits too
    std::string palette = Palette768(3);
    WriteFile(dir / "eight.pcx", PcxHeader(eight) + rows + "\x0C" + palette);
    r = ReadPcx(dir / "eight.pcx");
    ASSERT_EQ(r.code, kFilterOk);
    EXPECT_EQ(r.dib.header.biBitCount, 8);
    ASSERT_EQ(r.dib.bits.size(), 12u);
    for (int x = 0; x < 12; ++x)
        EXPECT_EQ(r.dib.bits[x], x < 9 ? 255 : 0) << x;
    EXPECT_EQ(r.dib.table[255 * 4 + 2], static_cast<uint8_t>(palette[765]));
    EXPECT_EQ(r.dib.table[255 * 4], static_cast<uint8_t>(palette[767]));

    // Six planes: 8 bits as well.
    PcxFields six = eight;
    six.planes = 6;
    WriteFile(dir / "six.pcx", PcxHeader(six) + rows.substr(0, 24) + palette);
    r = ReadPcx(dir / "six.pcx");
    ASSERT_EQ(r.code, kFilterOk);
    EXPECT_EQ(r.dib.header.biBitCount, 8);
    EXPECT_EQ(r.dib.bits[0], 63);
}

TEST(PcxReader, RunsStopAtTheLineEnd)
{
    RKTestTempDir dir;
    PcxFields fields;
    fields.xmax = 3;
    fields.ymax = 2;
    fields.bytesPerLine = 4;
    // Row 1: C0 xx writes nothing, then a run of 6 of which 4 fit; row 2
    // starts with the next byte; row 3 is cut short by the file's end.
    std::string data = std::string("\xC0\x99\xC6\x11", 4) + std::string("\x22\x33\xC2\xC5", 4) + "\x44";
    WriteFile(dir / "runs.pcx", PcxHeader(fields) + data + std::string(1, '\x0C') + Palette768(0));
    FilterRead r = ReadPcx(dir / "runs.pcx");
    ASSERT_EQ(r.code, kFilterOk);
    ASSERT_EQ(r.dib.bits.size(), 12u);
    // Bottom-up: the file's first row is the last in memory.
    EXPECT_EQ(std::string(r.dib.bits.begin() + 8, r.dib.bits.end()), std::string("\x11\x11\x11\x11", 4));
    EXPECT_EQ(std::string(r.dib.bits.begin() + 4, r.dib.bits.begin() + 8), std::string("\x22\x33\xC5\xC5", 4));
    // The third row reads on into the palette block that closes the file.
    EXPECT_EQ(static_cast<uint8_t>(r.dib.bits[0]), 0x44);

    // Past the file's last byte the decode reads zeros.
    PcxFields cut = fields;
    cut.bitsPerPlane = 8;
    cut.planes = 3;
    WriteFile(dir / "cut.pcx", PcxHeader(cut) + "\xC5\x7F");
    r = ReadPcx(dir / "cut.pcx");
    ASSERT_EQ(r.code, kFilterOk);
    EXPECT_EQ(r.dib.bits[12 * 2 + 2], 0x7F); // top row, pixel 0 red
    EXPECT_EQ(r.dib.bits[12 * 2 + 0], 0);    // its blue plane ran past the end
}

TEST(PcxReader, BadHeadersGiveTheirCodes)
{
    RKTestTempDir dir;
    auto code = [&](const PcxFields& fields, const std::string& tail = std::string(64, '\0')) {
        WriteFile(dir / "x.pcx", PcxHeader(fields) + tail);
        return ReadPcx(dir / "x.pcx").code;
    };
    PcxFields good;
    good.xmax = 1;
    good.ymax = 1;
    good.bytesPerLine = 2;
    std::string palette = std::string(4, '\0') + Palette768(1);
    EXPECT_EQ(code(good, palette), kFilterOk);

    struct Case {
        const char* what;
        PcxFields fields;
        uint16_t code;
    };
    std::vector<Case> cases;
    auto with = [&](const char* what, auto change, uint16_t expected) {
        PcxFields s = good;
        change(s);
        cases.push_back({what, s, expected});
    };
    with("manufacturer 9", [](PcxFields& s) { s.manufacturer = 9; }, kPcxBadHeader);
    with("uncompressed", [](PcxFields& s) { s.encoding = 0; }, kPcxBadHeader);
    with("16 bits", [](PcxFields& s) { s.planes = 2; }, kPcxBadHeader);
    with("one plane of 24 bits", [](PcxFields& s) { s.bitsPerPlane = 24; s.bytesPerLine = 6; }, kPcxBadHeader);
    with("xmax before xmin", [](PcxFields& s) { s.xmin = 5; s.xmax = 3; }, kPcxBadHeader);
    with("ymax before ymin", [](PcxFields& s) { s.ymin = 1; s.ymax = -1; }, kPcxBadHeader);
    with("no bytes per line", [](PcxFields& s) { s.bytesPerLine = 0; }, kPcxBadHeader);
    with("negative bytes per line", [](PcxFields& s) { s.bytesPerLine = -2; }, kPcxBadHeader);
    with("line shorter than the row", [](PcxFields& s) { s.xmax = 9; }, kPcxBadHeader);
    with("width 32768", [](PcxFields& s) { s.xmin = -1; s.xmax = 32766; s.bytesPerLine = 32767; }, kPcxTooLarge);
    with("height 32768", [](PcxFields& s) { s.ymin = -32768; s.ymax = -1; }, kPcxTooLarge);
    for (const Case& c : cases)
        EXPECT_EQ(code(c.fields, palette), c.code) << c.what;

    // 32,767 is allowed: one 1-bit row of 32,767 pixels.
    PcxFields wide = good;
    wide.bitsPerPlane = 1;
    wide.xmax = 32766;
    wide.ymax = 0;
    wide.bytesPerLine = 4096;
    EXPECT_EQ(code(wide, "\xFF\x00"), kFilterOk);

    // An 8-bit file without room for its closing table.
    WriteFile(dir / "short.pcx", PcxHeader(good) + "\x01\x02\x03\x04");
    EXPECT_EQ(ReadPcx(dir / "short.pcx").code, kFilterReadError);
    WriteFile(dir / "cut.pcx", PcxHeader(good).substr(0, 127));
    EXPECT_EQ(ReadPcx(dir / "cut.pcx").code, kFilterReadError);
    EXPECT_EQ(ReadPcx(dir / "none.pcx").code, kFilterCannotOpen);
}

TEST(PcxReader, ReportsEveryRowAndStopsWhenAsked)
{
    {
        ProgressRecorder progress;
        RKSysHGLOBAL handle = nullptr;
        ASSERT_EQ(FilterImportPcx(ProgressRecorder::Callback, progress.userData, Fixture("odd24.pcx").c_str(),
                                  &handle),
                  kFilterOk);
        RKSysGlobalFree(handle);
        std::vector<int32_t> want = {0};
        for (int k = 1; k <= 7; ++k)
            want.push_back(k * 100 / 7);
        want.push_back(100);
        EXPECT_EQ(progress.done, want);
        EXPECT_FALSE(progress.badUserData);
    }
    NothingLeft left;
    ProgressRecorder progress;
    progress.stopAtCall = 2;
    RKSysHGLOBAL handle = nullptr;
    EXPECT_EQ(FilterImportPcx(ProgressRecorder::Callback, progress.userData, Fixture("odd24.pcx").c_str(), &handle),
              kFilterCancelled);
    EXPECT_EQ(handle, nullptr);
    left.Check();
}

namespace PcxReaderTest {

struct DcxRead {
    uint16_t code;
    std::vector<Dib> pages;
};

DcxRead ReadDcx(const std::string& path, FilterProgressProc progress = nullptr, int32_t user = 0)
{
    DcxRead r;
    NothingLeft left;
    FilterParams params;
    std::memset(&params, 0, sizeof params);
    params.signature = kFilterSignature;
    params.progressProc = progress;
    params.progress.userData = user;
    std::snprintf(params.fileName, sizeof params.fileName, "%s", path.c_str());
    r.code = DcxReadFile(&params);
    if (r.code == kFilterOk) {
        auto* entries = static_cast<FilterResult*>(RKSysGlobalLock(params.resultTable));
        for (uint16_t i = 0; i < params.resultCount; ++i) {
            r.pages.push_back(CopyDib(entries[i].bitmap));
            RKSysGlobalFree(entries[i].bitmap);
        }
        RKSysGlobalUnlock(params.resultTable);
        FilterFreeResults(&params);
    } else {
        EXPECT_EQ(params.resultTable, nullptr);
        EXPECT_EQ(params.resultCount, 0);
    }
    left.Check();
    return r;
}

std::string Le32(uint32_t v)
{
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
}

} // namespace PcxReaderTest

using namespace PcxReaderTest;

TEST(DcxReader, PagesComeInTableOrder)
{
    DcxRead r = ReadDcx(Fixture("pages.dcx"));
    ASSERT_EQ(r.code, kFilterOk);
    const char* order[] = {"odd4", "true24", "planes4", "true24"};
    ASSERT_EQ(r.pages.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(order[i]);
        RgbImage want = ReadRgbFile(Fixture(std::string(order[i]) + ".rgb"));
        RgbImage got = DibRgb(r.pages[i]);
        EXPECT_EQ(got.width, want.width);
        EXPECT_EQ(got.height, want.height);
        EXPECT_TRUE(got.pixels == want.pixels);
    }
    EXPECT_TRUE(r.pages[1].bits == r.pages[3].bits); // one offset twice: equal bitmaps
}

TEST(DcxReader, SpansPerPageAndBadTables)
{
    {
        // Three pages: spans of 33, each page reporting its own rows.
        std::string page = ReadFile(Fixture("odd24.pcx")); // 7 rows
        uint32_t first = 4 + 16;
        std::string file = Le32(kDcxSignature) + Le32(first) + Le32(first + page.size()) +
                           Le32(first + 2 * page.size()) + Le32(0) + page + page + page;
        RKTestTempDir dir;
        WriteFile(dir / "three.dcx", file);
        ProgressRecorder progress;
        DcxRead r = ReadDcx(dir / "three.dcx", ProgressRecorder::Callback, progress.userData);
        ASSERT_EQ(r.code, kFilterOk);
        ASSERT_EQ(r.pages.size(), 3u);
        std::vector<int32_t> want = {0};
        for (int i = 0; i < 3; ++i)
            for (int k = 1; k <= 7; ++k)
                want.push_back(i * 33 + k * 33 / 7);
        want.push_back(100);
        EXPECT_EQ(progress.done, want);

        ProgressRecorder cancel;
        cancel.stopAtCall = 10; // inside the second page
        EXPECT_EQ(ReadDcx(dir / "three.dcx", ProgressRecorder::Callback, cancel.userData).code, kFilterCancelled);
    }
    RKTestTempDir dir;
    std::string page = ReadFile(Fixture("planes4.pcx"));
    std::string bad = PcxHeader([] { PcxFields s; s.encoding = 0; return s; }());
    struct Case {
        const char* what;
        std::string file;
        uint16_t code;
    } cases[] = {
        {"signature", Le32(0x3ADE68B0) + Le32(12) + Le32(0) + page, kDcxBadFile},
        {"short signature", std::string("\xB1\x68\xDE", 3), kFilterReadError},
        {"no pages", Le32(kDcxSignature) + Le32(0) + page, kDcxBadFile},
        {"table without its 0", Le32(kDcxSignature) + Le32(12) + Le32(12), kFilterReadError},
        {"offset past the end", Le32(kDcxSignature) + Le32(16) + Le32(1u << 20) + Le32(0) + page, kFilterReadError},
        {"offset above 2 GiB", Le32(kDcxSignature) + Le32(0x90000000u) + Le32(0) + page, kFilterReadError},
        {"second page refused", Le32(kDcxSignature) + Le32(16) + Le32(16 + page.size()) + Le32(0) + page + bad,
         kPcxBadHeader},
    };
    for (const Case& c : cases) {
        WriteFile(dir / "x.dcx", c.file);
        EXPECT_EQ(ReadDcx(dir / "x.dcx").code, c.code) << c.what;
    }
    // 1,024 pages fit the table; a 1,025th entry is refused.
    std::string table = Le32(kDcxSignature);
    uint32_t at = 4 + 4 * 1025;
    for (int i = 0; i < 1024; ++i)
        table += Le32(at);
    WriteFile(dir / "full.dcx", table + Le32(0) + page);
    DcxRead full = ReadDcx(dir / "full.dcx");
    EXPECT_EQ(full.code, kFilterOk);
    EXPECT_EQ(full.pages.size(), 1024u);
    table = Le32(kDcxSignature);
    for (int i = 0; i < 1025; ++i)
        table += Le32(at + 4);
    WriteFile(dir / "over.dcx", table + Le32(0) + page);
    EXPECT_EQ(ReadDcx(dir / "over.dcx").code, kDcxBadFile);
}
