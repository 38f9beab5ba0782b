// Writer-made pages larger or smaller than their chapter's window, played
// headless: a page that does not fit gets the scroll bars it needs, which
// take their share of the frame (the client area), and a side that fits is
// centred in what is left, with the window colour around it; pages with
// show and hide transitions change at once when no transition session can
// be made; a page script's "[View]" object answers for the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "testsupport/RKTestPlayerRun.h"

namespace {

std::string ViewLayoutRunPublication(int32_t pageWidth, int32_t pageHeight)
{
    const std::string size = std::to_string(pageWidth) + " " + std::to_string(pageHeight);
    return "container plain version 0x05000110\n"
           "translations\n  text 161 \"Bars\"\n"
           "publication\n  properties\n    title \"Bars\"\n    size 320 240\n    window 0x4E\n"
           "  chapter 0/2/1\n    properties\n      window 320 240\n      pagesize " + size + "\n"
           "      minimum " + size + "\n      maximum " + size + "\n      title \"Bars\"\n"
           "    page 0/4/1 name \"P\" content 10\n"
           "      properties rect 0 0 " + size + " name \"P\" colour 0x000000FF\n"
           "        background type 1 colours 0x00336699\n";
}

TEST(ViewLayoutRun, ScrollBarsTakeTheirShareAndWhatFitsIsCentredInTheRest)
{
    constexpr uint32_t kWindow = 0xFF0000, kPage = 0x996633;
    constexpr int32_t kBar = 17; // the layer's scroll-bar width
    const struct {
        int32_t pageWidth, pageHeight;
        int32_t frameWidth, frameHeight; // the client area the bars leave
        int32_t left, top;               // where the page starts in it
    } cases[] = {
        {300, 200, 320, 240, (320 - 300) / 2, (240 - 200) / 2},              // fits: no bars
        {640, 200, 320, 240 - kBar, 0, (240 - kBar - 200) / 2},              // too wide
        {200, 480, 320 - kBar, 240, (320 - kBar - 200) / 2, 0},              // too tall
        {640, 480, 320 - kBar, 240 - kBar, 0, 0},                            // both
        {330, 235, 320 - kBar, 240 - kBar, 0, 0},                            // one bar makes the other needed
        {INT32_MAX, 200, 320, 240 - kBar, 0, (240 - kBar - 200) / 2},        // as wide as a limit can be
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.pageWidth) + "x" + std::to_string(c.pageHeight));
        RKTestPlayerOptions options;
        options.input = "1000 quit\n";
        RKTestPlayerResult run = RKTestRunPlayerOnDescription(ViewLayoutRunPublication(c.pageWidth, c.pageHeight), options);
        ASSERT_TRUE(RKTestRanCleanly(run));
        ASSERT_FALSE(run.frames.empty());
        const RKTestPlayerFrame& last = run.frames.back();
        EXPECT_EQ(last.width, c.frameWidth);
        EXPECT_EQ(last.height, c.frameHeight);
        // The page where the offsets put it, the window colour around it.
        const int32_t right = std::min(c.left + c.pageWidth, c.frameWidth);
        const int32_t bottom = std::min(c.top + c.pageHeight, c.frameHeight);
        int32_t w = 0, h = 0;
        std::vector<uint32_t> rgb;
        ASSERT_TRUE(RKTestReadPng(last.file, w, h, rgb));
        ASSERT_EQ(w, c.frameWidth);
        ASSERT_EQ(h, c.frameHeight);
        int32_t wrong = 0;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                wrong += rgb[size_t(y) * size_t(w) + size_t(x)] !=
                         (x >= c.left && x < right && y >= c.top && y < bottom ? kPage : kWindow);
        EXPECT_EQ(wrong, 0);
    }
}

} // namespace

namespace {

// A click goes from the red page, which has a hide transition, to the green
// one, which has a show transition. Both are page curls. A page hide only
// hides the page's objects, so the red page curls up and away over itself;
// the show curls the red page away off the green one beneath. Either way
// the curling page's cylinder and flap are shaded.
const std::string kTransitions = std::string(RKTestOneChapterHead()) + R"(    page 0/4/1 name "First" content 10
      properties rect 0 0 320 240 name "First" colour 0x000000FF
)" + RKTestClickGoesToSecondPage() + R"(        transitions
          transition 1
            curlblock
    page 0/4/2 name "Second" content 11
      properties rect 0 0 320 240 name "Second" colour 0x0000FF00
        transitions
          transition 0
            curlblock
)";

TEST(ViewLayoutRun, PageCurlsRollTheOldPageAwayAndTheNewOneIn)
{
    RKTestPlayerOptions options;
    options.input = "1000 click left 100 100\n4000 quit\n";
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(kTransitions, options);
    ASSERT_TRUE(RKTestRanCleanly(run));
    // A shade of red: lighter or darker, the other channels following.
    auto shadedRed = [](uint32_t v) {
        const int r = int(v >> 16 & 0xFF), g = int(v >> 8 & 0xFF), b = int(v & 0xFF);
        return r > g + 64 && r > b + 64 && v != 0xFF0000;
    };
    uint32_t before = 0, last = 0;
    uint64_t arrived = 0;
    bool curledOverRed = false, curledOverGreen = false;
    for (const RKTestPlayerFrame& f : run.frames) {
        int32_t w = 0, h = 0;
        std::vector<uint32_t> rgb;
        ASSERT_TRUE(RKTestReadPng(f.file, w, h, rgb)) << f.file;
        ASSERT_EQ(w * h, 320 * 240);
        const uint32_t centre = rgb[size_t(120 * w + 160)];
        if (f.timeMs < 1000) {
            before = centre;
            continue;
        }
        bool red = false, green = false, shaded = false, other = false;
        for (uint32_t v : rgb) {
            red = red || v == 0xFF0000;
            green = green || v == 0x00FF00;
            const bool s = shadedRed(v);
            shaded = shaded || s;
            other = other || (v != 0xFF0000 && v != 0x00FF00 && !s);
        }
        EXPECT_FALSE(other) << f.timeMs;
        curledOverRed = curledOverRed || (red && shaded && !green);
        curledOverGreen = curledOverGreen || (red && shaded && green);
        if (centre == 0x00FF00 && last != 0x00FF00)
            arrived = f.timeMs;
        last = centre;
    }
    EXPECT_EQ(before, 0xFF0000u);
    EXPECT_EQ(last, 0x00FF00u);
    EXPECT_TRUE(curledOverRed);
    EXPECT_TRUE(curledOverGreen);
    // Two curls one after the other: the centre turns green well after the
    // click.
    EXPECT_GT(arrived, 1500u);
}

} // namespace

namespace {

// A page script asks its view, the "[View]" object, about itself and the
// window it shows, then closes it; the page is larger than the window, so
// the client area is what the scroll bars leave.
TEST(ViewLayoutRun, TheViewScriptObjectAnswersForItsWindowAndClosesIt)
{
    const char* script =
        "v = GetView(); Debug.trace(v.toString() + ' ' + v.GetType() + '\\\\n');"
        "s = v.GetWindowState();"
        "Debug.trace(s.width + 'x' + s.height + ' ' + (s.wnd_width - s.width) + ' ' + (s.wnd_height - s.height) + ' '"
        " + (s.x - s.wnd_x) + ' ' + (s.y - s.wnd_y) + ' ' + s.bMaximized + ' ' + s.bMinimized + '\\\\n');"
        "Debug.trace((v.GetPage() == this) + '\\\\n');"
        "v.Close(); Debug.trace('closed\\\\n');";
    const std::string description = ViewLayoutRunPublication(640, 480) + "      definition 0/13/1\n        properties\n          text \"" +
                                    script + "\"\n        name \"Logic\"\n";
    RKTestPlayerOptions options;
    options.input = "5000 key 27\n";
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(description, options);
    ASSERT_TRUE(RKTestRanCleanly(run));
    // The main view is number 0. Its window's frame and caption lie around
    // the client area: 3-pixel sizing borders, a 22-pixel caption, and the
    // two 17-pixel bars inside the frame.
    EXPECT_EQ(run.trace, "[View] 0\n303x223 23 45 3 25 false false\ntrue\nclosed\n");
    // Closing the only view ended the run at once, long before the Escape.
    ASSERT_FALSE(run.frames.empty());
    EXPECT_LT(run.frames.back().timeMs, 5000u);
}

} // namespace
