// Animation actions played headless with synchronisation triggers: a move
// that starts with the page and repeats, watched by another object whose
// triggers on the start (702), each repeat (704) and the stop (703) trace
// what they saw; a click on the page stops the move with a stop action,
// after which the object stays where it was. A perspective tilt started by
// a click, stored to start reversed, still starts forward: its triggers and
// the action after it come at the times of a model of the pass machine, and
// the object is drawn tilted while it runs and as authored before and after.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "player/tests/PLXTestTimedPage.h"
#include "testsupport/RKTestPlayerRun.h"

namespace AnimationSyncRunParts {

std::string Watch(int unique, int event, const char* said)
{
    return "                    event 3/0/" + std::to_string(unique) + " name \"w" + std::to_string(event) + "\"\n" +
           "                      scriptaction 3/48/" + std::to_string(unique) + " text \"" +
           PLXTestTraceSince(said) +
           "\"\n" + "                      trigger 3/17/" + std::to_string(unique) + " event " + std::to_string(event) +
           " source 1/3/7\n";
}

std::string Image(const std::string& code, const std::string& rect, const char* colour, const std::string& events)
{
    return "      imageobject " + code + "\n        properties\n          active\n            hotspot\n"
           "              graphical\n" +
           (events.empty() ? "" : "                object\n                  events\n" + events) + "                rect " +
           rect + "\n            appearance id 1 parent 0\n              background type 1 colours " + colour + " 0\n";
}

std::string Description()
{
    // Right 100 in each of three passes of 400 ms.
    const std::string move = "                    event 3/0/1 name \"move\"\n"
                             "                      animation 3/57/1 x 100 y 0\n"
                             "                        common target 1/3/7 action 31 easing 1 duration 400 repeatmode 1 count 3\n"
                             "                      trigger 3/22/1\n";
    return PLXTestTimedPageHead(
           "          event 3/0/2 name \"halt\"\n"
           "            action 3/110/1 target 1/3/7 action 49\n"
           "            trigger 3/14/1\n              data u16 2\n") +
           Image("1/3/7", "40 100 60 120", "0x000000FF", move) +
           Image("1/3/8", "250 10 270 30", "0x00FF0000", Watch(2, 702, "start") + Watch(3, 704, "repeat") +
                                                             Watch(4, 703, "stopped"));
}

// The left edge of the red pixels on the object's row, or -1.
int32_t RedLeft(const std::string& file)
{
    int32_t w = 0, h = 0;
    std::vector<uint32_t> rgb;
    if (!RKTestReadPng(file, w, h, rgb) || h <= 110)
        return -1;
    for (int32_t i = 0; i < w; ++i)
        if (rgb[size_t(110) * size_t(w) + size_t(i)] == 0xFF0000)
            return i;
    return -1;
}

} // namespace AnimationSyncRunParts

TEST(AnimationSyncRun, TriggersHearTheStartTheRepeatsAndTheStop)
{
    namespace P = AnimationSyncRunParts;
    RKTestPlayerOptions options;
    options.input = "1000 click left 300 200\n2000 quit\n";
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(P::Description(), options);
    ASSERT_TRUE(RKTestRanCleanly(run));
    // The click is the button going up, 1 ms after it went down.
    EXPECT_EQ(run.trace, "start 0\nrepeat 400\nrepeat 800\nstopped 1001\n");
    // Right at a quarter pixel a millisecond across the passes until the
    // click; nothing moves after it (no frame shows another place).
    int32_t last = -1;
    uint64_t lastTime = 0;
    for (const RKTestPlayerFrame& f : run.frames) {
        const int32_t left = P::RedLeft(f.file);
        if (f.timeMs <= 1001) {
            EXPECT_NEAR(left, 40 + double(f.timeMs) / 4.0, 1.0) << f.file << " at " << f.timeMs;
            last = left;
            lastTime = f.timeMs;
        } else {
            EXPECT_EQ(left, last) << f.file << " at " << f.timeMs;
        }
    }
    EXPECT_GT(lastTime, 900u);
    EXPECT_LT(last, 300);
}

TEST(AnimationSyncRun, APerspectiveTiltNeverStartsReversedAndTravelsBackAsThePassModelSays)
{
    namespace P = AnimationSyncRunParts;
    const char* source = std::getenv("RK_SOURCE_DIR");
    if (!source)
        GTEST_SKIP() << "RK_SOURCE_DIR is not set";
    // Two passes of 300 ms, each travelling back, stored to start reversed.
    const std::string tilt = "                    event 3/0/1 name \"tilt\"\n"
                             "                      animation 3/59/1 x 600 y -400\n"
                             "                        common target 1/3/7 action 37 duration 300 repeatmode 1 count 2"
                             " endmode 1 reversed 1\n"
                             "                      scriptaction 3/48/5 text \"" +
                             PLXTestTraceSince("tilted") +
                             "\"\n"
                             "                      trigger 3/14/1\n                        data u16 2\n";
    const std::string d = PLXTestTimedPageHead() + P::Image("1/3/7", "40 100 60 120", "0x000000FF", tilt) +
                          P::Image("1/3/8", "250 10 270 30", "0x00FF0000",
                                   P::Watch(2, 702, "start") + P::Watch(3, 704, "repeat") +
                                       P::Watch(4, 703, "stopped"));
    RKTestPlayerOptions options;
    options.input = "200 click left 50 110\n2500 quit\n";
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(d, options);
    ASSERT_TRUE(RKTestRanCleanly(run));
    // The click is the button going up at 201; the kind ignores the stored
    // reversal, so the model starts forward.
    std::string expected;
    ASSERT_EQ(RKTestRunOracle(run, "/usr/bin/python3 " + std::string(source) +
                                       "/player/tests/pass_events_oracle.py tilted 201 300 2 1 0",
                              expected),
              0)
        << expected;
    EXPECT_EQ(run.trace, expected);
    // Before the click and once both passes are surely over the square is at
    // its authored corners; well inside the first pass it is tilted, so its
    // bounds are not the authored ones.
    ASSERT_FALSE(run.frames.empty());
    int tilted = 0;
    for (const RKTestPlayerFrame& f : run.frames) {
        const bool before = f.timeMs < 201, after = f.timeMs > 201 + 4 * 300 + 100;
        const bool during = f.timeMs > 230 && f.timeMs < 330;
        if (!before && !after && !during)
            continue;
        int32_t w = 0, h = 0;
        std::vector<uint32_t> rgb;
        ASSERT_TRUE(RKTestReadPng(f.file, w, h, rgb)) << f.file;
        int32_t l = w, t = h, r = -1, b = -1;
        for (int32_t j = 0; j < h; ++j)
            for (int32_t i = 0; i < w; ++i)
                if (rgb[size_t(j) * size_t(w) + size_t(i)] == 0xFF0000) {
                    l = std::min(l, i), r = std::max(r, i + 1);
                    t = std::min(t, j), b = std::max(b, j + 1);
                }
        if (during) {
            tilted += !(l == 40 && t == 100 && r == 60 && b == 120);
            continue;
        }
        EXPECT_EQ(l, 40) << f.file << " at " << f.timeMs;
        EXPECT_EQ(t, 100) << f.file << " at " << f.timeMs;
        EXPECT_EQ(r, 60) << f.file << " at " << f.timeMs;
        EXPECT_EQ(b, 120) << f.file << " at " << f.timeMs;
    }
    EXPECT_GT(tilted, 0);
}
