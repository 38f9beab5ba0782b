// Icon and cursor pictures on page objects, played headless: an icon made
// by icotool from a Pillow picture, under a plain border, and an animated
// cursor whose steps follow one another at their times, equal to the
// picture Pillow's decodes of the same files give; the cursor placed
// stretched fills its object and steps with the other.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "testsupport/RKTestPlayerRun.h"
#include "testsupport/RKTestTempDir.h"

TEST(BorderedPicturesRun, AnIconUnderItsBorderAndACursorFrameEqualTheirDecodes)
{
    RKTestTempDir dir;
    const std::string source = RKTestSourceDir();
    ASSERT_EQ(std::system((std::string(RK_EFFECTS_PYTHON3) + " " + source +
                           "/rklib2/RKGfxObject/tests/icon_fixture.py " + dir.Path())
                              .c_str()),
              0);
    const std::string ico = dir / "quadrants.ico", ani = dir / "three.ani";
    const std::string d =
        "container plain version 0x05000110\ntranslations\n  text 161 \"T\"\nbeside \"q.ico\" file \"" +
        RKTestDescriptionText(ico) + "\"\nbeside \"t.ani\" file \"" + RKTestDescriptionText(ani) +
        "\"\npublication\n  properties\n    title \"T\"\n    size 320 240\n    window 0x4E\n"
        "  chapter 0/2/1\n    properties\n      window 320 240\n      pagesize 320 240\n"
        "      minimum 320 240\n      title \"T\"\n"
        "    page 0/4/1 name \"First\" content 10\n"
        "      properties rect 0 0 320 240 name \"First\" colour 0x00FFFFFF\n"
        "      imageobject 1/3/1\n        properties\n          active\n            hotspot\n"
        "              graphical\n                rect 20 20 68 68\n"
        "            appearance id 1 parent 0\n"
        "              border style 1 width 4 colour 0x00000000\n"
        "              image placement 0\n                image type 25 name \"q.ico\" part -2\n"
        "      imageobject 1/3/2\n        properties\n          active\n            hotspot\n"
        "              graphical\n                rect 120 20 184 84\n"
        "            appearance id 1 parent 0\n"
        "              image placement 0\n                image type 24 name \"t.ani\" part -2\n"
        "      imageobject 1/3/3\n        properties\n          active\n            hotspot\n"
        "              graphical\n                rect 200 20 280 80\n"
        "            appearance id 1 parent 0\n"
        "              image placement 1 variant 0\n                image type 24 name \"t.ani\" part -2\n";
    // The third object shows the cursor stretched over its whole area.
    auto stretched = [](int32_t x, int32_t y) { return x >= 200 && x < 280 && y >= 20 && y < 80; };
    RKTestPlayerOptions options;
    options.input = "500 quit\n";
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(d, options);
    ASSERT_TRUE(RKTestRanCleanly(run));
    ASSERT_FALSE(run.frames.empty());
    const std::string want = dir / "want.png";
    ASSERT_EQ(std::system((std::string(RK_EFFECTS_PYTHON3) + " " + source +
                           "/player/tests/bordered_pictures_model.py " + ico + " " + ani + " " + want)
                              .c_str()),
              0);
    int32_t w = 0, h = 0, ww = 0, wh = 0;
    std::vector<uint32_t> frame, expected;
    ASSERT_TRUE(RKTestReadPng(run.frames.front().file, w, h, frame));
    ASSERT_TRUE(RKTestReadPng(want, ww, wh, expected));
    ASSERT_EQ(w, ww);
    ASSERT_EQ(h, wh);
    int32_t differing = 0, firstX = -1, firstY = -1;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (frame[size_t(y * w + x)] != (stretched(x, y) ? 0xFF0000u : expected[size_t(y * w + x)]) &&
                differing++ == 0)
                firstX = x, firstY = y;
    EXPECT_EQ(differing, 0) << "first at " << firstX << ", " << firstY;
    // The icon is there: its red quadrant inside the border, and the
    // cursor's red first frame.
    EXPECT_EQ(frame[size_t(30 * w + 30)], 0xFF0000u);
    EXPECT_EQ(frame[size_t(30 * w + 130)], 0xFF0000u);
    // Later frames show the cursor's steps at their times: 6, 6 and 12
    // ticks of 16 ms from the first draw, then round again; the icon and
    // the rest of the page stay as they were.
    const uint64_t start = run.frames.front().timeMs;
    const uint32_t colours[] = {0xFF0000u, 0x00FF00u, 0x0000FFu};
    std::set<int> shown;
    for (size_t i = 0; i < run.frames.size(); ++i) {
        const RKTestPlayerFrame& f = run.frames[i];
        SCOPED_TRACE(f.file + " at " + std::to_string(f.timeMs) + " ms");
        // The two cursors are two images, each repainted when it falls due:
        // a frame taken between the two repaints of one instant may still
        // show the stretched one's step before; the instant's last may not.
        const bool lastOfInstant = i + 1 == run.frames.size() || run.frames[i + 1].timeMs != f.timeMs;
        const uint64_t t = (f.timeMs - start) % 384;
        const int step = t < 96 ? 0 : t < 192 ? 1 : 2;
        shown.insert(step);
        std::vector<uint32_t> later;
        ASSERT_TRUE(RKTestReadPng(f.file, w, h, later));
        int32_t changed = 0;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const bool cursor = x >= 120 && x < 152 && y >= 20 && y < 52;
                const uint32_t want = cursor || stretched(x, y) ? colours[step] : expected[size_t(y * w + x)];
                const uint32_t got = later[size_t(y * w + x)];
                changed += got != want && (lastOfInstant || !stretched(x, y) || got != colours[(step + 2) % 3]);
            }
        EXPECT_EQ(changed, 0);
    }
    // Every step was drawn, each when it fell due.
    EXPECT_EQ(shown.size(), 3u);
}

namespace BorderedPicturesRunParts {

// The page of the description played for 300 ms, its last frame (its path
// in frame) judged by the model script of this folder with the arguments
// after the frame's path: the model's verdict, or empty when the run failed.
std::string LastFrameVerdict(const std::string& description, const std::string& model, const std::string& arguments,
                             std::string& frame)
{
    RKTestPlayerOptions options;
    options.input = "300 quit\n";
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(description, options);
    EXPECT_TRUE(RKTestRanCleanly(run));
    if (run.timedOut || run.status != 0 || run.frames.empty())
        return "";
    frame = run.frames.back().file;
    std::string printed;
    const std::string command = std::string(RK_EFFECTS_PYTHON3) + " " + RKTestSourceDir() + "/player/tests/" + model +
                                " " + frame + " " + arguments;
    EXPECT_EQ(RKTestRunOracle(run, command, printed), 0) << printed;
    return printed;
}

const char* const kOnePage = "publication\n  properties\n    title \"T\"\n    size 320 240\n    window 0x4E\n"
                             "  chapter 0/2/1\n    properties\n      window 320 240\n      pagesize 320 240\n"
                             "      minimum 320 240\n      title \"T\"\n"
                             "    page 0/4/1 name \"First\" content 10\n";

} // namespace BorderedPicturesRunParts

using namespace BorderedPicturesRunParts;

// A metafile written record by record and a vector picture, each on an
// image object: the metafile fills its object's box as libwmf draws it, the
// vector picture's shapes stand at their own size at the box's corner.
TEST(BorderedPicturesRun, AMetafileAndAVectorPictureEqualTheirIndependentDrawings)
{
    RKTestTempDir dir;
    const std::string source = RKTestSourceDir();
    const std::string wmf = dir / "shapes.wmf";
    ASSERT_EQ(std::system((std::string(RK_EFFECTS_PYTHON3) + " " + source + "/player/tests/wmf_fixture.py " + wmf)
                              .c_str()),
              0);
    const std::string d =
        "container plain version 0x05000110\ntranslations\n  text 161 \"T\"\nbeside \"p.wmf\" file \"" +
        RKTestDescriptionText(wmf) +
        "\"\npold 30 version 258\n  fill 0x00C000\n  fill 0xFF0000\n"
        "  shape -1 0\n    contour closed 0 0 60 0 60 40 0 40\n"
        "  shape -1 1\n    contour closed 10 30 30 5 50 30\n" +
        kOnePage +
        "      properties rect 0 0 320 240 name \"First\" colour 0x00FFFFFF\n"
        "      imageobject 1/3/1\n        properties\n          active\n            hotspot\n"
        "              graphical\n                rect 20 20 120 120\n"
        "            appearance id 1 parent 0\n"
        "              image placement 0\n                image type 3 name \"p.wmf\" part -2\n"
        "      imageobject 1/3/2\n        properties\n          active\n            hotspot\n"
        "              graphical\n                rect 160 20 260 100\n"
        "            appearance id 1 parent 0\n"
        "              image placement 0\n                image type 20 number 30 part 0\n";
    std::string last;
    const std::string printed = LastFrameVerdict(d, "picture_objects_model.py", wmf + " 20 20 120 120 160 20", last);
    EXPECT_EQ(printed.substr(0, 5), "same ") << printed;
    ASSERT_FALSE(last.empty());
    // Both pictures are there: the metafile's red square and ellipse, the
    // vector picture's green ground and blue triangle.
    int32_t w = 0, h = 0;
    std::vector<uint32_t> frame;
    ASSERT_TRUE(RKTestReadPng(last, w, h, frame));
    EXPECT_EQ(frame[size_t(40 * w + 40)], 0xFF0000u);
    EXPECT_EQ(frame[size_t(92 * w + 70)], 0x00FF00u);
    EXPECT_EQ(frame[size_t(25 * w + 165)], 0x00C000u);
    EXPECT_EQ(frame[size_t(40 * w + 190)], 0x0000FFu);
}

// The mask border style takes its frame and outline from a vector picture:
// its key-coloured shape (0xFF00FF) cuts the object's red background to a
// diamond, its white square is drawn; both scaled from the picture's 60 x 40
// to the object's 120 x 80. Within 1: the polygon renderer leaves 254 for
// whole pixels in the eight-pixel cells an edge crosses.
TEST(BorderedPicturesRun, TheMaskStyleCutsTheObjectToItsVectorPicture)
{
    const std::string d = std::string("container plain version 0x05000110\ntranslations\n  text 161 \"T\"\n"
                                      "pold 31 version 258\n  fill 0xFF00FF\n  fill 0xFFFFFF\n"
                                      "  shape -1 0\n    contour closed 30 0 60 20 30 40 0 20\n"
                                      "  shape -1 1\n    contour closed 25 15 35 15 35 25 25 25\n") +
                          kOnePage +
                          "      properties rect 0 0 320 240 name \"First\" colour 0x00000000\n"
                          "      imageobject 1/3/1\n        properties\n          active\n            hotspot\n"
                          "              graphical\n                rect 20 20 140 100\n"
                          "            appearance id 1 parent 0\n"
                          "              background type 1 colours 0x000000FF 0\n"
                          "              border style 5 width 1\n                shape number 31 part 0 type 20\n";
    std::string last;
    const std::string printed =
        LastFrameVerdict(d, "polygons_model.py",
                         "1 000000 FF0000:80,20,140,60,80,100,20,60 FFFFFF:70,50,90,50,90,70,70,70", last);
    EXPECT_EQ(printed.substr(0, 5), "same ") << printed;
}
