#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "imagefilters/FilterResults.h"
#include "imagefilters/ImageFilters.h"
#include "imagefilters/JpegReader.h"
#include "imagefilters/JpegWriter.h"
#include "imagefilters/tests/ImageFilterTestSupport.h"
#include "platform/RKSysFileInfo.h"
#include "testsupport/RKTestTempDir.h"

using namespace ImageFilterTest;

namespace JpegWriterTest {

// What Pillow reads of a JPEG's settings, one "key values" line each.
class JpegInfo {
public:
    explicit JpegInfo(const std::string& path) : m_text(RunFixtureScript("jpeginfo", path)) {}
    std::string operator[](const std::string& key) const
    {
        std::istringstream lines(m_text);
        std::string line, all;
        while (std::getline(lines, line))
            if (line.compare(0, key.size() + 1, key + " ") == 0)
                all += line.substr(key.size() + 1) + "\n";
        return all;
    }

private:
    std::string m_text;
};

RKSysHGLOBAL DibFromRgb(const RgbImage& image, bool grey)
{
    uint16_t bits = grey ? 8 : 24;
    size_t stride = ((size_t(image.width) * bits + 31) / 32) * 4;
    std::vector<uint8_t> pixels(stride * image.height, 0);
    for (uint32_t y = 0; y < image.height; ++y)
        for (uint32_t x = 0; x < image.width; ++x) {
            uint8_t* out = pixels.data() + (image.height - 1 - y) * stride;
            if (grey) {
                out[x] = static_cast<uint8_t>(image.pixels[size_t(y) * image.width + x]);
            } else {
                for (int c = 0; c < 3; ++c)
                    out[x * 3 + c] = static_cast<uint8_t>(image.pixels[(size_t(y) * image.width + x) * 3 + 2 - c]);
            }
        }
    std::vector<uint8_t> table;
    if (grey) // a table that is no grey ramp: the pixel values are written all the same
        for (int i = 0; i < 256; ++i)
            table.insert(table.end(), {uint8_t(255 - i), uint8_t(i / 2), 7, 0});
    return MakeDib(static_cast<int32_t>(image.width), static_cast<int32_t>(image.height), bits, table, pixels);
}

} // namespace JpegWriterTest

using namespace JpegWriterTest;

TEST(JpegWriter, QualityProgressionAndDensityAreTheLibrarysOwn)
{
    RKTestTempDir dir;
    RgbImage source = PillowRgb(Fixture("colour.ppm"));
    ASSERT_EQ(source.width, 100u);
    RKSysHGLOBAL colour = DibFromRgb(source, false);
    struct Case {
        uint8_t baseline, compression;
        const char* reference; // cjpeg's file at the same settings
    } cases[] = {{1, 0, "q100.jpg"}, {1, 25, "q75.jpg"}, {1, 200, "q1.jpg"}, {0, 25, "q75progressive.jpg"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        NothingLeft left;
        std::string path = dir / "out.jpg";
        ASSERT_EQ(FilterExportJpeg(nullptr, 0, path.c_str(), colour, c.baseline, c.compression, 96), kFilterOk);
        left.Check();
        std::string reference = Fixture(c.reference);
        JpegInfo ours(path), theirs(reference);
        EXPECT_EQ(ours["table"], theirs["table"]);
        EXPECT_FALSE(ours["table"].empty());
        EXPECT_EQ(ours["progressive"], c.baseline ? "0\n" : "1\n");
        EXPECT_EQ(ours["jfif_unit"], "1\n");
        EXPECT_EQ(ours["jfif_density"], "96 96\n");
        // The same compressor settings give the same decoded pixels.
        RgbImage oursRgb = PillowRgb(path), theirsRgb = PillowRgb(reference);
        EXPECT_EQ(oursRgb.width, 100u);
        EXPECT_TRUE(oursRgb.pixels == theirsRgb.pixels);
    }
    RKSysGlobalFree(colour);
}

TEST(JpegWriter, EightBitBitmapsAreGreyOfTheirPixelValues)
{
    RKTestTempDir dir;
    RgbImage source = PillowGrey(Fixture("greysource.pgm"));
    RKSysHGLOBAL grey = DibFromRgb(source, true);
    std::string path = dir / "grey.jpg";
    ASSERT_EQ(FilterExportJpeg(nullptr, 0, path.c_str(), grey, 1, 25, 72), kFilterOk);
    JpegInfo info(path);
    EXPECT_EQ(info["mode"], "L\n");
    EXPECT_EQ(info["table"], JpegInfo(Fixture("q75grey.jpg"))["table"]);
    EXPECT_TRUE(PillowGrey(path).pixels == PillowGrey(Fixture("q75grey.jpg")).pixels);
    RKSysGlobalFree(grey);

    // Blue 10, green 20, red 30 reach the compressor as red 30, green 20, blue 10.
    std::vector<uint8_t> pixels(8 * 3 * 8, 0);
    for (size_t i = 0; i < pixels.size(); i += 3) {
        pixels[i] = 10;
        pixels[i + 1] = 20;
        pixels[i + 2] = 30;
    }
    RKSysHGLOBAL flat = MakeDib(8, 8, 24, {}, pixels);
    ASSERT_EQ(FilterExportJpeg(nullptr, 0, path.c_str(), flat, 1, 0, 72), kFilterOk);
    RgbImage back = PillowRgb(path);
    ASSERT_EQ(back.pixels.size(), 8u * 8 * 3);
    EXPECT_NEAR(static_cast<uint8_t>(back.pixels[0]), 30, 2);
    EXPECT_NEAR(static_cast<uint8_t>(back.pixels[1]), 20, 2);
    EXPECT_NEAR(static_cast<uint8_t>(back.pixels[2]), 10, 2);
    RKSysGlobalFree(flat);
}

TEST(JpegWriter, OptionBitsSelectTheTransformAndTables)
{
    RKTestTempDir dir;
    RgbImage source = PillowRgb(Fixture("colour.ppm"));
    RKSysHGLOBAL colour = DibFromRgb(source, false);
    auto write = [&](uint32_t options, const std::string& name) {
        FilterParams params;
        std::memset(&params, 0, sizeof params);
        params.signature = kFilterSignature;
        std::snprintf(params.fileName, sizeof params.fileName, "%s", (dir / name).c_str());
        params.sourceImage = colour;
        params.jpegQuality = 75;
        params.jpegOptions = options;
        EXPECT_EQ(JpegWriteFile(&params), kFilterOk) << options;
        return dir / name;
    };
    EXPECT_TRUE(PillowRgb(write(kJpegOptionFloatDct, "float.jpg")).pixels ==
                PillowRgb(Fixture("q75float.jpg")).pixels);
    EXPECT_TRUE(PillowRgb(write(kJpegOptionFastDct, "fast.jpg")).pixels == PillowRgb(Fixture("q75fast.jpg")).pixels);
    // Both DCT bits: the fast one wins. Bit 1 and the bits above 4 change nothing.
    EXPECT_EQ(ReadFile(write(kJpegOptionFloatDct | kJpegOptionFastDct, "both.jpg")), ReadFile(dir / "fast.jpg"));
    EXPECT_EQ(ReadFile(write(0x02 | 0xFFE0, "none.jpg")), ReadFile(write(0, "plain.jpg")));
    // Tables made for the image: the same pixels in fewer bytes.
    std::string optimised = write(kJpegOptionOptimize, "optimised.jpg");
    EXPECT_LT(ReadFile(optimised).size(), ReadFile(dir / "plain.jpg").size());
    EXPECT_TRUE(PillowRgb(optimised).pixels == PillowRgb(dir / "plain.jpg").pixels);
    RKSysGlobalFree(colour);
}

TEST(JpegWriter, ProgressRefusalsAndFailures)
{
    RKTestTempDir dir;
    std::string path = dir / "p.jpg";
    NothingLeft left;
    auto rows = [](int height) {
        size_t stride = 4 * 3 * 4 / 4; // 4 pixels of 3 bytes: 12
        return MakeDib(4, height, 24, {}, std::vector<uint8_t>(stride * height, 0x40));
    };
    struct Case {
        int height;
        int step;
    } cases[] = {{49, 1}, {500, 10}};
    for (const Case& c : cases) {
        RKSysHGLOBAL dib = rows(c.height);
        ProgressRecorder progress;
        ASSERT_EQ(FilterExportJpeg(ProgressRecorder::Callback, progress.userData, path.c_str(), dib, 1, 0, 0),
                  kFilterOk);
        std::vector<int32_t> want = {0};
        for (int r = c.step; r <= c.height; r += c.step)
            want.push_back(r * 100 / c.height);
        want.push_back(100);
        EXPECT_EQ(progress.done, want) << c.height;
        RKSysGlobalFree(dib);
    }
    // A cancel leaves the partly written file.
    RKSysHGLOBAL dib = rows(500);
    std::remove(path.c_str());
    ProgressRecorder progress;
    progress.stopAtCall = 3;
    EXPECT_EQ(FilterExportJpeg(ProgressRecorder::Callback, progress.userData, path.c_str(), dib, 1, 0, 0),
              kFilterCancelled);
    EXPECT_TRUE(RKSysFileExists(path));
    EXPECT_EQ(FilterExportJpeg(nullptr, 0, (dir / "none/x.jpg").c_str(), dib, 1, 0, 0), kFilterCannotOpen);
    RKSysGlobalFree(dib);

    std::remove(path.c_str());
    for (uint16_t bits : {4, 32}) {
        RKSysHGLOBAL other = MakeDib(4, 4, bits, std::vector<uint8_t>(bits == 4 ? 64 : 0, 0),
                                     std::vector<uint8_t>(size_t(bits) * 2, 0));
        EXPECT_EQ(FilterExportJpeg(nullptr, 0, path.c_str(), other, 1, 0, 0), kFilterBadParams) << bits;
        EXPECT_FALSE(RKSysFileExists(path));
        RKSysGlobalFree(other);
    }
    RKSysHGLOBAL compressed = rows(4);
    static_cast<RKSysBitmapInfoHeader*>(RKSysGlobalLock(compressed))->biCompression = 1;
    RKSysGlobalUnlock(compressed);
    EXPECT_EQ(FilterExportJpeg(nullptr, 0, path.c_str(), compressed, 1, 0, 0), kFilterBadParams);
    RKSysGlobalFree(compressed);
    EXPECT_EQ(FilterExportJpeg(nullptr, 0, path.c_str(), nullptr, 1, 0, 0), kFilterBadParams);
    // Wider than the library allows: its error comes back as 309.
    RKSysHGLOBAL wide = MakeDib(70000, 1, 8, std::vector<uint8_t>(1024, 0), std::vector<uint8_t>(70000, 0));
    EXPECT_EQ(FilterExportJpeg(nullptr, 0, path.c_str(), wide, 1, 0, 0), kJpegBadData);
    RKSysGlobalFree(wide);
    left.Check();
}
