// A publication laid out in two panes, run headless: each pane shows its
// chapter's page, the splitter between them is drawn raised, and dragging
// it moves both panes.
#include <gtest/gtest.h>

#include <string>

#include "testsupport/RKTestPlayerRun.h"

namespace {

// Left pane 200 pixels, a movable splitter, the right pane takes the rest
// of the 406-pixel window. The main chapter's page is red, the pane
// chapter's green, both as large as the window.
const char* kTwoPanes = R"(container plain version 0x05000110
publication
  properties
    title "Panes"
    size 406 240
    window 0x4E
    behaviour 0x10
    colour 0x00FF0000
    layout flags 0x1 grid 1 2
      node flags 0x30D2 size 200 1 view 0
      node flags 0x20F2 size 1 1 view 1
  chapter 0/2/1
    properties
      mode 0
      window 406 240
      pagesize 406 240
      minimum 100 100
      title "Left"
    page 0/4/1 name "Red" content 10
      properties rect 0 0 406 240 name "Red" colour 0x000000FF
  chapter 0/2/2
    properties
      mode 1
      pane 0
      window 406 240
      pagesize 406 240
      minimum 100 100
      title "Right"
    page 0/4/2 name "Green" content 11
      properties rect 0 0 406 240 name "Green" colour 0x0000FF00
)";

const RKTestPlayerFrame* PaneFrameAt(const RKTestPlayerResult& run, uint64_t timeMs)
{
    const RKTestPlayerFrame* shown = nullptr;
    for (const RKTestPlayerFrame& f : run.frames)
        if (f.timeMs <= timeMs)
            shown = &f;
    return shown;
}

// A row of the frame as letters: R red, M green inverted, G green, the splitter's edge
// colours L light, H highlight, F face, S shadow, D dark; '?' anything else.
std::string PaneRow(const std::string& file, int32_t y, int32_t from, int32_t to)
{
    std::string s;
    for (int32_t x = from; x < to; ++x) {
        uint32_t rgb = 0;
        if (!RKTestReadPngPixel(file, x, y, rgb))
            return "unreadable";
        s += rgb == 0xFF0000 ? 'R' : rgb == 0xFF00FF ? 'M' : rgb == 0x00FF00 ? 'G' : rgb == 0xE3E3E3 ? 'L' : rgb == 0xFFFFFF ? 'H'
           : rgb == 0xF0F0F0 ? 'F' : rgb == 0xA0A0A0 ? 'S' : rgb == 0x696969 ? 'D' : '?';
    }
    return s;
}

TEST(PlayerPanes, TwoPanesShowTheirChaptersAndTheSplitterDragMovesThem)
{
    RKTestPlayerOptions options;
    options.input = "1000 move 203 100\n"
                    "1100 down left 203 100\n"
                    "1200 move 230 100\n"
                    "1300 move 253 100\n"
                    "1400 up left 253 100\n"
                    "2000 key 27\n";
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(kTwoPanes, options);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 0) << run.err;
    const RKTestPlayerFrame* before = PaneFrameAt(run, 900);
    const RKTestPlayerFrame* after = PaneFrameAt(run, 1900);
    ASSERT_TRUE(before && after) << run.err;
    EXPECT_EQ(before->width, 406);
    EXPECT_EQ(before->height, 240);
    EXPECT_EQ(before->title, "Panes");
    // While dragging, the drag line is a checkerboard inverted over the
    // right pane, 4 pixels wide at 27 - 2 pixels right of the splitter's left edge.
    const RKTestPlayerFrame* dragging = PaneFrameAt(run, 1250);
    ASSERT_TRUE(dragging);
    EXPECT_EQ(PaneRow(dragging->file, 100, 223, 231), "GGMGMGGG");
    EXPECT_EQ(PaneRow(dragging->file, 101, 223, 231), "GGGMGMGG");
    for (int32_t y : {0, 120, 239}) {
        // 200 | 6 | 200 before; 250 | 6 | 150 after a 50-pixel drag.
        EXPECT_EQ(PaneRow(before->file, y, 195, 212), "RRRRRLHFFSDGGGGGG") << y;
        EXPECT_EQ(PaneRow(before->file, y, 0, 1) + PaneRow(before->file, y, 405, 406), "RG") << y;
        EXPECT_EQ(PaneRow(after->file, y, 195, 212), "RRRRRRRRRRRRRRRRR") << y;
        EXPECT_EQ(PaneRow(after->file, y, 245, 262), "RRRRRLHFFSDGGGGGG") << y;
        EXPECT_EQ(PaneRow(after->file, y, 405, 406), "G") << y;
    }
}

// Five panes side by side, 80 pixels each, one chapter per pane: more
// views than the four a fixed table of first pages would hold.
std::string FivePanes()
{
    const char* colours[] = {"0x000000FF", "0x0000FF00", "0x00FF0000", "0x0000FFFF", "0x00FF00FF"};
    std::string d = "container plain version 0x05000110\n"
                    "publication\n"
                    "  properties\n"
                    "    title \"Five\"\n"
                    "    size 400 100\n"
                    "    window 0x4E\n"
                    "    behaviour 0x10\n"
                    "    layout flags 0x1 grid 1 5\n";
    for (int v = 0; v < 5; ++v)
        d += std::string("      node flags ") + (v < 4 ? "0xD2 size 80 1" : "0xF2 size 1 1") + " view " +
             std::to_string(v) + "\n";
    for (int v = 0; v < 5; ++v) {
        const std::string n = std::to_string(v + 1);
        d += "  chapter 0/2/" + n + "\n    properties\n";
        d += v == 0 ? "      mode 0\n" : "      mode 1\n      pane " + std::to_string(v - 1) + "\n";
        d += "      window 80 100\n      pagesize 80 100\n      title \"C" + n + "\"\n";
        d += "    page 0/4/" + n + " name \"P" + n + "\" content " + std::to_string(10 + v) + "\n";
        d += "      properties rect 0 0 80 100 name \"P" + n + "\" colour " + colours[v] + "\n";
    }
    return d;
}

TEST(PlayerPanes, FivePanesEachShowTheirChaptersPage)
{
    RKTestPlayerOptions options;
    options.input = "1000 key 27\n";
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(FivePanes(), options);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 0) << run.err;
    const RKTestPlayerFrame* shown = PaneFrameAt(run, 900);
    ASSERT_TRUE(shown) << run.err;
    EXPECT_EQ(shown->width, 400);
    const uint32_t expected[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF};
    for (int v = 0; v < 5; ++v) {
        uint32_t rgb = 0;
        ASSERT_TRUE(RKTestReadPngPixel(shown->file, 80 * v + 40, 50, rgb));
        EXPECT_EQ(rgb, expected[v]) << "pane " << v;
    }
}

} // namespace
