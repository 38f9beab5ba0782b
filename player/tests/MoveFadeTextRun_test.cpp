// A coloured text object carried by animation actions, played headless: a
// move that eases in (curve 2) takes it right, a text colour action turns
// its red to blue, then a fade to nothing runs its second and the list goes
// on. The ink in each frame of the move lies where the curve's own formula
// puts it; during the fade the blue ink lightens linearly, and after it none
// is left; the list's script actions trace when each action ended.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "player/tests/PLXTestTimedPage.h"
#include "testsupport/RKTestPlayerRun.h"

namespace MoveFadeTextRunParts {

std::string Description()
{
    const std::string events = "                  object\n                    events\n"
                               "                      event 3/0/1 name \"carry\"\n"
                               "                        animation 3/57/1 x 100 y 0\n"
                               "                          common target 1/4/5 action 31 easing 2 duration 1000\n"
                               "                        scriptaction 3/48/2 text \"" + PLXTestTraceSince("moved") + "\"\n"
                               "                        multivariable 3/118/1 target 1/4/5 action 2502 parameter 0xFF0000\n"
                               "                          each 1/4/5\n"
                               "                        scriptaction 3/48/4 text \"" + PLXTestTraceSince("recoloured") + "\"\n"
                               "                        animation 3/61/2 value 0 direction 0\n"
                               "                          common target 1/4/5 action 43 absolute 1 duration 1000\n"
                               "                        scriptaction 3/48/3 text \"" + PLXTestTraceSince("faded") + "\"\n"
                               "                        trigger 3/22/1\n";
    return PLXTestTimedPageHead() +
           "      textobject 1/4/5\n        properties\n          properties\n            active\n"
           "              hotspot\n                graphical rect 20 100 200 140\n" +
           events + "            text\n              content \"" +
           RKTestDescriptionText("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Sans;}}"
                                 "{\\colortbl;\\red255\\green0\\blue0;}\\f0\\fs36\\cf1 MOVE\\par}") +
           "\"\n";
}

struct Ink {
    int32_t left = -1;
    int32_t darkest = 255;      // the lowest grey of the ink
    uint32_t colour = 0xFFFFFF; // the darkest pixel, 0xRRGGBB
};

// The text's ink: pixels off the white page, on the object's rows.
Ink FindInk(const std::string& file)
{
    Ink ink;
    int32_t w = 0, h = 0;
    std::vector<uint32_t> rgb;
    if (!RKTestReadPng(file, w, h, rgb) || h < 140)
        return ink;
    for (int32_t y = 100; y < 140; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t p = rgb[size_t(y) * size_t(w) + size_t(x)];
            const int32_t grey = int32_t((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) / 3;
            if (grey < ink.darkest)
                ink.darkest = grey, ink.colour = p;
            if (grey < 128 && (ink.left < 0 || x < ink.left))
                ink.left = x;
        }
    return ink;
}

} // namespace MoveFadeTextRunParts

TEST(MoveFadeTextRun, TheTextEasesRightAndTheListWaitsForTheMoveAndTheFade)
{
    namespace P = MoveFadeTextRunParts;
    RKTestPlayerOptions options;
    options.input = "2500 quit\n";
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(P::Description(), options);
    ASSERT_TRUE(RKTestRanCleanly(run));
    ASSERT_FALSE(run.frames.empty());
    const int32_t start = P::FindInk(run.frames.front().file).left;
    ASSERT_GT(start, 0);
    EXPECT_EQ(run.trace, "moved 1000\nrecoloured 1000\nfaded 2000\n");
    int moving = 0, fading = 0;
    for (const RKTestPlayerFrame& f : run.frames) {
        const P::Ink ink = P::FindInk(f.file);
        if (f.timeMs <= 1000) {
            // Curve 2: 100 × (t / 1000)², truncated.
            const double x = double(f.timeMs) / 1000.0;
            EXPECT_NEAR(ink.left - start, int32_t(100.0 * x * x), 1.0) << f.file << " at " << f.timeMs;
            // The authored red, whole, until the recolour as the move ends.
            if (f.timeMs < 1000)
                EXPECT_EQ(ink.colour, 0xFF0000u) << f.file << " at " << f.timeMs;
            ++moving;
        } else if (f.timeMs < 2000) {
            // The recolour's 0x00BBGGRR blue, fading linearly over the white
            // page, at rest where the move ended.
            if (ink.left >= 0)
                EXPECT_EQ(ink.left - start, 100) << f.file << " at " << f.timeMs;
            const int32_t red = int32_t(ink.colour >> 16), green = int32_t(ink.colour >> 8 & 0xFF);
            EXPECT_EQ(ink.colour & 0xFF, 0xFFu) << f.file << " at " << f.timeMs;
            EXPECT_EQ(red, green) << f.file << " at " << f.timeMs;
            EXPECT_NEAR(red, 255.0 * double(f.timeMs - 1000) / 1000.0, 2.0) << f.file << " at " << f.timeMs;
            ++fading;
        } else {
            EXPECT_GE(ink.darkest, 250) << "ink left after the fade, at " << f.timeMs;
        }
    }
    EXPECT_GT(fading, 20);
    EXPECT_GT(moving, 50);
}
