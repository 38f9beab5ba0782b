// Input a page recorded plays back as the reader's own, from the page's
// start and in its visit; meanwhile the reader's input is swallowed.
#include <gtest/gtest.h>

#include <string>

#include "testsupport/RKTestPlayerRun.h"

namespace {

// The publication and its chapter, up to the first page's recorded input.
std::string ReplayHead()
{
    return R"(container plain version 0x05000110
publication
  properties
    title "Replay"
    size 320 240
    window 0x4E
    behaviour 0x10
  chapter 0/2/1
    properties
      window 320 240
      pagesize 320 240
      minimum 320 240
      title "Replay"
    page 0/4/1 name "First" content 10
)";
}

// A red page whose left click goes to a green one; the red page carries
// RECORDED input lines (message, wParam, lParam, delay, visit).
std::string ReplayDescription(const std::string& recorded)
{
    return ReplayHead() + recorded + R"(      properties rect 0 0 320 240 name "First" colour 0x000000FF
)" + RKTestClickGoesToSecondPage() + R"(    page 0/4/2 name "Second" content 11
      properties rect 0 0 320 240 name "Second" colour 0x0000FF00
)";
}

TEST(PlayerReplay, RecordedClicksPlayInTheirVisitAndSwallowTheReadersInput)
{
    // lParam 0x00640064 is the page point (100, 100).
    const std::string clickAt1500 = "      input 0x201 1 0x00640064 1500 0\n      input 0x202 0 0x00640064 1501 0\n";
    const struct {
        const char* name;
        std::string recorded, input;
        uint32_t at1000, at2500;
    } cases[] = {
        {"played at its delay", clickAt1500, "", 0xFF0000, 0x00FF00},
        {"another visit's input waits", "      input 0x201 1 0x00640064 500 1\n      input 0x202 0 0x00640064 501 1\n",
         "", 0xFF0000, 0xFF0000},
        {"the reader's click is swallowed while records wait", clickAt1500, "600 click left 100 100\n", 0xFF0000,
         0x00FF00},
        {"without records the reader's click counts", "", "600 click left 100 100\n", 0x00FF00, 0x00FF00},
    };
    for (const auto& c : cases) {
        RKTestPlayerOptions options;
        options.input = c.input + "3000 key 27\n";
        RKTestPlayerResult run = RKTestRunPlayerOnDescription(ReplayDescription(c.recorded), options);
        ASSERT_TRUE(RKTestRanCleanly(run)) << c.name;
        for (auto [time, expected] : {std::pair{uint64_t(1000), c.at1000}, std::pair{uint64_t(2500), c.at2500}}) {
            const RKTestPlayerFrame* frame = RKTestFrameAt(run, time);
            ASSERT_TRUE(frame) << c.name;
            uint32_t rgb = 0;
            ASSERT_TRUE(RKTestReadPngPixel(frame->file, 160, 120, rgb));
            EXPECT_EQ(rgb, expected) << c.name << " at " << time;
        }
    }
}

TEST(PlayerReplay, RecordedPointsAreTakenFromThePageToTheWindow)
{
    // A 100 x 60 page (yellow background on red) centred in the 320 x 240
    // window lies at (110, 90). Its click goes to a green page.
    const std::string description = std::string(R"(container plain version 0x05000110
publication
  properties
    title "Replay"
    size 320 240
    window 0x4E
    behaviour 0x10
  chapter 0/2/1
    properties
      flags 0
      window 320 240
      pagesize 100 60
      minimum 100 60
      title "Replay"
    page 0/4/1 name "First" content 10
      input 0x201 1 ${point} 500 0
      input 0x202 0 ${point} 501 0
      properties rect 0 0 100 60 name "First" colour 0x000000FF
        background type 1 colours 0x0000FFFF
)") + RKTestClickGoesToSecondPage() + R"(    page 0/4/2 name "Second" content 11
      properties rect 0 0 100 60 name "Second" colour 0x0000FF00
)";
    // The recorded page point (10, 10) is the window point (120, 100), on
    // the page; the page point (-100, -80) is the window point (10, 10), in
    // the margin, where a click reaches nobody.
    const struct {
        const char* point;
        uint32_t after;
    } cases[] = {{"0x000A000A", 0x00FF00}, {"0xFFB0FF9C", 0xFFFF00}};
    for (const auto& c : cases) {
        std::string text = description;
        for (size_t at; (at = text.find("${point}")) != std::string::npos;)
            text.replace(at, 8, c.point);
        RKTestPlayerOptions options;
        options.input = "3000 key 27\n";
        RKTestPlayerResult run = RKTestRunPlayerOnDescription(text, options);
        ASSERT_TRUE(RKTestRanCleanly(run)) << c.point;
        const RKTestPlayerFrame* before = RKTestFrameAt(run, 400);
        const RKTestPlayerFrame* after = RKTestFrameAt(run, 2500);
        ASSERT_TRUE(before && after) << c.point;
        uint32_t rgb = 0;
        ASSERT_TRUE(RKTestReadPngPixel(before->file, 10, 10, rgb));
        EXPECT_EQ(rgb, 0xFF0000u) << c.point;
        ASSERT_TRUE(RKTestReadPngPixel(before->file, 160, 120, rgb));
        EXPECT_EQ(rgb, 0xFFFF00u) << c.point;
        ASSERT_TRUE(RKTestReadPngPixel(after->file, 160, 120, rgb));
        EXPECT_EQ(rgb, c.after) << c.point;
    }
}

TEST(PlayerReplay, RecordedWheelTurnsReachThePageAndARecordedEscapeEndsTheRun)
{
    // The page's script reports the wheel; a late report shows whether the
    // run outlived the recorded Escape (behaviour 0x10: Escape ends it).
    const std::string description = ReplayHead() + R"(      input 0x20A 0x00780000 0x00640064 1500 0
      input 0x20A 0xFF880000 0x00640064 1600 0
      input 0x102 0x1B 0x00010001 2000 0
      properties rect 0 0 320 240 name "First" colour 0x000000FF
      definition 0/13/1
        properties
          text "function U() { Debug.trace('away\\n'); } function T() { Debug.trace('towards\\n'); } RegisterEventHandler('mousewheelup', U); RegisterEventHandler('mousewheeldown', T); function late() { wait(3); Debug.trace('late\\n'); } fork(late);"
        name "Logic"
)";
    RKTestPlayerOptions options;
    options.input = "8000 key 27\n";
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(description, options);
    ASSERT_TRUE(RKTestRanCleanly(run));
    EXPECT_EQ(run.trace, "away\ntowards\n");
}

} // namespace
