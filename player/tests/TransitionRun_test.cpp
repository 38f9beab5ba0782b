// Page changes through authored transitions, played headless: each frame
// of the run is compared with the picture the transition's rule gives for
// the frame's time, from the two page colours.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "testsupport/RKTestPlayerRun.h"

namespace {

// Two pages, red then green; a click goes to the second, whose show
// transition is BLOCK (written with the writer's transition records).
std::string Publication(const std::string& block, int32_t curve)
{
    return R"(container plain version 0x05000110
translations
  text 161 "T"
publication
  properties
    title "T"
    size 320 240
    window 0x4E
  chapter 0/2/1
    properties
      window 320 240
      pagesize 320 240
      minimum 320 240
      title "T"
    page 0/4/1 name "First" content 10
      properties rect 0 0 320 240 name "First" colour 0x000000FF
        events
          event 3/0/1 name "click"
            goto 3/3/1 target 0/0/1 action 101 second 0/0/5 destination 0/4/2
            trigger 3/14/1
              data u16 2
    page 0/4/2 name "Second" content 11
      properties rect 0 0 320 240 name "Second" colour 0x0000FF00
        transitions
          transition 0
            duration 1000
            curve )" +
           std::to_string(curve) + "\n" + block;
}

struct Frame {
    uint64_t time;
    std::vector<uint32_t> rgb;
};

std::vector<Frame> RunFrames(const std::string& description)
{
    RKTestPlayerOptions options;
    options.input = "1000 click left 100 100\n3000 quit\n";
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(description, options);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<Frame> frames;
    for (const RKTestPlayerFrame& f : run.frames) {
        Frame frame{f.timeMs, {}};
        int32_t w = 0, h = 0;
        if (RKTestReadPng(f.file, w, h, frame.rgb) && w == 320 && h == 240)
            frames.push_back(std::move(frame));
    }
    return frames;
}

// The columns showing the new page for a reveal from the left edge at
// elapsed ms (linear): 320 * (1000 * t / d) / 1000, truncated twice.
int32_t RevealedColumns(uint64_t elapsed)
{
    const int64_t t = std::min<int64_t>(int64_t(elapsed), 1000);
    const int64_t perMille = 1000 * t / 1000;
    return int32_t(320 * perMille / 1000);
}

} // namespace

TEST(TransitionRun, ARevealFromTheLeftUncoversTheNextPageColumnByColumn)
{
    auto frames = RunFrames(Publication(R"(            revealblock
              startrect 0 0 0 1000
              times 0 1000
)",
                                  1));
    ASSERT_FALSE(frames.empty());
    // The click lands at 1000 (down) and 1001 (up). The transition's clock
    // starts at its first step, whose frame shows none of the new page. A
    // step may show in several frames, as the old and new parts are drawn
    // one after the other: each is tidy, the columns never go back, and the
    // step's last frame shows the columns its time gives.
    int64_t start = -1;
    int32_t partial = 0, shown = 0;
    bool ended = false;
    for (size_t i = 0; i < frames.size(); ++i) {
        const Frame& f = frames[i];
        if (f.time < 1001) {
            EXPECT_EQ(f.rgb[120 * 320 + 160], 0xFF0000u) << f.time;
            continue;
        }
        // The green columns of a middle row, from the left; the rest red.
        int32_t green = 0;
        bool tidy = true;
        for (int32_t x = 0; x < 320; ++x) {
            const uint32_t p = f.rgb[120 * 320 + x];
            if (p == 0x00FF00u && green == x)
                ++green;
            else if (p != 0xFF0000u)
                tidy = false;
        }
        EXPECT_TRUE(tidy) << "frame at " << f.time;
        EXPECT_GE(green, shown) << "frame at " << f.time;
        shown = green;
        if (start < 0 && green == 0)
            start = int64_t(f.time);
        const bool lastOfStep = i + 1 == frames.size() || frames[i + 1].time != f.time;
        if (start >= 0 && !ended && lastOfStep)
            EXPECT_EQ(green, RevealedColumns(f.time - uint64_t(start))) << "frame at " << f.time;
        if (green > 0 && green < 320 && lastOfStep)
            ++partial;
        ended = ended || green == 320;
    }
    EXPECT_GE(partial, 10) << "the reveal took too few frames";
    EXPECT_TRUE(ended);
}
