#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "imagefilters/ImageFilters.h"
#include "imagefilters/JpegReader.h"
#include "platform/RKSysGlobalMemory.h"
#include "imagefilters/tests/ImageFilterTestSupport.h"
#include "testsupport/RKTestTempDir.h"

using namespace ImageFilterTest;

namespace JpegReaderTest {

struct Expected {
    const char* file;
    const char* bmp; // djpeg's decode of the same stream(s), same settings
};

std::string PictureHeader(int width, int height)
{
    std::string header(701, '\0');
    header[544] = static_cast<char>(height >> 8);
    header[545] = static_cast<char>(height);
    header[546] = static_cast<char>(width >> 8);
    header[547] = static_cast<char>(width);
    header.replace(689, 12, "Photo - JPEG");
    return header;
}

} // namespace JpegReaderTest

using namespace JpegReaderTest;

TEST(JpegReader, PixelsEqualTheLibrarysOwnDecode)
{
    const Expected cases[] = {
        {"colour.jpg", "colour.bmp"},          {"grey.jpg", "grey.bmp"},
        {"progressive.jpg", "progressive.bmp"}, {"restart.jpg", "restart.bmp"},
        {"odd.jpg", "odd.bmp"},                {"cmyk.jpg", "cmyk.bmp"},
        {"bands.pct", "bands.bmp"},            {"bandsgrey.pct", "bandsgrey.bmp"},
        {"bandsshort.pct", "bandsshort.bmp"},  {"bandscut.pct", "bandscut.bmp"},
        {"bandsone.pct", "bandsone.bmp"},
    };
    for (const Expected& c : cases) {
        SCOPED_TRACE(c.file);
        NothingLeft left;
        RKSysHGLOBAL handle = nullptr;
        ASSERT_EQ(FilterImportJpeg(nullptr, 0, Fixture(c.file).c_str(), &handle), kFilterOk);
        Dib got = CopyDib(handle);
        RKSysGlobalFree(handle);
        left.Check();
        Dib want = ReadBmp(Fixture(c.bmp));
        ASSERT_GT(want.header.biWidth, 0) << "fixture missing";
        EXPECT_EQ(got.header.biSize, 40u);
        EXPECT_EQ(got.header.biWidth, want.header.biWidth);
        EXPECT_EQ(got.header.biHeight, want.header.biHeight);
        EXPECT_EQ(got.header.biPlanes, 1);
        EXPECT_EQ(got.header.biBitCount, want.header.biBitCount);
        EXPECT_EQ(got.header.biCompression, 0u);
        EXPECT_EQ(got.header.biSizeImage, want.bits.size());
        uint32_t colours = want.header.biBitCount == 8 ? 256 : 0;
        EXPECT_EQ(got.header.biClrUsed, colours);
        EXPECT_EQ(got.header.biClrImportant, colours);
        EXPECT_EQ(got.table, want.table); // the grey ramp for grey pictures
        EXPECT_TRUE(got.bits == want.bits) << "pixels differ";
        EXPECT_EQ(got.blockSize, 40 + got.table.size() + want.bits.size());
    }
}

TEST(JpegReader, RowsArePaddedAndDensitiesBecomePixelsPerMetre)
{
    struct Case {
        const char* file;
        int32_t perMetre;
    } cases[] = {{"dpi72.jpg", 2808}, {"dpcm30.jpg", 3000}, {"colour.jpg", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        RKSysHGLOBAL handle = nullptr;
        ASSERT_EQ(FilterImportJpeg(nullptr, 0, Fixture(c.file).c_str(), &handle), kFilterOk);
        Dib got = CopyDib(handle);
        RKSysGlobalFree(handle);
        EXPECT_EQ(got.header.biXPelsPerMeter, c.perMetre);
        EXPECT_EQ(got.header.biYPelsPerMeter, c.perMetre);
        EXPECT_EQ(got.header.biWidth, 100);
        EXPECT_EQ(got.header.biHeight, 80);
        EXPECT_EQ(got.header.biSizeImage, 300u * 80); // 100 pixels of 3 bytes fill 300 exactly
    }
    RKSysHGLOBAL odd = nullptr;
    ASSERT_EQ(FilterImportJpeg(nullptr, 0, Fixture("odd.jpg").c_str(), &odd), kFilterOk);
    Dib got = CopyDib(odd);
    RKSysGlobalFree(odd);
    EXPECT_EQ(got.header.biSizeImage, 112u * 23); // 37 x 3 = 111, padded to 112
    for (int y = 0; y < 23; ++y)
        EXPECT_EQ(got.bits[size_t(y) * 112 + 111], 0) << "padding of row " << y;
}

TEST(JpegReader, DamagedAndForeignFilesGiveTheirCodes)
{
    RKTestTempDir dir;
    std::string tooMany = PictureHeader(16, 16), justEnough = PictureHeader(16, 16);
    for (int i = 0; i < 1025; ++i)
        tooMany += "\xFF\xD8\xFF";
    for (int i = 0; i < 1024; ++i)
        justEnough += "\xFF\xD8\xFF";
    WriteFile(dir / "many.pct", tooMany);
    WriteFile(dir / "enough.pct", justEnough);
    // A "Photo - JPEG" name elsewhere than at 689 is no picture header.
    std::string shifted = std::string(1, '\0') + PictureHeader(8, 8).substr(0, 700);
    WriteFile(dir / "shifted.jpg", shifted + ReadFile(Fixture("colour.jpg")));
    WriteFile(dir / "norows.pct", PictureHeader(100, 0) + ReadFile(Fixture("colour.jpg")));
    struct Case {
        std::string file;
        uint16_t code;
    } cases[] = {
        {Fixture("nomarker.jpg"), kJpegBadData},   {Fixture("empty.jpg"), kJpegBadData},
        {Fixture("damaged.jpg"), kJpegBadData},    {Fixture("bandswide.pct"), kJpegBadData},
        {dir / "many.pct", kJpegTooManyBands},      {dir / "enough.pct", kJpegBadData},
        {dir / "shifted.jpg", kFilterOk},           {dir.Path(), kFilterCannotOpen},
        {dir / "norows.pct", kJpegBadData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        NothingLeft left;
        RKSysHGLOBAL handle = nullptr;
        EXPECT_EQ(FilterImportJpeg(nullptr, 0, c.file.c_str(), &handle), c.code);
        if (c.code == kFilterOk) {
            EXPECT_EQ(CopyDib(handle).header.biWidth, 100); // the stream after the 701 bytes
            RKSysGlobalFree(handle);
        } else {
            EXPECT_EQ(handle, nullptr);
        }
        left.Check();
    }
}

TEST(JpegReader, ReportsProgressEveryFiftiethOfTheRowsAndStopsWhenAsked)
{
    {
        ProgressRecorder progress(77);
        RKSysHGLOBAL handle = nullptr;
        ASSERT_EQ(FilterImportJpeg(ProgressRecorder::Callback, 77, Fixture("colour.jpg").c_str(), &handle),
                  kFilterOk);
        RKSysGlobalFree(handle);
        std::vector<int32_t> want = {0};
        for (int row = 1; row <= 80; ++row) // 80 rows: a step of 1
            want.push_back(row * 100 / 80);
        want.push_back(100);
        EXPECT_EQ(progress.done, want);
        EXPECT_FALSE(progress.badUserData);
        for (int32_t total : progress.totals)
            EXPECT_EQ(total, 100);
    }
    {
        ProgressRecorder progress;
        RKSysHGLOBAL handle = nullptr;
        ASSERT_EQ(FilterImportJpeg(ProgressRecorder::Callback, progress.userData, Fixture("bands.pct").c_str(),
                                   &handle),
                  kFilterOk);
        RKSysGlobalFree(handle);
        std::vector<int32_t> want = {0};
        for (int row = 9; row <= 480; row += 9) // 480 rows: every ninth
            want.push_back(row * 100 / 480);
        want.push_back(100);
        EXPECT_EQ(progress.done, want);
    }
    {
        // The first answer is not looked at.
        ProgressRecorder progress;
        progress.stopAtCall = 0;
        RKSysHGLOBAL handle = nullptr;
        ASSERT_EQ(FilterImportJpeg(ProgressRecorder::Callback, progress.userData, Fixture("grey.jpg").c_str(),
                                   &handle),
                  kFilterOk);
        RKSysGlobalFree(handle);
    }
    for (const char* file : {"colour.jpg", "bands.pct"}) {
        SCOPED_TRACE(file);
        NothingLeft left;
        ProgressRecorder progress;
        progress.stopAtCall = 3;
        RKSysHGLOBAL handle = nullptr;
        EXPECT_EQ(FilterImportJpeg(ProgressRecorder::Callback, progress.userData, Fixture(file).c_str(), &handle),
                  kFilterCancelled);
        EXPECT_EQ(handle, nullptr);
        EXPECT_EQ(progress.done.size(), 4u);
        left.Check();
    }
}

TEST(JpegReader, FindsStartMarkersAndPictureHeaders)
{
    RKTestTempDir dir;
    std::string path = dir / "scan.bin";
    WriteFile(path, std::string("ab\xFF\xFF\xD8\xFF\xD8\xFFxyz\xFF\xD8", 13));
    FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(JpegFindNextSoi(file), 3);
    EXPECT_EQ(std::ftell(file), 3);
    std::fseek(file, 4, SEEK_SET);
    EXPECT_EQ(JpegFindNextSoi(file), 5); // D8 FF D8 FF: the marker starts at the second FF
    std::fseek(file, 6, SEEK_SET);
    EXPECT_EQ(JpegFindNextSoi(file), -1); // a cut FF D8 at the end is no marker
    int32_t width = 0, height = 0;
    std::fseek(file, 2, SEEK_SET);
    EXPECT_FALSE(JpegProbePictBands(file, &width, &height));
    EXPECT_EQ(std::ftell(file), 2);
    std::fclose(file);

    WriteFile(path, PictureHeader(640, 480) + "\xFF\xD8\xFF");
    file = std::fopen(path.c_str(), "rb");
    ASSERT_TRUE(JpegProbePictBands(file, &width, &height));
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    EXPECT_EQ(std::ftell(file), 701);
    std::fclose(file);
}

// A small file read whole and decoded from memory gives the codes and the
// bitmaps of the same file read through its descriptor: every fixture, and
// seeded copies cut short, with bytes changed, or with a picture header and
// bands written in front; and the same with the rows not zeroed first.
TEST(JpegReader, FilesReadWholeDecodeAsReadFromTheDescriptor)
{
    RKTestTempDir dir;
    std::vector<std::string> files;
    for (const char* name : {"bands.pct", "bandscut.pct", "bandsgrey.pct", "bandsone.pct", "bandsshort.pct",
                             "bandswide.pct", "cmyk.jpg", "colour.jpg", "damaged.jpg", "dpcm30.jpg", "dpi72.jpg",
                             "empty.jpg", "grey.jpg", "nomarker.jpg", "odd.jpg", "progressive.jpg", "q1.jpg",
                             "restart.jpg", "tallprogressive.jpg"})
        files.push_back(Fixture(name));
    uint32_t seed = 31;
    auto next = [&](size_t n) {
        seed = seed * 1103515245u + 12345u;
        return n ? size_t(seed >> 8) % n : 0;
    };
    for (int i = 0; i < 24; ++i) {
        std::string bytes = ReadFile(files[next(files.size())]);
        if (bytes.empty())
            continue;
        if (i % 3 == 0)
            bytes.resize(next(bytes.size()));
        else if (i % 3 == 1)
            for (int k = 0; k < 4; ++k)
                bytes[next(bytes.size())] = char(next(256));
        else
            bytes = PictureHeader(16, int(8 + next(40))) + bytes + bytes.substr(0, next(bytes.size()));
        const std::string path = dir / ("seeded" + std::to_string(i) + ".jpg");
        WriteFile(path, bytes);
        files.push_back(path);
    }
    // Also with the rows left unzeroed at first (into memory written over
    // just before, so that nothing is zero by chance): every byte the
    // reader does not write must still come out zero.
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        uint16_t codes[3];
        Dib dibs[3];
        size_t size = 0;
        for (int way = 0; way < 3; ++way) {
            JpegSetReadWhole(way != 0);
            JpegSetZeroRowsFirst(way != 2);
            if (way == 2 && size) {
                RKSysHGLOBAL dirty = RKSysGlobalAlloc(RK_GMEM_MOVEABLE, size);
                std::memset(RKSysGlobalLock(dirty), 0xCD, size);
                RKSysGlobalFree(dirty);
            }
            NothingLeft left;
            RKSysHGLOBAL handle = nullptr;
            codes[way] = FilterImportJpeg(nullptr, 0, file.c_str(), &handle);
            if (handle) {
                size = RKSysGlobalSize(handle);
                dibs[way] = CopyDib(handle);
                RKSysGlobalFree(handle);
            }
            left.Check();
        }
        JpegSetReadWhole(true);
        JpegSetZeroRowsFirst(false);
        for (int way = 1; way < 3; ++way) {
            EXPECT_EQ(codes[0], codes[way]) << way;
            EXPECT_EQ(std::memcmp(&dibs[0].header, &dibs[way].header, 40), 0) << way;
            EXPECT_EQ(dibs[0].table, dibs[way].table) << way;
            EXPECT_EQ(dibs[0].bits, dibs[way].bits) << way;
        }
    }
}
