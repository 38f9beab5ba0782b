// Gradient looks on page objects, played headless: an object whose look is
// a two-colour linear gradient shows the ramp between the colours across
// the direction its angle gives, each pixel within a step of the ramp
// computed here from the two colours alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "testsupport/RKTestPlayerRun.h"

namespace GradientLooksRunTest {

constexpr int32_t kLeft = 40, kTop = 40, kRight = 200, kBottom = 120;

std::string GradientPublication(int32_t angle, uint32_t first, uint32_t second)
{
    return std::string(RKTestOneChapterHead()) +
           "    page 0/4/1 name \"First\" content 10\n"
           "      properties rect 0 0 320 240 name \"First\" colour 0x00FFFFFF\n"
           "      imageobject 1/3/1\n        properties\n          active\n            hotspot\n"
           "              graphical\n                rect 40 40 200 120\n"
           "            appearance id 1 parent 0\n"
           "              background type 3 shape 0 colours " +
           std::to_string(first) + " " + std::to_string(second) + " angle " + std::to_string(angle) + "\n";
}

// The page's own look is the gradient.
std::string PageGradientPublication(int32_t angle, uint32_t first, uint32_t second)
{
    return std::string(RKTestOneChapterHead()) +
           "    page 0/4/1 name \"First\" content 10\n"
           "      properties rect 0 0 320 240 name \"First\" colour 0x00FFFFFF\n"
           "        background type 3 shape 0 colours " +
           std::to_string(first) + " " + std::to_string(second) + " angle " + std::to_string(angle) + "\n";
}

// Channel c (0 red, 1 green, 2 blue) of a 0x00BBGGRR colour.
int32_t Channel(uint32_t colour, int c)
{
    return int32_t(colour >> (8 * c) & 0xFF);
}

TEST(GradientLooksRun, ALinearGradientLookRampsBetweenItsColoursAlongItsAngle)
{
    constexpr uint32_t kRed = 0x000000FF, kBlue = 0x00FF0000;
    struct Case {
        const char* name;
        int32_t angle;
        bool across;   // the ramp runs left to right, else top to bottom
        bool reversed; // the second colour at the start
        bool page;     // the page's look, else an object's
    };
    const Case cases[] = {
        {"angle 90: left to right", 90, true, false, false},
        {"angle 180: top to bottom", 180, false, false, false},
        {"angle 0: bottom to top", 0, false, true, false},
        {"the page's look, angle 90", 90, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RKTestPlayerOptions options;
        options.input = "400 quit\n";
        RKTestPlayerResult run = RKTestRunPlayerOnDescription(
            (c.page ? PageGradientPublication : GradientPublication)(c.angle, kRed, kBlue), options);
        const int32_t left = c.page ? 0 : kLeft, top = c.page ? 0 : kTop, right = c.page ? 320 : kRight,
                      bottom = c.page ? 240 : kBottom;
        ASSERT_TRUE(RKTestRanCleanly(run));
        // The page as it stands when the run ends.
        const RKTestPlayerFrame* last = RKTestLastFrameBefore(run, 400);
        int32_t w = 0, h = 0;
        std::vector<uint32_t> frame;
        ASSERT_TRUE(last && RKTestReadPng(last->file, w, h, frame) && w == 320);
        int32_t worst = 0, checked = 0;
        for (int32_t y = top + 1; y < bottom - 1; y += 3)
            for (int32_t x = left + 1; x < right - 1; x += 3) {
                // Where the pixel lies along the ramp, 0 to 1.
                double t = c.across ? (x - left + 0.5) / (right - left) : (y - top + 0.5) / (bottom - top);
                if (c.reversed)
                    t = 1.0 - t;
                const uint32_t p = frame[size_t(y) * size_t(w) + size_t(x)];
                // The frame's pixels are 0x00RRGGBB.
                const int32_t got[3] = {int32_t(p >> 16 & 0xFF), int32_t(p >> 8 & 0xFF), int32_t(p & 0xFF)};
                for (int ch = 0; ch < 3; ++ch) {
                    const double want = Channel(kRed, ch) + (Channel(kBlue, ch) - Channel(kRed, ch)) * t;
                    worst = std::max(worst, std::abs(got[ch] - int32_t(want + 0.5)));
                }
                ++checked;
            }
        EXPECT_GT(checked, 1000);
        // One pixel along the ramp moves a channel by under 3 steps here.
        EXPECT_LE(worst, 4);
        // Outside the object the page stays white.
        if (!c.page)
            EXPECT_EQ(frame[size_t(20) * size_t(w) + 20] & 0xFFFFFF, 0xFFFFFFu);
    }
}

} // namespace GradientLooksRunTest
