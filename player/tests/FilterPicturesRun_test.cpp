// Pictures in older formats on a page, played headless: a colour and a grey
// JPEG, a banded picture file, a 4-plane PCX and a run-length TGA reach the
// screen through the image filters; each frame equals Pillow's decode at the
// page's top-left over the page colour.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "testsupport/RKTestPlayerRun.h"

namespace FilterPicturesRunTest {

constexpr int32_t kWidth = 320, kHeight = 480;
constexpr uint32_t kPageColour = 0x00203040; // 0x00BBGGRR: red 0x40, green 0x30, blue 0x20

std::string Fixture(const std::string& name)
{
    const char* folder = std::getenv("RK_IMAGEFILTER_FIXTURES");
    return std::string(folder ? folder : "fixtures") + "/" + name;
}

std::string Publication(const std::string& picture, int32_t width = kWidth, int32_t height = kHeight)
{
    const std::string w = std::to_string(width), h = std::to_string(height);
    return R"(container plain version 0x05000110
translations
  text 161 "T"
publication
  properties
    title "T"
    size )" + w + " " + h + R"(
    window 0x4E
  chapter 0/2/1
    properties
      window )" + w + " " + h + R"(
      pagesize )" + w + " " + h + R"(
      minimum )" + w + " " + h + R"(
      title "T"
    page 0/4/1 name "First" content 10
      properties rect 0 0 )" + w + " " + h + R"( name "First" colour 0x00203040
        image placement 0
          image type 2 name ")" +
           picture + "\"\n";
}

// Pillow's decode of a file as 0x00RRGGBB, top row first.
bool PillowDecode(const std::string& path, int32_t& width, int32_t& height, std::vector<uint32_t>& rgb)
{
    std::string command = std::string(RK_FILTER_PYTHON3) + " " + RK_FILTER_FIXTURES_SCRIPT + " rgb '" + path + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return false;
    if (std::fscanf(pipe, "%d %d", &width, &height) != 2 || std::fgetc(pipe) != '\n') {
        pclose(pipe);
        return false;
    }
    rgb.assign(size_t(width) * size_t(height), 0);
    for (uint32_t& pixel : rgb) {
        uint8_t bytes[3];
        if (std::fread(bytes, 1, 3, pipe) != 3) {
            pclose(pipe);
            return false;
        }
        pixel = uint32_t(bytes[0]) << 16 | uint32_t(bytes[1]) << 8 | bytes[2];
    }
    return pclose(pipe) == 0;
}

TEST(FilterPicturesRun, EachPictureEqualsPillowsDecodeAtThePagesTopLeft)
{
    const std::string folder = testing::TempDir() + "/filter-pictures";
    std::filesystem::create_directories(folder);
    // The banded picture file is placed under a JPEG name, as the dispatcher
    // chooses the reader by extension; its expected picture is the BMP of the
    // bands that the fixture writer decoded with djpeg.
    std::filesystem::copy_file(Fixture("bands.pct"), folder + "/bands.jpg",
                               std::filesystem::copy_options::overwrite_existing);
    struct Case {
        std::string picture;
        std::string expected;
    } cases[] = {
        {Fixture("colour.jpg"), Fixture("colour.jpg")},
        {Fixture("grey.jpg"), Fixture("grey.jpg")},
        {folder + "/bands.jpg", Fixture("bands.bmp")},
        {Fixture("planes4.pcx"), Fixture("planes4.pcx")},
        {Fixture("type10bottom.tga"), Fixture("type10bottom.tga")},
    };
    const uint32_t page = (kPageColour & 0xFF) << 16 | (kPageColour & 0xFF00) | (kPageColour >> 16 & 0xFF);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        int32_t w = 0, h = 0;
        std::vector<uint32_t> expected;
        ASSERT_TRUE(PillowDecode(c.expected, w, h, expected));
        ASSERT_LE(w, kWidth);
        ASSERT_LE(h, kHeight);
        RKTestPlayerOptions options;
        options.input = "400 quit\n";
        RKTestPlayerResult run = RKTestRunPlayerOnDescription(Publication(c.picture), options);
        ASSERT_TRUE(RKTestRanCleanly(run));
        ASSERT_FALSE(run.frames.empty());
        int32_t fw = 0, fh = 0;
        std::vector<uint32_t> frame;
        ASSERT_TRUE(RKTestReadPng(run.frames.back().file, fw, fh, frame));
        ASSERT_EQ(fw, kWidth);
        ASSERT_EQ(fh, kHeight);
        int32_t differences = 0;
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x) {
                uint32_t want = x < w && y < h ? expected[size_t(y) * w + x] : page;
                uint32_t got = frame[size_t(y) * kWidth + x];
                if (got != want && differences++ == 0)
                    ADD_FAILURE() << "first difference at " << x << "," << y << std::hex << ": " << got << " / "
                                  << want;
            }
        EXPECT_EQ(differences, 0);
    }
}

// A CGM picture reaches the page through the reader and the rasteriser:
// 600 pixels on its longer side, the colours the CGM writer's model gives at
// points inside each filled shape, the page colour beyond the picture.
TEST(FilterPicturesRun, ACgmPictureShowsTheWritersColoursInsideItsShapes)
{
    RKTestPlayerOptions options;
    options.input = "400 quit\n";
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(Publication(Fixture("cgm/raster.cgm"), 640, 480), options);
    ASSERT_TRUE(RKTestRanCleanly(run));
    ASSERT_FALSE(run.frames.empty());
    int32_t fw = 0, fh = 0;
    std::vector<uint32_t> frame;
    ASSERT_TRUE(RKTestReadPng(run.frames.back().file, fw, fh, frame));
    ASSERT_EQ(fw, 640);
    FILE* samples = std::fopen(Fixture("cgm/samples.txt").c_str(), "r");
    ASSERT_NE(samples, nullptr);
    int x, y, r, g, b, count = 0;
    while (std::fscanf(samples, "%d %d %d %d %d", &x, &y, &r, &g, &b) == 5) {
        EXPECT_EQ(frame[size_t(y) * size_t(fw) + size_t(x)], uint32_t(r << 16 | g << 8 | b)) << x << "," << y;
        ++count;
    }
    std::fclose(samples);
    EXPECT_EQ(count, 6);
    const uint32_t page = (kPageColour & 0xFF) << 16 | (kPageColour & 0xFF00) | (kPageColour >> 16 & 0xFF);
    // The raster is 600 x 300: the page shows right of it and below it.
    EXPECT_EQ(frame[size_t(100) * size_t(fw) + 605], page);
    EXPECT_EQ(frame[size_t(305) * size_t(fw) + 100], page);
    EXPECT_NE(frame[size_t(299) * size_t(fw) + 599], page);
}

} // namespace FilterPicturesRunTest
