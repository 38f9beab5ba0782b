// The player run headless on a writer-made page of a push button, a linked
// toggle, three radio buttons and a frame whose vertical scroll bar scrolls
// taller children, with scripted clicks, a drag off a held push, a key, a
// held press on an arrow and the thumb dragged to the end. The page's
// script traces each button's "GetState" and the variables after each
// step; the frames show the looks and the children where the arithmetic of
// the layout puts them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "testsupport/RKTestPlayerRun.h"
#include "testsupport/RKTestTempDir.h"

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

// A pixel of the last frame shown before a time, as 0x00RRGGBB.
struct KindsPoint {
    uint64_t before;
    int32_t x, y;
    uint32_t rgb;
    const char* what;
};

template <size_t N>
void ExpectPoints(const RKTestPlayerResult& run, const KindsPoint (&points)[N])
{
    for (const KindsPoint& p : points) {
        SCOPED_TRACE(p.what);
        const RKTestPlayerFrame* f = RKTestLastFrameBefore(run, p.before);
        ASSERT_NE(f, nullptr);
        uint32_t rgb = 0;
        ASSERT_TRUE(RKTestReadPngPixel(f->file, p.x, p.y, rgb)) << f->file;
        EXPECT_EQ(rgb, p.rgb) << std::hex << rgb << " in " << f->file;
    }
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
    ASSERT_TRUE(RKTestRanCleanly(run));
    // Radio indexes count the push and the toggle before them in group 1.
    EXPECT_EQ(run.trace, "1: 00 000 tv=false id=-1 name=\n"
                         "2: 10 000 tv=false id=-1 name=\n"
                         "3: 00 000 tv=false id=-1 name=\n"
                         "4: 01 000 tv=true id=-1 name=\n"
                         "5: 01 010 tv=true id=3 name=r2\n"
                         "6: 01 001 tv=true id=4 name=r3\n"
                         "7: 00 001 tv=false id=4 name=r3\n"
                         "8: 00 001 tv=false id=4 name=r3\n");

    const KindsPoint points[] = {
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
    ExpectPoints(run, points);
}

namespace KindsRunCaption {

// A push button with a picture at its corner and a text child: look 2
// restyles the caption red and gives it another word; looks 5 and 6 have a
// flat face 6 wide, which moves the picture and the caption by
// trunc(6 / 1.41 + 0.5). The face's white border covers the button's outer
// 6 pixels, the moved picture's first 2 among them.
std::string CaptionDescription(const std::string& picture)
{
    const std::string image = "              image placement 0\n                image type 2 name \"g.png\" part -2\n";
    const std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs36 Go\\par}";
    std::string head = RKTestOneChapterHead();
    head.replace(head.find("publication\n"), 0, "beside \"g.png\" file \"" + RKTestDescriptionText(picture) + "\"\n");
    return head +
           "    page 0/4/1 name \"First\" content 10\n"
           "      properties rect 0 0 320 240 name \"First\" colour 0x00FFFFFF\n"
           "      button 1/2/1\n        properties\n          kind 0\n          active\n" +
           Level("40 40 280 200", 12,
                 "            appearance id 1 parent 0\n" + image +
                     "            appearance id 2 parent 0\n" + image +
                     "              modifytext mask 0x80 colour 0x000000FF text \"Over\"\n"
                     "            appearance id 5 parent 0\n" + image +
                     "              face edgeflag 0 face 0x00FFFFFF secondcolour 0x00FFFFFF edgecolour 0x00FFFFFF"
                     " width 6 kind 0\n"
                     "            appearance id 6 parent 5\n") +
           "        name \"b\"\n"
           "        textobject 1/4/2\n          properties\n            properties\n              active\n"
           "                hotspot\n                  graphical rect 0 0 240 160\n"
           "              text\n                content \"" + RKTestDescriptionText(rtf) + "\"\n";
}

struct Box {
    int32_t left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    void Add(int32_t x, int32_t y)
    {
        left = std::min(left, x), top = std::min(top, y);
        right = std::max(right, x + 1), bottom = std::max(bottom, y + 1);
    }
    bool Empty() const { return right < left; }
};

// The frame's ink (dark or red pixels), the red among it, and the picture's green.
struct Seen {
    Box ink, picture;
    int32_t red = 0, black = 0;
};

Seen Look(const std::string& file)
{
    Seen s;
    int32_t w = 0, h = 0;
    std::vector<uint32_t> rgb;
    if (!RKTestReadPng(file, w, h, rgb))
        return s;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t p = rgb[size_t(y) * size_t(w) + size_t(x)];
            const int32_t r = int32_t(p >> 16 & 0xFF), g = int32_t(p >> 8 & 0xFF), b = int32_t(p & 0xFF);
            if (p == 0x00A000) {
                s.picture.Add(x, y);
                continue;
            }
            if ((r + g + b) / 3 >= 128)
                continue;
            s.ink.Add(x, y);
            if (r > 160 && g < 60 && b < 60)
                ++s.red;
            if (r < 60 && g < 60 && b < 60)
                ++s.black;
        }
    return s;
}

} // namespace KindsRunCaption

TEST(KindsRun, TheCaptionIsRestyledByTheLookAndMovesWithThePictureWhilePressed)
{
    using namespace KindsRunCaption;
    RKTestTempDir dir;
    const std::string picture = dir / "g.png";
    const std::string make = "convert -size 20x16 xc:'#00A000' -depth 8 'PNG24:" + picture + "'";
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
    RKTestPlayerOptions options;
    options.input = "300 move 160 150\n500 down left 160 150\n700 up left 160 150\n900 move 300 220\n1100 quit\n";
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(CaptionDescription(picture), options);
    ASSERT_TRUE(RKTestRanCleanly(run));

    auto width = [&](const char* word) {
        std::string out;
        int32_t w = 0, h = 0;
        EXPECT_EQ(RKTestRunOracle(run,
                                  "/usr/bin/python3 '" + RKTestSourceDir() +
                                      "/player/tests/text_oracle.py' 'Liberation Sans' 24 " + word,
                                  out),
                  0);
        EXPECT_EQ(std::sscanf(out.c_str(), "%d %d", &w, &h), 2) << out;
        return w;
    };
    const int32_t go = width("Go"), over = width("Over");
    const uint64_t at[] = {280, 480, 680, 880, 1080};
    Seen seen[5];
    for (size_t i = 0; i < 5; ++i) {
        const RKTestPlayerFrame* f = RKTestLastFrameBefore(run, at[i]);
        ASSERT_NE(f, nullptr);
        seen[i] = Look(f->file);
        ASSERT_FALSE(seen[i].ink.Empty()) << f->file;
        ASSERT_FALSE(seen[i].picture.Empty()) << f->file;
    }
    const Seen &rest = seen[0], &hover = seen[1], &down = seen[2], &up = seen[3], &out = seen[4];
    // At rest: "Go" in black inside the button's text area.
    EXPECT_NEAR(rest.ink.right - rest.ink.left, go, 1);
    EXPECT_EQ(rest.red, 0);
    EXPECT_GT(rest.black, 0);
    EXPECT_GE(rest.ink.left, 40);
    EXPECT_GE(rest.ink.top, 40);
    EXPECT_EQ(rest.picture.left, 40);
    EXPECT_EQ(rest.picture.top, 40);
    EXPECT_EQ(rest.picture.right - rest.picture.left, 20);
    EXPECT_EQ(rest.picture.bottom - rest.picture.top, 16);
    // Over: the look's word in red, where the caption starts.
    for (const Seen* s : {&hover, &up}) {
        EXPECT_NEAR(s->ink.right - s->ink.left, over, 1);
        EXPECT_GT(s->red, 0);
        EXPECT_EQ(s->black, 0);
        EXPECT_EQ(s->ink.left, rest.ink.left);
        EXPECT_EQ(s->picture.left, rest.picture.left);
        EXPECT_EQ(s->picture.top, rest.picture.top);
    }
    // Held: the caption's own text again, it and the picture 4 down and right.
    EXPECT_EQ(down.red, 0);
    EXPECT_EQ(down.ink.left, rest.ink.left + 4);
    EXPECT_EQ(down.ink.top, rest.ink.top + 4);
    EXPECT_EQ(down.ink.right, rest.ink.right + 4);
    EXPECT_EQ(down.picture.left, 46);
    EXPECT_EQ(down.picture.top, 46);
    EXPECT_EQ(down.picture.right, rest.picture.right + 4);
    EXPECT_EQ(down.picture.bottom, rest.picture.bottom + 4);
    // Left: as at rest.
    EXPECT_EQ(out.ink.left, rest.ink.left);
    EXPECT_EQ(out.ink.right, rest.ink.right);
    EXPECT_EQ(out.red, 0);
    EXPECT_EQ(out.picture.left, rest.picture.left);
}

namespace KindsRunPicture {

// An image object 100 x 80 at (20, 20) whose look is a picture 240 high,
// red to row 60 and blue below, with a vertical scroll bar at its right.
std::string PictureDescription(const std::string& picture)
{
    std::string head = RKTestOneChapterHead();
    head.replace(head.find("publication\n"), 0, "beside \"p.png\" file \"" + RKTestDescriptionText(picture) + "\"\n");
    return head +
           "    page 0/4/1 name \"First\" content 10\n"
           "      properties rect 0 0 320 240 name \"First\" colour 0x00FFFFFF\n"
           "      imageobject 1/3/1\n        properties\n          active\n" +
           Level("20 20 120 100", 12,
                 "            appearance id 1 parent 0\n              image placement 0\n"
                 "                image type 2 name \"p.png\" part -2\n") +
           "        scrollbar 1/16/9\n          properties\n            back 1/2/10\n            forward 1/2/11\n"
           "            thumb 1/3/12\n            active\n" +
           Level("84 0 100 80", 14, Colour(0x00C0C0C0, 14), false, "", true) +
           "          button 1/2/10\n            properties\n              active\n" +
           Level("0 0 16 16", 16, Colour(0x00808080, 16), true) +
           "          button 1/2/11\n            properties\n              active\n" +
           Level("0 64 16 80", 16, Colour(0x00808080, 16), true) + Image("1/3/12", "0 16 16 30", 0x00404040, 10);
}

} // namespace KindsRunPicture

TEST(KindsRun, AnImageScrollsItsPictureByThePicturesSize)
{
    RKTestTempDir dir;
    const std::string picture = dir / "p.png";
    const std::string make = "convert -size 100x240 xc:'#FF0000' -fill '#0000FF' -draw 'rectangle 0,60 99,239' "
                             "-depth 8 'PNG24:" + picture + "'";
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
    RKTestPlayerOptions options;
    // The forward arrow clicked, then the thumb dragged to the track's end.
    options.input = "300 move 112 92\n300 click left 112 92\n"
                    "600 move 112 40\n600 down left 112 40\n650 move 112 239\n700 up left 112 239\n1000 quit\n";
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(KindsRunPicture::PictureDescription(picture), options);
    ASSERT_TRUE(RKTestRanCleanly(run));
    const KindsPoint points[] = {
        {280, 60, 79, 0xFF0000, "at rest: row 59 red"},
        {280, 60, 80, 0x0000FF, "row 60 blue"},
        {280, 60, 99, 0x0000FF, "the object's last row shows row 79"},
        // The picture's 160 rows beyond the object scroll 3.2 a line.
        {580, 60, 76, 0xFF0000, "a line on: row 59 three rows up"},
        {580, 60, 78, 0x0000FF, "row 60 above where it was"},
        {980, 60, 20, 0x0000FF, "at the end: the first row shows row 160"},
        {980, 60, 99, 0x0000FF, "and the last row the picture's last"},
        {980, 60, 101, 0xFFFFFF, "the page below the object"},
    };
    ExpectPoints(run, points);
}
