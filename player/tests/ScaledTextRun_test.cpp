// A text object on a page the player scales to its window, played headless:
// once in a window the page's size and once in one twice as large in each
// direction (the chapter scales its page to the window). Scaled, the text's
// glyphs are rendered at twice the size and its underline keeps to their
// baseline, so its ink box is the plain run's ink box doubled: each edge
// (the underline's bottom too, and the glyphs' uncut tops) twice as far
// from the page's corner.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "testsupport/RKTestPlayerRun.h"

namespace ScaledTextRunParts {

std::string Description(bool scaled)
{
    const std::string window = scaled ? "640 480" : "320 240";
    // The writer's default chapter flags, with the page scaled to the window
    // and free to grow up to the chapter's maximum.
    const std::string flags = scaled ? "0xFDE" : "0x1DE";
    return "container plain version 0x05000110\ntranslations\n  text 161 \"T\"\n"
           "publication\n  properties\n    title \"T\"\n    size " + window + "\n    window 0x4E\n"
           "  chapter 0/2/1\n    properties\n      window " + window + "\n      flags " + flags +
           "\n      pagesize 320 240\n      minimum 320 240\n      title \"T\"\n"
           "    page 0/4/1 name \"First\" content 10\n"
           "      properties rect 0 0 320 240 name \"First\" colour 0x00FFFFFF\n"
           "      textobject 1/4/5\n        properties\n          properties\n            active\n"
           "              hotspot\n                graphical rect 20 60 300 140\n"
           "            text\n              content \"" +
           RKTestDescriptionText("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Sans;}}"
                                 "\\f0\\fs48 Hello \\ul under\\ulnone\\par}") +
           "\"\n";
}

struct InkBox {
    int32_t left = -1, top = -1, right = -1, bottom = -1; // inclusive
    int32_t width = 0, height = 0;                         // the frame's
};

// The pixels darker than mid-grey on the white page.
InkBox FindInk(const std::string& file)
{
    InkBox box;
    std::vector<uint32_t> rgb;
    if (!RKTestReadPng(file, box.width, box.height, rgb))
        return box;
    for (int32_t y = 0; y < box.height; ++y)
        for (int32_t x = 0; x < box.width; ++x) {
            const uint32_t p = rgb[size_t(y) * size_t(box.width) + size_t(x)];
            const int32_t grey = int32_t((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) / 3;
            if (grey >= 128)
                continue;
            if (box.left < 0) {
                box.left = box.right = x, box.top = box.bottom = y;
                continue;
            }
            box.left = std::min(box.left, x), box.right = std::max(box.right, x);
            box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
        }
    return box;
}

InkBox Run(bool scaled)
{
    RKTestPlayerOptions options;
    options.input = "600 quit\n";
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(Description(scaled), options);
    EXPECT_TRUE(RKTestRanCleanly(run));
    if (run.frames.empty()) {
        ADD_FAILURE() << "no frame";
        return InkBox();
    }
    return FindInk(run.frames.back().file);
}

} // namespace ScaledTextRunParts

TEST(ScaledTextRun, APageScaledToTheWindowRendersItsTextAtTheScaledSize)
{
    namespace P = ScaledTextRunParts;
    const P::InkBox plain = P::Run(false), scaled = P::Run(true);
    ASSERT_EQ(plain.width, 320);
    ASSERT_EQ(scaled.width, 640);
    ASSERT_EQ(scaled.height, 480);
    ASSERT_GE(plain.left, 0);
    ASSERT_GE(scaled.left, 0);
    // Rendered at twice the size, not the plain glyphs moved apart: each
    // edge of the ink twice as far out, within the rounding of a glyph
    // rendered afresh at the larger size.
    EXPECT_NEAR(scaled.left, 2 * plain.left, 2);
    EXPECT_NEAR(scaled.right, 2 * plain.right + 1, 3);
    EXPECT_NEAR(scaled.top, 2 * plain.top, 2);
    EXPECT_NEAR(scaled.bottom, 2 * plain.bottom + 1, 3);
    EXPECT_NEAR(scaled.bottom - scaled.top, 2 * (plain.bottom - plain.top), 3);
}
