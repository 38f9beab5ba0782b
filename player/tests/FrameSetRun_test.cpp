// A frame set of three coloured frames run headless: a sequence moves it
// forward at 1 s through the shown frame's stepped hide transition, a
// script goes to frame 0 and then backward past the end, wrapping. The
// frames drawn show the frames' colours where the switches put them, as
// libpng decodes them. Two frames revealed by stepped show transitions
// switch on, by autoplay or by a script, through every transition.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "testsupport/RKTestPlayerRun.h"

namespace FrameSetRunTest {

std::string Frame(const char* code, uint32_t colour, const std::string& transitions = "")
{
    char look[160];
    std::snprintf(look, sizeof look,
                  "              appearance id 1 parent 0\n"
                  "                background type 1 colours 0x%08X 0\n",
                  colour);
    return std::string("        frame ") + code + "\n          properties\n            active\n" +
           "              hotspot\n                graphical\n                  rect 0 0 80 60\n" +
           "                passthrough 0\n" + transitions + look;
}

// A frame's stepped reveal from the left: its show (0) or hide (1) transition.
std::string Reveal(int key, int duration)
{
    return "              transitions\n                transition " + std::to_string(key) + "\n" +
           "                  duration " + std::to_string(duration) + "\n                  blocking 0\n" +
           "                  revealblock\n                    startrect 0 0 0 1000\n" +
           "                    times 0 1000\n";
}

// The publication up to the set's frames: its page, white, and the set's
// own fields (setFields, then the loop mode).
std::string Head(const std::string& setFields)
{
    return "container plain version 0x05000110\n"
           "translations\n  text 161 \"FS\"\n"
           "publication\n  properties\n    title \"FS\"\n    size 160 120\n    window 0x4E\n    behaviour 0x10\n"
           "  chapter 0/2/1\n    properties\n      window 160 120\n      pagesize 160 120\n"
           "      minimum 160 120\n      title \"FS\"\n"
           "    page 0/4/1 name \"First\" content 10\n"
           "      properties rect 0 0 160 120 name \"First\" colour 0x00FFFFFF\n"
           "      frameset 1/18/7\n        properties\n          active\n            hotspot\n"
           "              graphical\n                rect 20 20 100 80\n              passthrough 0\n" +
           setFields + "          loopmode 2\n";
}

// The page's script.
std::string Logic(const std::string& script)
{
    return "      definition 0/13/20\n        properties\n          text \"" + RKTestDescriptionText(script) +
           "\"\n        name \"Logic\"\n";
}

std::string Publication()
{
    const std::string hide = Reveal(1, 400);
    const std::string script = "var fs = FindChild('fs');"
                               "function steps() { wait(2.0); fs.ToFrame(0); wait(0.5); fs.Backward(); } fork(steps);";
    return Head("") + Frame("1/1/8", 0x000000FF) + Frame("1/1/9", 0x0000FF00) + Frame("1/1/10", 0x00FF0000, hide) +
           "        name \"fs\"\n"
           "      sequence 0/12/6\n        properties\n          repeats 0\n          autostart 1\n"
           "          track\n            time 1000\n"
           "            action 3/1/1 target 1/18/7 action 2300\n"
           "        name \"Timing\"\n" +
           Logic(script);
}

// Two frames that each come in through a stepped reveal from the left,
// switched every 600 ms by the set's autoplay or by a script.
std::string AutoplayPublication(bool scripted)
{
    const std::string script = "var fs = FindChild('fs');"
                               "function steps() { for (var i = 0; i < 4; i++) { wait(0.6); fs.Forward(); }"
                               " Debug.trace('switched\\n'); } fork(steps);";
    const std::string show = Reveal(0, 300);
    return Head(scripted ? "" : "          autoplay 1\n          interval 600\n") +
           Frame("1/1/8", 0x000000FF, show) + Frame("1/1/9", 0x0000FF00, show) + "        name \"fs\"\n" +
           (scripted ? Logic(script) : "");
}

} // namespace FrameSetRunTest

TEST(FrameSetRun, TheFirstFrameIsTheLastChildAndSwitchesFollowTheirTransitions)
{
    RKTestPlayerOptions options;
    options.input = "3500 quit\n";
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(FrameSetRunTest::Publication(), options);
    ASSERT_TRUE(RKTestRanCleanly(run));
    // The picture standing at each time: blue first (the last child), green
    // after the stepped hide that starts at 1 s, blue again at 2 s (green has
    // no hide transition), red from the wrap at 2.5 s after blue's hide.
    const struct {
        uint64_t at;
        uint32_t rgb;
    } shown[] = {{900, 0x0000FF}, {1300, 0xFFFFFF}, {1900, 0x00FF00}, {2400, 0x0000FF}, {3400, 0xFF0000}};
    for (const auto& s : shown) {
        const RKTestPlayerFrame* last = nullptr;
        for (const RKTestPlayerFrame& f : run.frames)
            if (f.timeMs <= s.at)
                last = &f;
        ASSERT_NE(last, nullptr) << s.at;
        uint32_t rgb = 0;
        ASSERT_TRUE(RKTestReadPngPixel(last->file, 60, 50, rgb)) << last->file;
        EXPECT_EQ(rgb, s.rgb) << "at " << s.at << " (" << last->file << ")";
        uint32_t outside = 0;
        ASSERT_TRUE(RKTestReadPngPixel(last->file, 5, 5, outside));
        EXPECT_EQ(outside, 0xFFFFFFu);
    }
    // The hide is stepped: some frames while it runs show blue and the page
    // side by side across the set.
    int partial = 0;
    for (const RKTestPlayerFrame& f : run.frames) {
        if (f.timeMs <= 1000 || f.timeMs >= 1400)
            continue;
        bool blue = false, white = false;
        for (int x = 22; x < 100; x += 4) {
            uint32_t rgb = 0;
            if (!RKTestReadPngPixel(f.file, x, 50, rgb))
                break;
            blue = blue || rgb == 0x0000FF;
            white = white || rgb == 0xFFFFFF;
        }
        partial += blue && white;
    }
    EXPECT_GT(partial, 5);
}


TEST(FrameSetRun, SwitchesGoOnThroughEveryNonBlockingShowTransition)
{
    for (const bool scripted : {false, true}) {
        SCOPED_TRACE(scripted ? "scripted" : "autoplay");
        RKTestPlayerOptions options;
        options.input = "3300 quit\n";
        RKTestPlayerResult run =
            RKTestRunPlayerOnDescription(FrameSetRunTest::AutoplayPublication(scripted), options);
        ASSERT_TRUE(RKTestRanCleanly(run));
        // The script's thread outlives every switch it starts.
        EXPECT_EQ(run.trace, scripted ? "switched\n" : "");
        // Green (the last child) first, then a switch every 600 ms, each
        // revealed from the left over 300 ms: the new frame's colour on the left
        // of the set and the old one's on the right while it runs, the new one
        // alone once it is over.
        constexpr uint32_t red = 0xFF0000, green = 0x00FF00;
        for (int n = 0; n <= 4; ++n) {
            const uint64_t start = 600u * uint64_t(n);
            const uint32_t was = n % 2 ? green : red, now = n % 2 ? red : green;
            int partial = 0;
            const RKTestPlayerFrame* rest = nullptr;
            for (const RKTestPlayerFrame& f : run.frames) {
                if (f.timeMs <= start + 300 && f.timeMs >= start + 50 && n > 0) {
                    uint32_t left = 0, right = 0;
                    ASSERT_TRUE(RKTestReadPngPixel(f.file, 22, 50, left)) << f.file;
                    ASSERT_TRUE(RKTestReadPngPixel(f.file, 97, 50, right)) << f.file;
                    partial += left == now && right == was;
                }
                if (f.timeMs < start + 590)
                    rest = &f;
            }
            if (n > 0)
                EXPECT_GT(partial, 5) << "switch " << n << " at " << start;
            ASSERT_NE(rest, nullptr);
            for (const int x : {22, 60, 97}) {
                uint32_t rgb = 0;
                ASSERT_TRUE(RKTestReadPngPixel(rest->file, x, 50, rgb)) << rest->file;
                EXPECT_EQ(rgb, now) << "after switch " << n << " at x " << x << " (" << rest->file << ")";
            }
            uint32_t outside = 0;
            ASSERT_TRUE(RKTestReadPngPixel(rest->file, 5, 5, outside));
            EXPECT_EQ(outside, 0xFFFFFFu);
        }
    }
}
