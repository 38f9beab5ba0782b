#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <string>
#include <vector>

#include "imagefilters/ImageFilters.h"
#include "imagefilters/PcxWriter.h"
#include "imagefilters/TgaWriter.h"
#include "imagefilters/tests/ImageFilterTestSupport.h"
#include "platform/RKSysFileInfo.h"
#include "testsupport/RKTestTempDir.h"

using namespace ImageFilterTest;

namespace WritersTest {

// A packed bitmap of the given depth with varied pixels, runs included, and
// a colour table of distinct colours.
RKSysHGLOBAL PatternDib(int width, int height, uint16_t bits, uint32_t tableEntries = 0, bool topDown = false)
{
    size_t stride = ((size_t(width) * bits + 31) / 32) * 4;
    std::vector<uint8_t> pixels(stride * height, 0);
    uint32_t state = 12345;
    for (int y = 0; y < height; ++y) {
        for (size_t i = 0; i < stride; ++i) {
            state = state * 214013 + 2531011;
            // Runs on even rows, noise on odd ones.
            pixels[y * stride + i] = static_cast<uint8_t>((y % 2) ? (state >> 16) : (i / 7) * 37 + y);
        }
    }
    if (bits <= 8 && tableEntries == 0)
        tableEntries = 1u << bits;
    std::vector<uint8_t> table(tableEntries * 4, 0);
    for (uint32_t i = 0; i < tableEntries; ++i) {
        table[i * 4] = static_cast<uint8_t>(i * 3);
        table[i * 4 + 1] = static_cast<uint8_t>(255 - i);
        table[i * 4 + 2] = static_cast<uint8_t>(i * 7 + 1);
    }
    if (bits == 1) // a 1-bit PCX is black and white
        table = {0, 0, 0, 0, 255, 255, 255, 0};
    // Pixels of an 8-bit bitmap stay inside its table.
    if (bits == 8)
        for (auto& p : pixels)
            p = static_cast<uint8_t>(p % tableEntries);
    uint32_t used = bits <= 8 && tableEntries != (1u << bits) ? tableEntries : 0;
    return MakeDib(width, topDown ? -height : height, bits, table, pixels, used);
}

RKSysHGLOBAL RgbToDib(const RgbImage& image)
{
    size_t stride = ((size_t(image.width) * 24 + 31) / 32) * 4;
    std::vector<uint8_t> pixels(stride * image.height, 0);
    for (uint32_t y = 0; y < image.height; ++y)
        for (uint32_t x = 0; x < image.width; ++x)
            for (int c = 0; c < 3; ++c)
                pixels[(image.height - 1 - y) * stride + x * 3 + c] =
                    static_cast<uint8_t>(image.pixels[(size_t(y) * image.width + x) * 3 + 2 - c]);
    return MakeDib(static_cast<int32_t>(image.width), static_cast<int32_t>(image.height), 24, {}, pixels);
}

Dib ReadBack(uint16_t (*import)(FilterProgressProc, int32_t, const char*, RKSysHGLOBAL*), const std::string& path)
{
    RKSysHGLOBAL handle = nullptr;
    EXPECT_EQ(import(nullptr, 0, path.c_str(), &handle), kFilterOk);
    Dib dib = handle ? CopyDib(handle) : Dib{};
    if (handle)
        RKSysGlobalFree(handle);
    return dib;
}

uint16_t ImportTgaFour(FilterProgressProc progress, int32_t user, const char* name, RKSysHGLOBAL* dib)
{
    return FilterImportTga(progress, user, name, dib, nullptr);
}

std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        if (!out.empty())
            out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string Encode(const std::string& line)
{
    std::vector<uint8_t> out(line.size() * 2 + 2);
    size_t n = PcxEncodeLine(reinterpret_cast<const uint8_t*>(line.data()), line.size(), out.data());
    return std::string(out.begin(), out.begin() + n);
}

// Writes beyond a size fail while it lives (a full disk, for the writers).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    rlimit m_old{};
    void (*m_handler)(int);
};

} // namespace WritersTest

using namespace WritersTest;

TEST(PcxWriter, RunLengthBytes)
{
    EXPECT_EQ(Hex(Encode(std::string(200, '\x05'))), "FF 05 FF 05 FF 05 CB 05");
    EXPECT_EQ(Hex(Encode("\xC8")), "C1 C8");
    EXPECT_EQ(Hex(Encode("\x41")), "41");
    EXPECT_EQ(Hex(Encode(std::string(63, 'A'))), "FF 41");
    EXPECT_EQ(Hex(Encode(std::string(64, 'A'))), "FF 41 41");
    EXPECT_EQ(Hex(Encode(std::string(64, '\xC0'))), "FF C0 C1 C0");
    EXPECT_EQ(Hex(Encode("AAB\xFF\xFF")), "C2 41 42 C2 FF");
}

TEST(PcxWriter, FilesReadBackAsTheSourceByPillowNetpbmAndTheReader)
{
    RKTestTempDir dir;
    struct Case {
        int width, height;
        uint16_t bits;
        int bitsPerPlane, planes, bytesPerLine;
        bool topDown;
    } cases[] = {
        {13, 5, 1, 1, 1, 2, false}, {13, 5, 4, 1, 4, 2, false},  {21, 9, 8, 8, 1, 22, false},
        {5, 4, 24, 8, 3, 6, false}, {40, 7, 24, 8, 3, 40, true}, {64, 3, 4, 1, 4, 8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << "x" << c.bits);
        NothingLeft left;
        RKSysHGLOBAL source = PatternDib(c.width, c.height, c.bits, 0, c.topDown);
        std::string path = dir / "out.pcx";
        ASSERT_EQ(FilterExportPcx(nullptr, 0, path.c_str(), source, 5, 300), kFilterOk);
        std::string file = ReadFile(path);
        ASSERT_GE(file.size(), 128u);
        EXPECT_EQ(file[0], 10);
        EXPECT_EQ(file[1], 5);
        EXPECT_EQ(file[2], 1);
        EXPECT_EQ(file[3], c.bitsPerPlane);
        EXPECT_EQ(static_cast<uint8_t>(file[8]) | (static_cast<uint8_t>(file[9]) << 8), c.width - 1);
        EXPECT_EQ(static_cast<uint8_t>(file[10]) | (static_cast<uint8_t>(file[11]) << 8), c.height - 1);
        EXPECT_EQ(static_cast<uint8_t>(file[12]) | (static_cast<uint8_t>(file[13]) << 8), 300);
        EXPECT_EQ(static_cast<uint8_t>(file[14]) | (static_cast<uint8_t>(file[15]) << 8), 300);
        EXPECT_EQ(file[65], c.planes);
        EXPECT_EQ(static_cast<uint8_t>(file[66]) | (static_cast<uint8_t>(file[67]) << 8), c.bytesPerLine);
        EXPECT_EQ(file[68], 1);
        if (c.bits == 8) {
            EXPECT_EQ(file[file.size() - 769], 0x0C);
        }
        RgbImage want = DibRgb(CopyDib(source));
        RgbImage pillow = PillowRgb(path);
        RgbImage netpbm = NetpbmRgb("pcxtoppm", path);
        RgbImage ours = DibRgb(ReadBack(FilterImportPcx, path));
        EXPECT_EQ(pillow.width, want.width);
        EXPECT_TRUE(pillow.pixels == want.pixels) << "Pillow";
        EXPECT_TRUE(netpbm.pixels == want.pixels) << "netpbm";
        EXPECT_TRUE(ours.pixels == want.pixels) << "reader";
        RKSysGlobalFree(source);
        left.Check();
    }

    // Five 24-bit pixels make plane lines of 6 bytes, the sixth 0.
    std::vector<uint8_t> pixels(16, 0);
    for (int x = 0; x < 5; ++x) {
        pixels[x * 3] = 0x33;
        pixels[x * 3 + 1] = 0x22;
        pixels[x * 3 + 2] = 0x11;
    }
    RKSysHGLOBAL five = MakeDib(5, 1, 24, {}, pixels);
    ASSERT_EQ(FilterExportPcx(nullptr, 0, (dir / "five.pcx").c_str(), five, 5, 0), kFilterOk);
    EXPECT_EQ(Hex(ReadFile(dir / "five.pcx").substr(128)), "C5 11 00 C5 22 00 C5 33 00");
    RKSysGlobalFree(five);
}

TEST(PcxWriter, RefusalsCancelsAndFailuresLeaveNoFile)
{
    RKTestTempDir dir;
    std::string path = dir / "x.pcx";
    NothingLeft left;
    for (uint16_t bits : {16, 32}) {
        RKSysHGLOBAL dib = MakeDib(4, 4, bits, {}, std::vector<uint8_t>(size_t(bits / 8) * 16, 0));
        EXPECT_EQ(FilterExportPcx(nullptr, 0, path.c_str(), dib, 5, 0), kFilterBadParams) << bits;
        EXPECT_FALSE(RKSysFileExists(path)) << bits;
        RKSysGlobalFree(dib);
    }
    EXPECT_EQ(FilterExportPcx(nullptr, 0, path.c_str(), nullptr, 5, 0), kFilterBadParams);
    RKSysHGLOBAL cut = RKSysGlobalAlloc(RK_GHND, 30); // shorter than its header
    EXPECT_EQ(FilterExportPcx(nullptr, 0, path.c_str(), cut, 5, 0), kFilterBadParams);
    RKSysGlobalFree(cut);
    RKSysHGLOBAL huge = MakeDib(32768, 1, 1, std::vector<uint8_t>(8, 0), std::vector<uint8_t>(4096, 0));
    EXPECT_EQ(FilterExportPcx(nullptr, 0, path.c_str(), huge, 5, 0), kFilterBadParams);
    RKSysGlobalFree(huge);

    RKSysHGLOBAL dib = PatternDib(30, 20, 24);
    EXPECT_EQ(FilterExportPcx(nullptr, 0, (dir / "no/such/x.pcx").c_str(), dib, 5, 0), kFilterCannotCreate);
    EXPECT_EQ(FilterExportPcx(nullptr, 0, "", dib, 5, 0), kFilterCannotCreate);
    {
        ProgressRecorder progress;
        ASSERT_EQ(FilterExportPcx(ProgressRecorder::Callback, progress.userData, path.c_str(), dib, 5, 0), kFilterOk);
        std::vector<int32_t> want = {0};
        for (int k = 0; k < 20; ++k)
            want.push_back((k + 1) * 100 / 20);
        want.push_back(100);
        EXPECT_EQ(progress.done, want);
    }
    for (int stop : {1, 7}) {
        ProgressRecorder progress;
        progress.stopAtCall = stop; // call 1 comes before the first row
        EXPECT_EQ(FilterExportPcx(ProgressRecorder::Callback, progress.userData, path.c_str(), dib, 5, 0),
                  kFilterCancelled);
        EXPECT_FALSE(RKSysFileExists(path)) << stop;
    }
    {
        RKSysHGLOBAL big = PatternDib(300, 300, 24);
        FileSizeLimit limit(400);
        EXPECT_EQ(FilterExportPcx(nullptr, 0, path.c_str(), big, 5, 0), kFilterWriteError);
        RKSysGlobalFree(big);
    }
    EXPECT_FALSE(RKSysFileExists(path));
    RKSysGlobalFree(dib);
    left.Check();
}

TEST(TgaWriter, FilesReadBackAsTheSourceByPillowNetpbmAndTheReader)
{
    RKTestTempDir dir;
    struct Case {
        uint16_t bits;
        uint8_t depth;
        uint8_t rle;
        int type;
        bool topDown;
    } cases[] = {
        {8, 8, 0, 1, false},  {8, 8, 1, 9, false},   {24, 24, 0, 2, false},
        {24, 24, 1, 10, true}, {24, 16, 0, 2, false}, {24, 16, 1, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " to " << int(c.depth) << " rle " << int(c.rle));
        NothingLeft left;
        RKSysHGLOBAL source = PatternDib(150, 7, c.bits, c.bits == 8 ? 200 : 0, c.topDown);
        std::string path = dir / "out.tga";
        ASSERT_EQ(FilterExportTga(nullptr, 0, path.c_str(), source, c.depth, c.rle), kFilterOk);
        std::string file = ReadFile(path);
        ASSERT_GE(file.size(), 18u);
        EXPECT_EQ(file[0], 0);
        EXPECT_EQ(file[1], c.bits == 8 ? 1 : 0);
        EXPECT_EQ(file[2], c.type);
        EXPECT_EQ(static_cast<uint8_t>(file[5]) | (static_cast<uint8_t>(file[6]) << 8), c.bits == 8 ? 256 : 0);
        EXPECT_EQ(file[7], c.bits == 8 ? 24 : 0);
        EXPECT_EQ(file[16], c.depth);
        EXPECT_EQ(file[17], 0);
        if (c.bits == 8 && !c.rle) {
            EXPECT_EQ(file.size(), 18u + 768 + 150 * 7); // 200 entries padded to the 256 announced
            EXPECT_EQ(file.substr(18 + 200 * 3, 56 * 3), std::string(56 * 3, '\0'));
        }
        RgbImage want = DibRgb(CopyDib(source));
        RgbImage pillow = PillowRgb(path);
        RgbImage netpbm = NetpbmRgb("tgatoppm", path);
        RgbImage ours = DibRgb(ReadBack(ImportTgaFour, path));
        ASSERT_EQ(pillow.width, want.width);
        ASSERT_EQ(pillow.pixels.size(), want.pixels.size());
        ASSERT_EQ(netpbm.pixels.size(), want.pixels.size());
        ASSERT_EQ(ours.pixels.size(), want.pixels.size());
        if (c.depth == 16) {
            // Sixteen bits keep the top five bits of each component.
            bool same = true;
            for (size_t i = 0; i < want.pixels.size(); ++i) {
                uint8_t top = static_cast<uint8_t>(want.pixels[i]) >> 3;
                same = same && (static_cast<uint8_t>(pillow.pixels[i]) >> 3) == top &&
                       (static_cast<uint8_t>(netpbm.pixels[i]) >> 3) == top &&
                       (static_cast<uint8_t>(ours.pixels[i]) >> 3) == top;
            }
            EXPECT_TRUE(same);
        } else {
            EXPECT_TRUE(pillow.pixels == want.pixels) << "Pillow";
            EXPECT_TRUE(netpbm.pixels == want.pixels) << "netpbm";
            EXPECT_TRUE(ours.pixels == want.pixels) << "reader";
        }
        RKSysGlobalFree(source);
        left.Check();
    }
}

TEST(TgaWriter, PacketsAndSixteenBitPixels)
{
    RKTestTempDir dir;
    std::string path = dir / "p.tga";
    auto pixelsOf = [&](int width, auto colour) {
        size_t stride = ((size_t(width) * 24 + 31) / 32) * 4;
        std::vector<uint8_t> pixels(stride * 2, 0);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < width; ++x) {
                uint32_t bgr = colour(x);
                pixels[y * stride + x * 3] = static_cast<uint8_t>(bgr);
                pixels[y * stride + x * 3 + 1] = static_cast<uint8_t>(bgr >> 8);
                pixels[y * stride + x * 3 + 2] = static_cast<uint8_t>(bgr >> 16);
            }
        return pixels;
    };
    // 300 equal pixels: runs of 127, 127 and 46.
    RKSysHGLOBAL equal = MakeDib(300, 2, 24, {}, pixelsOf(300, [](int) { return 0x0A141Eu; }));
    ASSERT_EQ(FilterExportTga(nullptr, 0, path.c_str(), equal, 24, 1), kFilterOk);
    std::string row = "FE 1E 14 0A FE 1E 14 0A AD 1E 14 0A";
    EXPECT_EQ(Hex(ReadFile(path).substr(18)), row + " " + row);
    // (255, 128, 0) at 16 bits: 00 7E, and runs of equal 24-bit colours.
    ASSERT_EQ(FilterExportTga(nullptr, 0, path.c_str(), equal, 16, 0), kFilterOk);
    EXPECT_EQ(ReadFile(path).size(), 18u + 300 * 2 * 2);
    RKSysGlobalFree(equal);
    RKSysHGLOBAL orange = MakeDib(2, 2, 24, {}, pixelsOf(2, [](int) { return 0xFF8000u; }));
    ASSERT_EQ(FilterExportTga(nullptr, 0, path.c_str(), orange, 16, 0), kFilterOk);
    EXPECT_EQ(Hex(ReadFile(path).substr(18)), "00 7E 00 7E 00 7E 00 7E");
    RKSysGlobalFree(orange);
    // All different: literal packets of at most 128 pixels.
    RKSysHGLOBAL varied = MakeDib(130, 2, 24, {}, pixelsOf(130, [](int x) { return uint32_t(x); }));
    ASSERT_EQ(FilterExportTga(nullptr, 0, path.c_str(), varied, 24, 1), kFilterOk);
    std::string file = ReadFile(path);
    EXPECT_EQ(static_cast<uint8_t>(file[18]), 0x7F);
    EXPECT_EQ(static_cast<uint8_t>(file[18 + 1 + 128 * 3]), 0x01); // the last two of the row
    EXPECT_EQ(file.size(), 18u + 2 * (1 + 128 * 3 + 1 + 2 * 3));
    RKSysGlobalFree(varied);
    // Runs at 16 bits follow the 24-bit colours: 0x000000 and 0x000001 give
    // the same 16-bit value but are no run.
    RKSysHGLOBAL near = MakeDib(2, 2, 24, {}, pixelsOf(2, [](int x) { return uint32_t(x); }));
    ASSERT_EQ(FilterExportTga(nullptr, 0, path.c_str(), near, 16, 1), kFilterOk);
    EXPECT_EQ(Hex(ReadFile(path).substr(18)), "01 00 00 00 00 01 00 00 00 00");
    RKSysGlobalFree(near);
}

TEST(TgaWriter, RefusalsCancelsAndFailuresLeaveNoFile)
{
    RKTestTempDir dir;
    std::string path = dir / "x.tga";
    NothingLeft left;
    RKSysHGLOBAL grey = PatternDib(10, 10, 8), colour = PatternDib(10, 10, 24), four = PatternDib(10, 10, 4);
    struct Case {
        RKSysHGLOBAL dib;
        uint8_t depth;
    } refused[] = {{grey, 24}, {grey, 16}, {colour, 8}, {colour, 32}, {four, 8}, {nullptr, 24}};
    for (const Case& c : refused) {
        EXPECT_EQ(FilterExportTga(nullptr, 0, path.c_str(), c.dib, c.depth, 0), kFilterBadParams);
        EXPECT_FALSE(RKSysFileExists(path));
    }
    EXPECT_EQ(FilterExportTga(nullptr, 0, (dir / "none/x.tga").c_str(), colour, 24, 0), kFilterCannotCreate);
    {
        ProgressRecorder progress;
        ASSERT_EQ(FilterExportTga(ProgressRecorder::Callback, progress.userData, path.c_str(), colour, 24, 1),
                  kFilterOk);
        std::vector<int32_t> want = {0};
        for (int r = 0; r < 10; ++r)
            want.push_back((r + 1) * 10);
        EXPECT_EQ(progress.done, want); // no call after the last row
    }
    ProgressRecorder progress;
    progress.stopAtCall = 1;
    EXPECT_EQ(FilterExportTga(ProgressRecorder::Callback, progress.userData, path.c_str(), colour, 24, 1),
              kFilterCancelled);
    EXPECT_FALSE(RKSysFileExists(path));
    {
        RKSysHGLOBAL big = PatternDib(600, 300, 24);
        FileSizeLimit limit(1000);
        EXPECT_EQ(FilterExportTga(nullptr, 0, path.c_str(), big, 24, 0), kFilterWriteError);
        RKSysGlobalFree(big);
    }
    EXPECT_FALSE(RKSysFileExists(path));
    RKSysGlobalFree(grey);
    RKSysGlobalFree(colour);
    RKSysGlobalFree(four);
    left.Check();
}
