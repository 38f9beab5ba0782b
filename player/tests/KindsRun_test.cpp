// The player run headless on a writer-made page of a push button, a linked
// toggle, three radio buttons and a frame whose vertical scroll bar scrolls
// taller children, with scripted clicks, a drag off a held push, a key, a
// held press on an arrow and the thumb dragged to the end. The page's
// script traces each button's "GetState" and the variables after each
// step; the frames show the looks and the children where the arithmetic of
// the layout puts them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "testsupport/RKTestPlayerRun.h"

namespace {

// Looks: up red, over green, down blue, down and over yellow (0x00BBGGRR).
std::string Looks(int depth)
{
    const std::string pad(size_t(depth), ' ');
    std::string s;
    for (auto [id, colour] : {std::pair{1, "0x000000FF"}, std::pair{2, "0x0000FF00"}, std::pair{5, "0x00FF0000"},
                              std::pair{6, "0x0000FFFF"}})
        s += pad + "appearance id " + std::to_string(id) + " parent 0\n" + pad + "  background type 1 colours " +
             colour + " 0\n";
    return s;
}

std::string Level(const std::string& rect, int depth, const std::string& looks, bool pass = false,
                  const std::string& events = "", bool repeat = false)
{
    const std::string pad(size_t(depth), ' ');
    return pad + "hotspot\n" + pad + "  graphical\n" + events + pad + "    rect " + rect + "\n" +
           (pass ? "" : pad + "  passthrough 0\n") + (repeat ? pad + "  autorepeat 1\n" : "") + looks;
}

std::string Colour(uint32_t c, int depth)
{
    char s[120];
    std::snprintf(s, sizeof s, "%*sappearance id 1 parent 0\n%*s  background type 1 colours 0x%08X 0\n", depth, "",
                  depth, "", c);
    return s;
}

std::string Button(const std::string& code, const std::string& name, const std::string& fields, const std::string& rect,
                   const std::string& events = "")
{
    return "      button " + code + "\n        properties\n" + fields + "          active\n" +
           Level(rect, 12, Looks(12), false, events) + "        name \"" + name + "\"\n";
}

std::string Image(const std::string& code, const std::string& rect, uint32_t colour, int depth)
{
    const std::string pad(size_t(depth), ' ');
    return pad + "imageobject " + code + "\n" + pad + "  properties\n" + pad + "    active\n" +
           Level(rect, depth + 6, Colour(colour, depth + 6), true);
}

std::string KindsRunDescription()
{
    const std::string script =
        "var push = FindChild('push'), toggle = FindChild('toggle');"
        "var r1 = FindChild('r1'), r2 = FindChild('r2'), r3 = FindChild('r3');"
        "function B(b) { return b.GetState() ? 1 : 0; }"
        "function S(n) { Debug.trace(n + ': ' + B(push) + B(toggle) + ' ' + B(r1) + B(r2) + B(r3) + ' tv=' + tv +"
        "  ' id=' + RADIO_GROUP_1_ID + ' name=' + RADIO_GROUP_1_NAME + '\\n'); }"
        "function steps() { wait(0.2); var n; for (n = 1; n <= 8; n++) { S(n); wait(0.2); } } fork(steps);";
    std::string d = "container plain version 0x05000110\ntranslations\n  text 161 \"Kinds\"\n"
                    "publication\n  properties\n    title \"Kinds\"\n    size 320 240\n    window 0x4E\n"
                    "    behaviour 0x10\n    variables\n      var \"tv\" false\n      var \"RADIO_GROUP_1_ID\" -1\n"
                    "      var \"RADIO_GROUP_1_NAME\" \"\"\n"
                    "  chapter 0/2/1\n    properties\n      window 320 240\n      pagesize 320 240\n"
                    "      minimum 320 240\n      title \"Kinds\"\n"
                    "    page 0/4/1 name \"First\" content 10\n"
                    "      properties rect 0 0 320 240 name \"First\" colour 0x00FFFFFF\n";
    d += Button("1/2/1", "push", "          kind 0\n", "10 10 70 40");
    // The toggle goes down and up with the key T as well.
    const std::string key = "                object\n                  events\n                    event 3/0/1 name \"k\"\n"
                            "                      action 3/1/1 target 1/2/2 action 9999\n"
                            "                      trigger 3/15/1 key 84 modifiers 0xFFFF event 0x800401\n";
    d += Button("1/2/2", "toggle", "          kind 1\n          linked 1\n          variable \"tv\"\n", "80 10 140 40",
                key);
    d += Button("1/2/3", "r1", "          kind 2\n          group 1\n", "10 50 50 80");
    d += Button("1/2/4", "r2", "          kind 2\n          group 1\n", "60 50 100 80");
    d += Button("1/2/5", "r3", "          kind 2\n          group 1\n", "110 50 150 80");
    // The frame at (160, 100)-(300, 200) over children 300 high.
    d += "      frame 1/1/6\n        properties\n          active\n" +
         Level("160 100 300 200", 12, Colour(0x00FFFFFF, 12)) + Image("1/3/7", "0 0 124 50", 0x00FFFF00, 8) +
         Image("1/3/8", "0 60 124 300", 0x00FF00FF, 8) +
         "        scrollbar 1/16/9\n          properties\n            back 1/2/10\n            forward 1/2/11\n"
         "            thumb 1/3/12\n            active\n" +
         Level("124 0 140 100", 14, Colour(0x00C0C0C0, 14), false, "", true) +
         "          button 1/2/10\n            properties\n              active\n" +
         Level("0 0 16 16", 16, Colour(0x00808080, 16), true) +
         "          button 1/2/11\n            properties\n              active\n" +
         Level("0 84 16 100", 16, Colour(0x00808080, 16), true) + Image("1/3/12", "0 16 16 30", 0x00404040, 10);
    d += "      definition 0/13/20\n        properties\n          text \"" + RKTestDescriptionText(script) +
         "\"\n        name \"Logic\"\n";
    return d;
}

} // namespace

TEST(KindsRun, ButtonsAndAScrolledFrameFollowTheReadersInput)
{
    // Steps before each trace line (traced at 200, 400, ... 1600 ms):
    // 1 a push clicked; 2 held with the right button (a left press so soon
    // would be a double click); 3 dragged off and let go outside;
    // 4 the toggle clicked; 5 the second radio button; 6 the third;
    // 7 the key T (the toggle pending, then up); 8 the forward arrow held
    // from 1500 to 2150 ms (repeats 400, 500 and 600 ms after the press)
    // and the thumb dragged to the end afterwards.
    RKTestPlayerOptions options;
    options.input = "100 click left 40 25\n"
                    "300 move 40 25\n300 down right 40 25\n"
                    "500 move 200 20\n510 up right 200 20\n"
                    "700 move 110 25\n710 click left 110 25\n"
                    "900 move 80 65\n910 click left 80 65\n"
                    "1100 move 130 65\n1110 click left 130 65\n"
                    "1300 key 84\n"
                    "1500 move 292 190\n1500 down left 292 190\n2150 up left 292 190\n"
                    "2300 move 292 130\n2300 down left 292 130\n2350 move 292 239\n2400 up left 292 239\n"
                    "2700 quit\n";

    RKTestPlayerResult run = RKTestRunPlayerOnDescription(KindsRunDescription(), options);
    ASSERT_FALSE(run.timedOut);
    ASSERT_EQ(run.status, 0) << run.err;
    // Radio indexes count the push and the toggle before them in group 1.
    EXPECT_EQ(run.trace, "1: 00 000 tv=false id=-1 name=\n"
                         "2: 10 000 tv=false id=-1 name=\n"
                         "3: 00 000 tv=false id=-1 name=\n"
                         "4: 01 000 tv=true id=-1 name=\n"
                         "5: 01 010 tv=true id=3 name=r2\n"
                         "6: 01 001 tv=true id=4 name=r3\n"
                         "7: 00 001 tv=false id=4 name=r3\n"
                         "8: 00 001 tv=false id=4 name=r3\n");

    struct Point {
        uint64_t before;
        int32_t x, y;
        uint32_t rgb;
        const char* what;
    } points[] = {
        {280, 40, 25, 0x00FF00, "the push up, the pointer over it"},
        {480, 40, 25, 0xFFFF00, "the push held: down and over"},
        {680, 40, 25, 0xFF0000, "dragged off: up"},
        {880, 110, 25, 0xFFFF00, "the toggle down, the pointer over it"},
        {1080, 80, 65, 0xFFFF00, "the second radio button down"},
        {1080, 130, 65, 0xFF0000, "the third up"},
        {1280, 80, 65, 0xFF0000, "the second released by the third"},
        {1480, 110, 25, 0xFF0000, "the toggle up after the key"},
        // A range of 200 scrolls 4 a line: the press and three repeats.
        {1480, 200, 130, 0x00FFFF, "first child at rest"},
        {2280, 200, 136, 0xFFFFFF, "scrolled 16: the first child ends at 134, the gap to 144"},
        {2280, 200, 133, 0x00FFFF, "the first child's last rows"},
        {2280, 200, 144, 0xFF00FF, "the second child from 144"},
        {2680, 200, 110, 0xFF00FF, "the thumb at the end: the second child fills the frame"},
        {2680, 200, 195, 0xFF00FF, "down to its end"},
        {2680, 292, 175, 0x404040, "the thumb at the track's end"},
    };
    for (const Point& p : points) {
        SCOPED_TRACE(p.what);
        const RKTestPlayerFrame* f = RKTestLastFrameBefore(run, p.before);
        ASSERT_NE(f, nullptr);
        uint32_t rgb = 0;
        ASSERT_TRUE(RKTestReadPngPixel(f->file, p.x, p.y, rgb)) << f->file;
        EXPECT_EQ(rgb, p.rgb) << std::hex << rgb << " in " << f->file;
    }
}
