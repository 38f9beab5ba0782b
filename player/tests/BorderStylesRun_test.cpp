// Every border style on the objects of a played page, white and grey on
// black, against pictures drawn independently (border_styles_model.py): the
// frame before a move, and after a move over a button whose over look
// changes its plain border for a neon one.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "testsupport/RKTestPlayerRun.h"
#include "testsupport/RKTestTempDir.h"

namespace BorderStylesRunParts {

struct BorderCase {
    int style, rounded, width, radius, sides;
    const char* rect;
};

// Colour 1 white, colour 2 grey; the bevels fully opaque.
std::string BorderElement(const BorderCase& c)
{
    return "border style " + std::to_string(c.style) + " width " + std::to_string(c.width) + " second " +
           std::to_string(c.radius) + " flag " + std::to_string(c.rounded) +
           " colour 0x00FFFFFF secondcolour 0x00808080 bevelalpha 255 edges " + std::to_string(c.sides);
}

std::string CaseLine(const BorderCase& c)
{
    return std::to_string(c.style) + " " + std::to_string(c.rounded) + " " + std::to_string(c.width) + " " +
           std::to_string(c.radius) + " " + std::to_string(c.sides) + " " + c.rect + "\n";
}

} // namespace BorderStylesRunParts

using namespace BorderStylesRunParts;

TEST(BorderStylesRun, EachStyleEqualsItsDrawingAndTheOverLookShowsNeon)
{
    const BorderCase objects[] = {
        {2, 0, 12, 0, 15, "10 10 90 70"},     // double
        {4, 0, 6, 0, 15, "110 10 190 70"},    // ellipse
        {100, 0, 8, 0, 15, "210 10 290 70"},  // raised
        {101, 0, 8, 0, 15, "10 90 90 150"},   // sunken
        {1, 1, 5, 15, 15, "110 90 190 150"},  // plain, rounded
        {1, 0, 4, 0, 5, "210 90 290 150"},    // plain, left and right only
        {3, 0, 10, 0, 15, "10 170 90 230"},   // neon, mitred
        {3, 1, 8, 15, 15, "110 170 190 230"}, // neon, radius above the width
        {3, 1, 10, 5, 15, "210 170 290 230"}, // neon, radius below the width
        {0, 0, 6, 0, 15, "310 10 390 70"},    // none
    };
    const BorderCase up{1, 0, 3, 0, 15, "310 90 390 150"}, over{3, 0, 8, 0, 15, "310 90 390 150"};
    std::string d = "container plain version 0x05000110\ntranslations\n  text 161 \"T\"\n"
                    "publication\n  properties\n    title \"T\"\n    size 400 240\n    window 0x4E\n"
                    "  chapter 0/2/1\n    properties\n      window 400 240\n      pagesize 400 240\n"
                    "      minimum 400 240\n      title \"T\"\n"
                    "    page 0/4/1 name \"First\" content 10\n"
                    "      properties rect 0 0 400 240 name \"First\" colour 0x00000000\n";
    std::string cases;
    int n = 0;
    for (const BorderCase& c : objects) {
        d += "      imageobject 1/3/" + std::to_string(++n) +
             "\n        properties\n          active\n            hotspot\n              graphical\n"
             "                rect " +
             std::string(c.rect) + "\n            appearance id 1 parent 0\n              " + BorderElement(c) + "\n";
        cases += CaseLine(c);
    }
    d += "      button 1/2/1\n        properties\n          kind 0\n          active\n            hotspot\n"
         "              graphical\n                rect " +
         std::string(up.rect) + "\n              passthrough 0\n" + "            appearance id 1 parent 0\n              " +
         BorderElement(up) + "\n            appearance id 2 parent 0\n              " + BorderElement(over) +
         "\n        name \"over\"\n";
    RKTestTempDir dir;
    const std::string before = dir.Write("before.txt", cases + CaseLine(up));
    const std::string after = dir.Write("after.txt", cases + CaseLine(over));
    RKTestPlayerOptions options;
    options.input = "300 move 350 120\n900 quit\n";
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(d, options);
    ASSERT_TRUE(RKTestRanCleanly(run));
    const RKTestPlayerFrame* first = RKTestLastFrameBefore(run, 300);
    ASSERT_TRUE(first);
    ASSERT_GE(run.frames.back().timeMs, 300u);
    for (const auto& [frame, list] : {std::pair{first->file, before}, std::pair{run.frames.back().file, after}}) {
        SCOPED_TRACE(frame);
        std::string printed;
        ASSERT_EQ(RKTestRunOracle(run,
                                  std::string(RK_EFFECTS_PYTHON3) + " " + RKTestSourceDir() +
                                      "/player/tests/border_styles_model.py " + frame + " " + list,
                                  printed),
                  0)
            << printed;
        std::istringstream lines(printed);
        std::string line;
        int seen = 0;
        while (std::getline(lines, line)) {
            ++seen;
            EXPECT_NE(line.find(" same "), std::string::npos) << line;
        }
        EXPECT_EQ(seen, n + 1) << printed;
    }
}
