// Animation actions played headless with synchronisation triggers: a move
// that starts with the page and repeats, watched by another object whose
// triggers on the start (702), each repeat (704) and the stop (703) trace
// what they saw; a click on the page stops the move with a stop action,
// after which the object stays where it was.
#include <gtest/gtest.h>

#include <cstdint>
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
                             "                        common target 1/3/7 action 31 easing 1 duration 400 repeat 1 count 3\n"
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
    ASSERT_FALSE(run.timedOut);
    ASSERT_EQ(run.status, 0) << run.err;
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
