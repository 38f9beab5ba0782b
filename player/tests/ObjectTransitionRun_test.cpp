// An object's own stepped hide played on the object itself (its block may
// not be played by the page), headless: while it runs, the part the reveal
// has taken away shows the page behind, and only the rest of the object.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "testsupport/RKTestPlayerRun.h"

namespace {

constexpr int32_t kW = 320, kH = 240;
// Red page, green box, as the frames give them (0xRRGGBB); the block's start
// opacity of 1 lets a trace of the page through the box.
bool IsPage(uint32_t p)
{
    return (p >> 16 & 0xFF) > 240 && (p >> 8 & 0xFF) < 16;
}
bool IsBox(uint32_t p)
{
    return (p >> 8 & 0xFF) > 240 && (p >> 16 & 0xFF) < 16;
}

std::string Description()
{
    // A green box over a red page, hidden at 200 ms through 600 ms of a
    // reveal run backwards: its shown part narrows from the right to its
    // left edge. The start opacity keeps the block off the page's route.
    return std::string(RKTestOneChapterHead()) +
           "    page 0/4/1 name \"First\" content 10\n"
           "      properties rect 0 0 320 240 name \"First\" colour 0x000000FF\n"
           "        events\n"
           "          event 3/0/1 name \"hide\"\n"
           "            delay 3/49/1 delay 200\n"
           "            action 3/1/2 target 1/3/5 action 13\n"
           "            trigger 3/22/1\n"
           "      imageobject 1/3/5\n"
           "        properties\n"
           "          active\n"
           "            hotspot\n"
           "              graphical\n"
           "                rect 20 20 120 100\n"
           "            appearance id 1 parent 0\n"
           "              background type 1 colours 0x0000FF00 0\n"
           "            transitions\n"
           "              transition 1\n"
           "                duration 600\n"
           "                blocking 0\n"
           "                curve 1\n"
           "                revealblock alphastart 1\n"
           "                  startrect 0 0 0 1000\n"
           "                  times 0 1000\n";
}

} // namespace

TEST(ObjectTransitionRun, AHideOnTheObjectShowsThePageWhereTheRevealHasTakenItAway)
{
    RKTestPlayerOptions options;
    options.input = "1200 quit\n";
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(Description(), options);
    ASSERT_TRUE(RKTestRanCleanly(run));
    int checked = 0, midway = 0;
    for (const RKTestPlayerFrame& f : run.frames) {
        int32_t w = 0, h = 0;
        std::vector<uint32_t> rgb;
        ASSERT_TRUE(RKTestReadPng(f.file, w, h, rgb)) << f.file;
        ASSERT_EQ(w, kW);
        ASSERT_EQ(h, kH);
        // The shown width the linear course gives at the frame's time, with
        // a few ms of slack either way for the step the frame shows.
        const int64_t t = int64_t(f.timeMs) - 200;
        const auto widthAt = [](int64_t ms) {
            const int64_t c = ms < 0 ? 0 : ms > 600 ? 600 : ms;
            return 100 - 100 * c / 600;
        };
        const int64_t most = widthAt(t - 20), least = widthAt(t + 20);
        for (int32_t x = 20; x < 120; x += 4) {
            const uint32_t p = rgb[size_t(60 * w + x)] & 0xFFFFFF;
            SCOPED_TRACE("x " + std::to_string(x) + " at " + std::to_string(f.timeMs) + " ms, " + f.file);
            if (x - 20 < least - 1)
                EXPECT_TRUE(IsBox(p)) << std::hex << p;
            else if (x - 20 > most + 1)
                EXPECT_TRUE(IsPage(p)) << std::hex << p;
            else
                EXPECT_TRUE(IsBox(p) || IsPage(p)) << std::hex << p;
        }
        // Outside the object the page shows throughout.
        EXPECT_TRUE(IsPage(rgb[size_t(60 * w + 10)]));
        ++checked;
        midway += t > 150 && t < 450;
    }
    EXPECT_GT(checked, 20);
    EXPECT_GT(midway, 10);
}
