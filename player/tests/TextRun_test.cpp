// Text objects on a writer-made page, played headless: an RTF word drawn
// with the ink box FreeType (through Pillow) gives the same face and size,
// and a long text scrolled by the line-down action shows its lines moved up
// by whole line pitches.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport/RKTestPlayerRun.h"
#include "testsupport/RKTestTempDir.h"

namespace TextRunTest {

constexpr int32_t kWidth = 320, kHeight = 240;

// A page of one text object, with page events (placed under the page's properties).
std::string TextRunPublication(const std::string& text, const std::string& rect, const std::string& pageEvents = "",
                        const std::string& textFields = "")
{
    return std::string(RKTestOneChapterHead()) + R"(    page 0/4/1 name "First" content 10
      properties rect 0 0 320 240 name "First" colour 0x00FFFFFF
)" + pageEvents +
           R"(      textobject 1/4/5
        properties
          properties
            active
              hotspot
                graphical rect )" +
           rect + R"(
            text
              content ")" + RKTestDescriptionText(text) +
           "\"\n" + textFields;
}

struct InkBox {
    int32_t left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool Empty() const { return right < left; }
};

// Pixels darker than the threshold (mid-grey unless given) on a white page.
InkBox FindInk(const std::vector<uint32_t>& rgb, int32_t width, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
               int32_t threshold = 128)
{
    InkBox box;
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) {
            const uint32_t p = rgb[size_t(y) * width + x];
            const int32_t grey = int32_t((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) / 3;
            if (grey < threshold) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
        }
    return box;
}

// The description played headless with the scripted input.
RKTestPlayerResult Play(const std::string& description, const std::string& input)
{
    RKTestPlayerOptions options;
    options.input = input;
    return RKTestRunPlayerOnDescription(description, options);
}

std::vector<uint32_t> LastFrame(const RKTestPlayerResult& run, uint64_t beforeMs)
{
    std::vector<uint32_t> rgb;
    const RKTestPlayerFrame* found = nullptr;
    for (const RKTestPlayerFrame& f : run.frames)
        if (f.timeMs < beforeMs)
            found = &f;
    int32_t w = 0, h = 0;
    if (!found || !RKTestReadPng(found->file, w, h, rgb) || w != kWidth || h != kHeight)
        rgb.clear();
    return rgb;
}

TEST(TextRun, AnRtfWordHasTheInkBoxOfFreeTypesRenderingInItsFaceAndSize)
{
    // 18 points at 96 dots per inch are 24 pixels.
    const std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs36 Hello\\par}";
    RKTestPlayerResult run = Play(TextRunPublication(rtf, "20 20 300 200"), "300 quit\n");
    ASSERT_TRUE(RKTestRanCleanly(run));
    std::vector<uint32_t> frame = LastFrame(run, 1000000);
    ASSERT_FALSE(frame.empty());
    const InkBox box = FindInk(frame, kWidth, 0, 0, kWidth, kHeight);
    ASSERT_FALSE(box.Empty());
    // Inside the text area: the object's corner plus the four-pixel margins.
    EXPECT_GE(box.left, 24);
    EXPECT_LE(box.left, 28);
    EXPECT_GE(box.top, 24);
    std::string out;
    ASSERT_EQ(RKTestRunOracle(run,
                              "/usr/bin/python3 '" + RKTestSourceDir() +
                                  "/player/tests/text_oracle.py' 'Liberation Sans' 24 Hello",
                              out),
              0);
    int32_t w = 0, h = 0;
    ASSERT_EQ(std::sscanf(out.c_str(), "%d %d", &w, &h), 2) << out;
    EXPECT_NEAR(box.right - box.left, w, 1);
    EXPECT_NEAR(box.bottom - box.top, h, 1);
}

// The ink bands of a text area, top to bottom: the first row and the width of
// each line's ink.
struct InkLine {
    int32_t top, width;
};

std::vector<InkLine> InkLines(const std::vector<uint32_t>& rgb, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    std::vector<InkLine> lines;
    int32_t start = -1;
    for (int32_t y = y0; y <= y1; ++y) {
        const bool row = y < y1 && !FindInk(rgb, kWidth, x0, y, x1, y + 1).Empty();
        if (row && start < 0)
            start = y;
        if (!row && start >= 0) {
            const InkBox box = FindInk(rgb, kWidth, x0, start, x1, y);
            lines.push_back(InkLine{start, box.right - box.left});
            start = -1;
        }
    }
    return lines;
}

// Thirty lines; line i holds i letters after its capital, so each line has a width of its own.
std::string LongLines()
{
    std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs24 ";
    for (int i = 1; i <= 30; ++i)
        rtf += "L" + std::string(size_t(i % 12 + 1), 'm') + "\\par ";
    return rtf + "}";
}

// A click on the page beside the text asks it for three lines down (action 503, parameter 2).
const char* const kClickForLinesDown = R"(        events
          event 3/0/1 name "click"
            action 3/1/1 target 1/4/5 action 503 parameter 2
            trigger 3/14/1
              data u16 2
)";

// Line i + k of the lines before is line i of the lines after, moved up by shift.
void ExpectLinesMovedUp(const std::vector<InkLine>& before, const std::vector<InkLine>& after, size_t k,
                        int32_t shift)
{
    for (size_t i = 0; i + k < before.size() && i + 1 < after.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(after[i].width, before[i + k].width, 1);
        EXPECT_NEAR(after[i].top, before[i + k].top - shift, 1);
    }
}

TEST(TextRun, TheLineDownActionMovesTheLinesUpByWholeLinePitches)
{
    RKTestPlayerResult run =
        Play(TextRunPublication(LongLines(), "20 20 300 200", kClickForLinesDown),
             "1000 click left 310 230\n2000 quit\n");
    ASSERT_TRUE(RKTestRanCleanly(run));
    std::vector<uint32_t> before = LastFrame(run, 1000), after = LastFrame(run, 1000000);
    ASSERT_FALSE(before.empty());
    ASSERT_FALSE(after.empty());
    // Whole lines only: the area's last partly shown line is left out.
    const std::vector<InkLine> a = InkLines(before, 24, 24, 296, 190), b = InkLines(after, 24, 24, 296, 190);
    ASSERT_GE(a.size(), size_t(6));
    ASSERT_GE(b.size(), size_t(3));
    const int32_t shift = a[3].top - a[0].top;
    EXPECT_GT(shift, 30);
    ExpectLinesMovedUp(a, b, 3, shift);
}

// Pixels of exactly one colour (0x00RRGGBB) inside a box.
int32_t CountColour(const std::vector<uint32_t>& rgb, const InkBox& box, uint32_t colour)
{
    int32_t n = 0;
    for (int32_t y = box.top; y < box.bottom; ++y)
        for (int32_t x = box.left; x < box.right; ++x)
            n += rgb[size_t(y) * kWidth + x] == colour;
    return n;
}

// The word "Linked" carrying link 1, and the link's click event that
// traces "lclick".
const char* const kLinkedWord =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs36 {\\id1 Linked}\\par}";

std::string LinkClickEvent()
{
    return R"(              link 1
              linkevents
                event 3/0/1 name "lclick"
                  scriptaction 3/48/1 text ")" +
           RKTestDescriptionText("Debug.trace('lclick\\n');") + R"("
                  trigger 3/14/1
                    data u16 2
)";
}

TEST(TextRun, ALinkedWordTakesTheOverColourUnderTheMouseAndRunsItsClickEvent)
{
    const std::string rtf = kLinkedWord;
    const std::string link = LinkClickEvent();
    // Found from the first frame: the word's ink lies at about (24..90, 26..44).
    RKTestPlayerResult run =
        Play(TextRunPublication(rtf, "20 20 300 200", "", link), "500 move 50 36\n1000 click left 50 36\n1500 quit\n");
    ASSERT_TRUE(RKTestRanCleanly(run));
    std::vector<uint32_t> normal = LastFrame(run, 500), over = LastFrame(run, 1000);
    ASSERT_FALSE(normal.empty());
    ASSERT_FALSE(over.empty());
    const InkBox box = FindInk(normal, kWidth, 0, 0, kWidth, kHeight, 200);
    ASSERT_FALSE(box.Empty());
    ASSERT_LT(box.left, 50);
    ASSERT_GT(box.right, 50);
    ASSERT_LT(box.top, 36);
    ASSERT_GT(box.bottom, 36);
    // Stored 0x6464C8 and 0x64C864 (0x00BBGGRR): red 200 and green 200.
    constexpr uint32_t kNormal = 0xC86464, kOver = 0x64C864;
    EXPECT_GT(CountColour(normal, box, kNormal), 20);
    EXPECT_EQ(CountColour(normal, box, kOver), 0);
    EXPECT_GT(CountColour(over, box, kOver), 20);
    EXPECT_EQ(CountColour(over, box, kNormal), 0);
    EXPECT_EQ(run.trace, "lclick\n");
}

TEST(TextRun, AClickOnATurnedOrScaledLinkHitsTheWordWhereItIsDrawn)
{
    const std::string rtf = kLinkedWord;
    const std::string link = LinkClickEvent();
    // Untransformed the word's ink lies at about (24..90, 26..44); the
    // object's centre is (160, 110).
    struct Case {
        const char* name;
        const char* transform;
        int32_t x, y;      // where the word is drawn
        int32_t mx, my;    // where it is not
    };
    const Case cases[] = {
        {"as laid out", "", 50, 36, 160, 150},
        {"turned half round", "o.SetRotation(180);", 270, 184, 50, 36},
        {"scaled to half", "o.SetScale(0.5, 0.5);", 105, 73, 50, 36},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string script = "var o = FindChild('T'); " + std::string(c.transform);
        const std::string d = TextRunPublication(rtf, "20 20 300 200", "", link) + "        name \"T\"\n" +
                              "      definition 0/13/20\n        properties\n          text \"" +
                              RKTestDescriptionText(script) + "\"\n        name \"Logic\"\n";
        RKTestPlayerOptions options;
        const std::string at = std::to_string(c.x) + " " + std::to_string(c.y);
        const std::string off = std::to_string(c.mx) + " " + std::to_string(c.my);
        options.input = "500 click left " + off + "\n800 click left " + at + "\n1500 quit\n";
        RKTestPlayerResult run = RKTestRunPlayerOnDescription(d, options);
        ASSERT_TRUE(RKTestRanCleanly(run));
        // The word is drawn where the click lands.
        const std::vector<uint32_t> frame = LastFrame(run, 500);
        ASSERT_FALSE(frame.empty());
        const InkBox box = FindInk(frame, kWidth, 0, 0, kWidth, kHeight, 200);
        ASSERT_FALSE(box.Empty());
        EXPECT_TRUE(box.left < c.x && c.x < box.right && box.top < c.y && c.y < box.bottom)
            << box.left << "," << box.top << " " << box.right << "," << box.bottom;
        // One click event, from the click on the word alone.
        EXPECT_EQ(run.trace, "lclick\n");
    }
}

// A page whose click beside the text runs the events, the publication
// holding one variable (a "var" line's name and value), played to the click
// at 500 ms and on to 1500 ms.
RKTestPlayerResult RunClickedTextPage(const std::string& rtf, const std::string& events, const std::string& variable)
{
    std::string d = TextRunPublication(rtf, "20 20 300 200", events);
    d.replace(d.find("    window 0x4E\n"), 16, "    window 0x4E\n    variables\n      var " + variable + "\n");
    return Play(d, "500 click left 310 230\n1500 quit\n");
}

TEST(TextRun, TheTextColourActionTakesItsColourFromTheNamedVariable)
{
    const std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs36 Hello\\par}";
    // 255 is red in the stored colour order (0x00BBGGRR).
    const std::string events = R"(        events
          event 3/0/1 name "click"
            multivariable 3/118/1 target 1/4/5 action 2502 parameter -1 variable "Colour"
              each 1/4/5
            trigger 3/14/1
              data u16 2
)";
    RKTestPlayerResult run = RunClickedTextPage(rtf, events, "\"Colour\" 255");
    ASSERT_TRUE(RKTestRanCleanly(run));
    std::vector<uint32_t> before = LastFrame(run, 500), after = LastFrame(run, 1000000);
    ASSERT_FALSE(before.empty());
    ASSERT_FALSE(after.empty());
    const InkBox box = FindInk(before, kWidth, 0, 0, kWidth, kHeight);
    ASSERT_FALSE(box.Empty());
    EXPECT_GT(CountColour(before, box, 0x000000), 20);
    EXPECT_EQ(CountColour(before, box, 0xFF0000), 0);
    EXPECT_GT(CountColour(after, box, 0xFF0000), 20);
    EXPECT_EQ(CountColour(after, box, 0x000000), 0);
}

// The ink box of a text as the oracle renders it in the test's face (24 pixels unless given).
void OracleBox(const RKTestPlayerResult& run, const std::string& text, int32_t& w, int32_t& h, int32_t pixels = 24)
{
    std::string out;
    ASSERT_EQ(RKTestRunOracle(run,
                              "/usr/bin/python3 '" + RKTestSourceDir() +
                                  "/player/tests/text_oracle.py' 'Liberation Sans' " + std::to_string(pixels) +
                                  " '" + text + "'",
                              out),
              0);
    ASSERT_EQ(std::sscanf(out.c_str(), "%d %d", &w, &h), 2) << out;
}

TEST(TextRun, AnExpressionRunShowsItsValueAndFollowsItsVariables)
{
    // The run's own text is the expression; its marker -1 makes it expression 1.
    const std::string rtf =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs36 {\\id-1 <Score * 2>}\\par}";
    const std::string events = R"(        events
          event 3/0/1 name "click"
            scriptaction 3/48/1 text "Score = 500;"
            trigger 3/14/1
              data u16 2
)";
    RKTestPlayerResult run = RunClickedTextPage(rtf, events, "\"Score\" 21");
    ASSERT_TRUE(RKTestRanCleanly(run));
    const std::vector<uint32_t> before = LastFrame(run, 500), after = LastFrame(run, 1000000);
    ASSERT_FALSE(before.empty());
    ASSERT_FALSE(after.empty());
    const struct {
        const std::vector<uint32_t>& frame;
        const char* shown;
    } cases[] = {{before, "42"}, {after, "1000"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        const InkBox box = FindInk(c.frame, kWidth, 0, 0, kWidth, kHeight);
        ASSERT_FALSE(box.Empty());
        EXPECT_GE(box.left, 24);
        EXPECT_LE(box.left, 28);
        int32_t w = 0, h = 0;
        OracleBox(run, c.shown, w, h);
        EXPECT_NEAR(box.right - box.left, w, 1);
        EXPECT_NEAR(box.bottom - box.top, h, 1);
    }
}

TEST(TextRun, ExpressionMarkersAtTheEndsOfTheirRangeAreShownOrLeftAsTheyStand)
{
    // A marker far down the range names a far expression (nothing is kept
    // for the numbers below it); the lowest marker names none, and its run
    // shows its own text.
    const std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs36 "
                            "{\\id-2000000000 <Score * 2>}\\par {\\id-2147483648 <Score>}\\par}";
    RKTestPlayerResult run = RunClickedTextPage(rtf, "", "\"Score\" 21");
    ASSERT_TRUE(RKTestRanCleanly(run));
    const std::vector<uint32_t> frame = LastFrame(run, 500);
    ASSERT_FALSE(frame.empty());
    const std::vector<InkLine> lines = InkLines(frame, 20, 20, 300, 200);
    ASSERT_EQ(lines.size(), 2u);
    const char* shown[] = {"42", "<Score>"};
    for (size_t n = 0; n < 2; ++n) {
        SCOPED_TRACE(shown[n]);
        int32_t w = 0, h = 0;
        OracleBox(run, shown[n], w, h);
        EXPECT_NEAR(lines[n].width, w, 1);
    }
}

std::string FieldPublication()
{
    const std::string script = "function t() { wait(1.5); Debug.trace(a + '|' + b + '\\n'); } fork(t);";
    std::string d = R"(container plain version 0x05000110
translations
  text 161 "T"
publication
  properties
    title "T"
    size 320 240
    window 0x4E
    variables
      var "a" ""
      var "b" ""
  chapter 0/2/1
    properties
      window 320 240
      pagesize 320 240
      minimum 320 240
      title "T"
    page 0/4/1 name "First" content 10
      properties rect 0 0 320 240 name "First" colour 0x00FFFFFF
)";
    const std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs24 \\par}";
    for (int i = 0; i < 2; ++i) {
        const std::string top = std::to_string(20 + 60 * i), bottom = std::to_string(50 + 60 * i);
        d += "      textobject 1/4/" + std::to_string(5 + i) + R"(
        properties
          properties
            active
              hotspot
                graphical rect 20 )" + top + " 300 " + bottom + R"(
            text
              content ")" + RKTestDescriptionText(rtf) + R"("
              inputflags 0x95
              variable ")" + (i == 0 ? "a" : "b") + R"("
              maxlength 0
)";
    }
    d += "      definition 0/13/20\n        properties\n          text \"" + RKTestDescriptionText(script) +
         "\"\n        name \"Logic\"\n";
    return d;
}

TEST(TextRun, ANumericFieldTakesDigitsAndOnePointAndTabMovesToTheNextField)
{
    // Flags 0x1 | 0x4 | 0x10 | 0x80: digits, Tab to the next field, stored on every change.
    RKTestPlayerResult run =
        Play(FieldPublication(), "400 click left 100 35\n600 char 12.5.x\n800 key 9\n900 char 7\n3000 quit\n");
    ASSERT_TRUE(RKTestRanCleanly(run));
    EXPECT_EQ(run.trace, "12.5|7\n");
}

TEST(TextRun, AListInKeyboardLineModeSelectsTheKeyboardLineOnReturn)
{
    const std::string script = "function t() { wait(1.5); Debug.trace(idx + '|' + txt + '\\n'); } fork(t);";
    const std::string rtf =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs24 one\\par two\\par three\\par}";
    std::string d = TextRunPublication(rtf, "20 20 300 200", "",
                                "              storeindex 1\n              indexvariable \"idx\"\n"
                                "              storetext 1\n              textvariable \"txt\"\n"
                                "              keyboardline 1\n");
    d.replace(d.find("textobject 1/4/5"), 16, "textobject 1/32/5");
    d.replace(d.find("    window 0x4E\n"), 16, "    window 0x4E\n    variables\n      var \"idx\" -1\n      var \"txt\" \"\"\n");
    d += "      definition 0/13/20\n        properties\n          text \"" + RKTestDescriptionText(script) +
         "\"\n        name \"Logic\"\n";
    // The list takes the focus when shown; Down twice moves the keyboard line to "two".
    RKTestPlayerResult run = Play(d, "500 key 40\n600 key 40\n700 key 13\n3000 quit\n");
    ASSERT_TRUE(RKTestRanCleanly(run));
    EXPECT_EQ(run.trace, "1|two\n");
}

TEST(TextRun, AnExpressionValueWithALineFeedIsOneLineInAListAndItsSelectedText)
{
    // The expression's value is "ab", a line feed, "cd" (the script's "\n"
    // written in RTF as "\\n"); the list shows it as one line, and the line's
    // text variable gets the value as shown, not the expression.
    const std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs24 "
                            "{\\id-1 <'ab\\\\ncd'>}\\par last\\par}";
    const std::string script = "function t() { wait(1.5); Debug.trace(idx + '|' + txt + '\\n'); } fork(t);";
    std::string d = TextRunPublication(rtf, "20 20 300 200", "",
                                       "              storeindex 1\n              indexvariable \"idx\"\n"
                                       "              storetext 1\n              textvariable \"txt\"\n");
    d.replace(d.find("textobject 1/4/5"), 16, "textobject 1/32/5");
    d.replace(d.find("    window 0x4E\n"), 16,
              "    window 0x4E\n    variables\n      var \"idx\" -1\n      var \"txt\" \"\"\n");
    d += "      definition 0/13/20\n        properties\n          text \"" + RKTestDescriptionText(script) +
         "\"\n        name \"Logic\"\n";
    RKTestPlayerResult run = Play(d, "500 click left 40 30\n3000 quit\n");
    ASSERT_TRUE(RKTestRanCleanly(run));
    EXPECT_EQ(run.trace, "0|abcd\n");
    const std::vector<uint32_t> frame = LastFrame(run, 500);
    ASSERT_FALSE(frame.empty());
    const std::vector<InkLine> lines = InkLines(frame, 20, 20, 300, 200);
    ASSERT_EQ(lines.size(), 2u);
    // 12 points at 96 dots per inch are 16 pixels.
    int32_t w = 0, h = 0;
    OracleBox(run, "abcd", w, h, 16);
    EXPECT_NEAR(lines[0].width, w, 1);
}

TEST(TextRun, AnExpressionValuesLineFeedBreaksTheLineOfAPlainTextWithoutParagraphSpacing)
{
    // The value is "ab", a line feed, "cd": the line breaks there, and the
    // two lines stand one line pitch apart (that of the wrapped paragraph
    // below), while the paragraphs' 12-point spacing comes only between
    // paragraphs.
    const std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs24\\sb240\\sa240 "
                            "x {\\id-1 <'ab\\\\ncd'>} y\\par "
                            "hold tall bold hold tall bold hold tall bold hold tall bold hold tall bold\\par}";
    RKTestPlayerResult run = Play(TextRunPublication(rtf, "20 20 300 200"), "600 quit\n");
    ASSERT_TRUE(RKTestRanCleanly(run));
    const std::vector<uint32_t> frame = LastFrame(run, 1000000);
    ASSERT_FALSE(frame.empty());
    const std::vector<InkLine> lines = InkLines(frame, 20, 20, 300, 200);
    ASSERT_EQ(lines.size(), 4u);
    // 12 points at 96 dots per inch are 16 pixels.
    const char* const shown[] = {"x ab", "cd y"};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(shown[i]);
        int32_t w = 0, h = 0;
        OracleBox(run, shown[i], w, h, 16);
        EXPECT_NEAR(lines[i].width, w, 1);
    }
    const int32_t pitch = lines[3].top - lines[2].top;
    EXPECT_NEAR(lines[1].top - lines[0].top, pitch, 1);
    EXPECT_GE(lines[2].top - lines[1].top, pitch + 15);
}

TEST(TextRun, TheOverLooksModifyTextElementRestylesAndReplacesTheText)
{
    // Look 1 turns into look 2 while the mouse is over the text; look 2
    // colours the whole text red (stored 0x0000FF, 0x00BBGGRR) and replaces it.
    const std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs36 Plain\\par}";
    std::string d = TextRunPublication(rtf, "20 20 300 200");
    const std::string looks = "              appearance id 1 parent 0\n                modifier\n                  pair 1 2\n"
                              "              appearance id 2 parent 1\n"
                              "                modifytext mask 0x80 colour 0x0000FF text \"Over\"\n";
    d.insert(d.find("            text\n"), looks);
    RKTestPlayerResult run = Play(d, "500 move 100 100\n1000 move 310 230\n1500 quit\n");
    ASSERT_TRUE(RKTestRanCleanly(run));
    const struct {
        uint64_t beforeMs;
        const char* shown;
        uint32_t colour;
    } cases[] = {{500, "Plain", 0x000000}, {1000, "Over", 0xFF0000}, {1000000, "Plain", 0x000000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        const std::vector<uint32_t> frame = LastFrame(run, c.beforeMs);
        ASSERT_FALSE(frame.empty());
        const InkBox box = FindInk(frame, kWidth, 0, 0, kWidth, kHeight, 200);
        ASSERT_FALSE(box.Empty());
        EXPECT_GT(CountColour(frame, box, c.colour), 20);
        int32_t w = 0, h = 0;
        OracleBox(run, c.shown, w, h);
        EXPECT_NEAR(box.right - box.left, w, 1);
    }
}

TEST(TextRun, ALinkUnderTheMouseKeepsTheTextsOwnOverLookAndClickTrigger)
{
    // The link handles the mouse first; the text's own states and triggers
    // follow as for any object: look 2 (a yellow background, stored
    // 0x0000FFFF) while the mouse is over it, and its own click event.
    const std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs36 {\\id1 Linked}\\par}";
    const auto trace = [](const char* text) {
        return "scriptaction 3/48/1 text \"" + RKTestDescriptionText(std::string("Debug.trace('") + text + "\\n');") +
               "\"\n";
    };
    const std::string link = "              link 1\n              linkevents\n                event 3/0/1 name \"lclick\"\n"
                             "                  " + trace("link click") +
                             "                  trigger 3/14/1\n                    data u16 2\n";
    std::string d = TextRunPublication(rtf, "20 20 300 200", "", link);
    const std::string own = "graphical\n                  object\n                    events\n"
                            "                      event 3/0/1 name \"tclick\"\n                        " +
                            trace("text click") +
                            "                        trigger 3/14/1\n                          data u16 2\n"
                            "                  rect 20 20 300 200\n"
                            "              appearance id 1 parent 0\n                modifier\n                  pair 1 2\n"
                            "              appearance id 2 parent 1\n"
                            "                background type 1 colours 0x0000FFFF 0\n";
    d.replace(d.find("graphical rect 20 20 300 200\n"), 29, own);
    RKTestPlayerResult run = Play(d, "500 move 50 36\n1000 click left 50 36\n1500 quit\n");
    ASSERT_TRUE(RKTestRanCleanly(run));
    const std::vector<uint32_t> away = LastFrame(run, 500), over = LastFrame(run, 1000);
    ASSERT_FALSE(away.empty());
    ASSERT_FALSE(over.empty());
    const InkBox word = FindInk(away, kWidth, 0, 0, kWidth, kHeight, 200);
    ASSERT_FALSE(word.Empty());
    // A corner of the text away from the word: the look's background.
    const InkBox corner{250, 150, 290, 190};
    EXPECT_EQ(CountColour(away, corner, 0xFFFF00), 0);
    EXPECT_EQ(CountColour(over, corner, 0xFFFF00), 40 * 40);
    // The link's over colour (stored 0x64C864) on the word as well.
    EXPECT_GT(CountColour(over, word, 0x64C864), 20);
    EXPECT_EQ(run.trace, "link click\ntext click\n");
}

TEST(TextRun, TheVariableChangedActionReloadsTheFieldBoundToItsVariable)
{
    // Without flag 0x80 typing is not stored, so only the action brings the
    // variable's text back into the field.
    const std::string script = "function t() { var o = FindChild('Field'); wait(0.9); var typed = o.GetTextBlock(0).text;"
                               " wait(0.8); Debug.trace(typed + '|' + o.GetTextBlock(0).text + '|' + a); } fork(t);";
    const std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs24 \\par}";
    const std::string events = R"(        events
          event 3/0/1 name "reload"
            multivariable 3/118/1 target 1/4/5 action 803 parameter 0 variable "a"
              each 1/4/5
            trigger 3/14/1
              data u16 2
)";
    std::string d = TextRunPublication(rtf, "20 20 300 50", events,
                                       "              inputflags 0x0F\n              variable \"a\"\n");
    d.replace(d.find("    window 0x4E\n"), 16, "    window 0x4E\n    variables\n      var \"a\" \"Ann\"\n");
    d += "        name \"Field\"\n      definition 0/13/20\n        properties\n          text \"" +
         RKTestDescriptionText(script) + "\"\n        name \"Logic\"\n";
    RKTestPlayerResult run = Play(d, "400 click left 200 35\n600 char xyz\n1200 click left 310 230\n2500 quit\n");
    ASSERT_TRUE(RKTestRanCleanly(run));
    EXPECT_EQ(run.trace, "Annxyz|Ann|Ann");
}

} // namespace TextRunTest

TEST(TextRun, TheCountingFunctionsCountATextObjectsLaidOutLinesAndWords)
{
    // Two paragraphs. At 18 points a word of seven w's is about 120 px
    // wide: one fits a line of the 200 px box, two do not, so there the
    // first paragraph takes two lines.
    const std::string rtf =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs36 wwwwwww wwwwwww\\par three}";
    const std::string script =
        "function t() { wait(0.5); var o = FindChild('Wide'), n = FindChild('Narrow');"
        " Debug.trace(CountLines(o) + ' ' + CountWords(o) + ' ' + CountLines(n) + ' ' + CountWords(n) + ' ' +"
        " CountLines('a\\nb') + ' ' + CountWords(' a  b ') + '\\n'); } fork(t);";
    std::string d = TextRunTest::TextRunPublication(rtf, "20 20 319 100") + "        name \"Wide\"\n";
    d += "      textobject 1/4/6\n        properties\n          properties\n            active\n              hotspot\n"
         "                graphical rect 20 120 220 230\n            text\n              content \"" +
         RKTestDescriptionText(rtf) + "\"\n        name \"Narrow\"\n";
    d += "      definition 0/13/20\n        properties\n          text \"" + RKTestDescriptionText(script) +
         "\"\n        name \"Logic\"\n";
    RKTestPlayerResult run = TextRunTest::Play(d, "1500 quit\n");
    ASSERT_TRUE(RKTestRanCleanly(run));
    EXPECT_EQ(run.trace, "2 3 3 3 2 2\n");
}


namespace TextRunScriptTest {

// A page with the text under the name "T" and a definition running the script.
std::string ScriptedTextPublication(const std::string& rtf, std::string script)
{
    // The description holds one line per string.
    std::replace(script.begin(), script.end(), '\n', ' ');
    return TextRunTest::TextRunPublication(rtf, "20 20 300 200") + "        name \"T\"\n" +
           "      definition 0/13/20\n        properties\n          text \"" + RKTestDescriptionText(script) +
           "\"\n        name \"Logic\"\n";
}

const char* const kTwoParagraphs =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs24 Hello World\\par Second ABC line\\par}";

} // namespace TextRunScriptTest

TEST(TextRun, AnExpressionRunThatEndsTheTextShowsItsValueAndCountsInItsLength)
{
    // The text's final paragraph mark takes the last run's style, marker
    // -1 included; it must not stand for a second, empty expression 1.
    // "Score: " (7) and the value "21" (2): 9 characters as shown.
    const char* const endings[] = {"Score: {\\id-1 <Score>}}", "Score: \\id-1 <Score>\\par}"};
    const std::string script = "function t() { wait(0.5); Debug.trace(FindChild('T').GetTextLength() + '\\n'); } fork(t);";
    for (const char* ending : endings) {
        SCOPED_TRACE(ending);
        std::string d = TextRunScriptTest::ScriptedTextPublication(
            std::string("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs36 ") + ending, script);
        d.replace(d.find("    window 0x4E\n"), 16, "    window 0x4E\n    variables\n      var \"Score\" 21\n");
        RKTestPlayerResult run = TextRunTest::Play(d, "1500 quit\n");
        ASSERT_TRUE(RKTestRanCleanly(run));
        EXPECT_EQ(run.trace, "9\n");
        const std::vector<uint32_t> frame = TextRunTest::LastFrame(run, 1000000);
        ASSERT_FALSE(frame.empty());
        const TextRunTest::InkBox box = TextRunTest::FindInk(frame, TextRunTest::kWidth, 0, 0, TextRunTest::kWidth,
                                                             TextRunTest::kHeight);
        ASSERT_FALSE(box.Empty());
        int32_t w = 0, h = 0;
        TextRunTest::OracleBox(run, "Score: 21", w, h);
        EXPECT_NEAR(box.right - box.left, w, 1);
        EXPECT_NEAR(box.bottom - box.top, h, 1);
    }
}

TEST(TextRun, TheTextScriptMethodsSelectSearchMeasureAndStyle)
{
    // "Hello World\nSecond ABC line\n": 28 characters, "Second" from 12,
    // "ABC" at 19; the answers below follow from those indexes alone.
    const std::string script = R"(
function j(x) { var s = ''; for (var k in x) s += k + '=' + x[k] + ';'; return s; }
function t() {
  wait(0.5);
  var o = FindChild('T');
  var out = '';
  out += o.GetTextLength() + ' ' + o.GetParagraphCount() + ' ' + o.GetLineCount() + ' ' + o.GetWordCount() + '\n';
  o.SetSelection(2, 5); var s = o.GetSelection(); out += s.start + ',' + s.end + ' ' + o.GetSelectionText() + '\n';
  o.SetSelection(-1); s = o.GetSelection(); out += s.start + ',' + s.end + ' [' + o.GetSelectionText() + ']' + '\n';
  o.SetSelection(-5, 3); s = o.GetSelection(); out += s.start + ',' + s.end + '\n';
  o.SetSelection(1073741824, 2); s = o.GetSelection(); out += s.start + ',' + s.end + '\n';
  out += o.FindText('abc', 0, false) + ' ' + o.FindText('abc') + ' ' + o.FindText('o', 5) + ' ' + o.FindText('H', -5) +
    ' ' + o.FindText('e', 28) + '\n';
  o.SetSelection(12, 27); out += o.FindTextInSelection('n') + ' ' + o.FindTextInSelection('n', 5) + ' ' +
    o.FindTextInSelection('Hello') + '\n';
  out += o.ParagraphIndex(1) + ' ' + o.ParagraphLength(1) + ' ' + o.ParagraphIndex(5) + ' ' + o.ParagraphIndex() + ' ' +
    o.LineIndex(1) + ' ' + o.LineLength(0) + ' ' + o.LineLength(1) + ' ' + o.LineLength(7) + ' ' +
    o.LineFromChar(13) + ' ' + o.LineFromChar(3) + ' ' + o.LineFromChar(99) + '\n';
  var r = o.PointFromChar(7); out += o.CharFromPoint(r.x + 1, r.y + r.height / 2) + ' ' + (r.width > 0) + ' ' + (r.height > 0) + '\n';
  out += j(o.GetParagraphPosition(9)) + '\n';
  var q = o.GetParagraphPosition(1);
  var q0 = o.GetParagraphPosition(0);
  out += (q.top >= q0.bottom - 1) + ' ' + (q0.left >= 20) + ' ' + (q0.top >= 20) + '\n';
  o.SetSelection(0, 5);
  var c = new Object(); c.bold = 1; c.fontaspect = 150; c.colour = 'FF8000'; c.fontsize = 20;
  c.backgroundcolour = 'transparent'; c.shadowcolour = '102030'; o.SetSelectionStyle(c);
  var st = o.GetSelectionStyle();
  out += st.bold + ' ' + st.fontaspect + ' ' + st.colour + ' ' + st.fontsize + ' ' + st.fontname + ' ' +
    st.backgroundcolour + ' ' + st.shadowcolour + ' ' + st.italic + '\n';
  c = new Object(); c.colour = '12'; o.SetSelectionStyle(c); out += o.GetSelectionStyle().colour + '\n';
  o.SetSelection(0, 12); out += o.GetSelectionStyle().bold + '\n';
  o.SetSelection(0, 5);
  var g = new Object(); g.type = 'Character'; g.character = 0xB7; g.colour = '0000FF';
  var a = new Object(); a.linespacing = '=12pt'; a.hangingindent = 20; a.justification = 'CENTRE'; a.bullet = g;
  o.SetSelectionParagraphStyle(a);
  var ps = o.GetSelectionParagraphStyle();
  out += ps.linespacing + ' ' + ps.hangingindent + ' ' + ps.firstlineindent + ' ' + ps.justification + ' ' +
    ps.bullet.type + ' ' + ps.bullet.character + ' ' + ps.bullet.colour + '\n';
  a = new Object(); a.linespacing = 'x1.5'; a.firstlineindent = 7; a.hangingindent = 30; o.SetSelectionParagraphStyle(a); ps = o.GetSelectionParagraphStyle();
  out += ps.linespacing + ' ' + ps.firstlineindent + ' ' + ps.hangingindent + '\n';
  g = new Object(); g.type = 'NoBullet';
  a = new Object(); a.linespacing = 'x2'; a.spacingbefore = 6.9; a.spacingafter = -3; a.bullet = g;
  o.SetSelectionParagraphStyle(a);
  ps = o.GetSelectionParagraphStyle(); out += ps.linespacing + ' ' + ps.spacingbefore + ' ' + ps.spacingafter + ' ' + ps.bullet.type + '\n';
  a = new Object(); a.linespacing = '13pt'; o.SetSelectionParagraphStyle(a); out += o.GetSelectionParagraphStyle().linespacing + '\n';
  a = new Object(); a.linespacing = '=12.5pt'; o.SetSelectionParagraphStyle(a); out += o.GetSelectionParagraphStyle().linespacing + '\n';
  a = new Object(); a.linespacing = 'x1.25'; o.SetSelectionParagraphStyle(a); out += o.GetSelectionParagraphStyle().linespacing + '\n';
  a = new Object(); a.linespacing = 'wide'; o.SetSelectionParagraphStyle(a); out += o.GetSelectionParagraphStyle().linespacing + '\n';
  var b = o.GetTextBlock(0); out += b.text + '|' + b.style.bold + '|' + b.style.colour + '|' + b.paragraphstyle.justification + '\n';
  b = o.GetTextBlock(-4); out += b.text + '\n';
  b = o.GetTextBlock(6); out += b.text.length + '|' + b.style.bold + '\n';
  out += o.GetTextBlock(500) + '\n';
  o.SetSelection(0, 5); o.ReplaceSelection('Howdy'); out += o.FindText('Howdy') + ' ' + o.GetTextLength() + '\n';
  o.RestoreOriginalText(); out += o.FindText('Howdy') + ' ' + o.FindText('Hello') + '\n';
  o.SetColour(255, 0, 300); s = o.GetSelection(); out += o.GetSelectionStyle().colour + ' ' + s.start + ',' + s.end + '\n';
  o.SetColour('#00ff00'); out += o.GetSelectionStyle().colour + '\n';
  o.SetColour('nonsense'); out += o.GetSelectionStyle().colour + '\n';
  o.SetColour(0x0000FF); out += o.GetSelectionStyle().colour + '\n';
  o.SetListBoxSelection(1); o.ClearInputFocus(true);
  out += o.IsAutonarratePlaying() + ' ' + o.GetNumberHypertext() + ' ' + o.GetFirstHypertext() + '\n';
  Debug.trace(out);
}
fork(t);
)";
    RKTestPlayerResult run =
        TextRunTest::Play(TextRunScriptTest::ScriptedTextPublication(TextRunScriptTest::kTwoParagraphs, script),
                          "1500 quit\n");
    ASSERT_TRUE(RKTestRanCleanly(run));
    EXPECT_EQ(run.trace, "27 2 2 5\n"
                         "2,5 llo\n"
                         "27,27 []\n"
                         "0,3\n"
                         "0,2\n"
                         "19 -1 7 0 -1\n"
                         "16 25 -1\n"
                         "12 16 -1 0 12 12 16 -1 1 0 -1\n"
                         "7 true true\n"
                         "top=20;left=20;bottom=20;right=20;\n"
                         "true true true\n"
                         "1 150 FF8000 20 Liberation Sans transparent 102030 0\n"
                         "120000\n"
                         "undefined\n"
                         "=12pt 20 undefined Centre Character -73 0000FF\n"
                         "x1.500000 7 undefined\n"
                         "x2 6 -3 NoBullet\n"
                         "13pt\n"
                         "=12.500000pt\n"
                         "x1.25\n"
                         "x1.25\n"
                         "Hello|1|120000|Centre\n"
                         "Hello\n"
                         "7|0\n"
                         "null\n"
                         "0 27\n"
                         "-1 0\n"
                         "FF002C 0,27\n"
                         "00FF00\n"
                         "00FF00\n"
                         "FF0000\n"
                         "false 0 null\n");
}

TEST(TextRun, ScriptMadeLinksRunTheirHandlersAndTheScrollMethodMovesTheText)
{
    // "World" (characters 6 to 10) gets a script text, "Second" (12 to 17)
    // a function; the clicks land on them (16 px Liberation Sans from x 24).
    std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs24 Hello World\\par Second ABC line\\par ";
    for (int i = 0; i < 20; ++i)
        rtf += "Line " + std::to_string(i) + "\\par ";
    rtf += "}";
    const std::string script = R"(
function second() { Debug.trace('function handler\n'); }
function t() {
  wait(0.5);
  var o = FindChild('T');
  var out = '';
  o.SetSelection(6, 11);
  var h = o.CreateHypertext("Debug.trace('script text handler\\n');");
  o.SetSelection(12, 18);
  var f = o.CreateHypertext(second);
  o.SetSelection(0, 1);
  var n = o.CreateHypertext(7);
  out += o.GetNumberHypertext() + ' ' + h.GetText() + ' ' + h + ' ' + o.GetFirstHypertext().GetText() + ' ' +
    o.GetNextHypertext(o.GetFirstHypertext()).GetText() + ' ' + o.GetNextHypertext(h) + ' ' + o.GetNextHypertext(5) +
    ' ' + f.GetText() + '\n';
  Debug.trace(out);
  wait(1);
  o.RemoveAllHypertext();
  out = o.GetNumberHypertext() + ' ' + o.GetFirstHypertext() + '\n';
  var y0 = o.PointFromChar(0).y;
  var pitch = o.PointFromChar(o.LineIndex(3)).y - y0;
  o.Scroll('LineDown', 3);
  out += (o.PointFromChar(0).y - (y0 - pitch)) + ' ';
  o.Scroll('Start');
  out += (o.PointFromChar(0).y - y0) + ' ';
  o.Scroll('ToShowLine', 999);
  var last = o.PointFromChar(o.GetTextLength() - 1);
  out += (last.y + last.height <= 200) + ' ' + (o.PointFromChar(0).y < y0) + ' ' + (pitch > 10) + ' ';
  o.Scroll('Spin', 4);
  out += (o.PointFromChar(0).y < y0) + '\n';
  Debug.trace(out);
}
fork(t);
)";
    RKTestPlayerResult run =
        TextRunTest::Play(TextRunScriptTest::ScriptedTextPublication(rtf, script),
                          "1000 click left 86 32\n1200 click left 50 52\n1300 click left 150 52\n2500 quit\n");
    ASSERT_TRUE(RKTestRanCleanly(run));
    EXPECT_EQ(run.trace, "3 World [Object Hypertext] H Second null null Second\n"
                         "script text handler\n"
                         "function handler\n"
                         "0 null\n"
                         "0 0 true true true true\n");
}

TEST(TextRun, ANarratedTextHighlightsEachCueUntilItsTimeWhileItsWavePlays)
{
    // Cues 1, 2 and 3 mark the three words; each keeps the narration colour
    // (stored 0x6464FF, 0x00BBGGRR) from the step before it until its own
    // time after the wave's start: 500, 1000 and 1500 ms.
    const std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs36 "
                            "{\\id1 One} {\\id2 Two} {\\id3 Three}\\par}";
    const char* folder = std::getenv("RK_SOUND_FIXTURES");
    const std::string wave = std::string(folder ? folder : ".") + "/pcm16s44.wav";
    const std::string script =
        "function t() { var o = FindChild('T'); var out = ''; wait(0.3); out += o.IsAutonarratePlaying() + ' ';"
        " wait(1.5); out += o.IsAutonarratePlaying() + ' '; wait(0.7); o.PlayAutonarrate();"
        " out += o.IsAutonarratePlaying() + ' '; o.StopAutonarrate(); out += o.IsAutonarratePlaying() + '\\n';"
        " Debug.trace(out); } fork(t);";
    std::string d = TextRunScriptTest::ScriptedTextPublication(rtf, script);
    d.replace(d.find("              content "), 0,
              "              richflags 5\n              narrationsound 2/0/5\n              cue 1 500\n"
              "              cue 2 1000\n              cue 3 1500\n");
    d += "      wave 2/0/5\n        properties\n          wave name \"" + RKTestDescriptionText(wave) +
         "\" type 5\n        name \"Narration\"\n";
    RKTestPlayerOptions options;
    options.input = "3000 quit\n";
    options.captureAudio = true;
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(d, options);
    ASSERT_TRUE(RKTestRanCleanly(run));
    EXPECT_EQ(run.trace, "true false true false\n") << run.err;
    // The words' boxes from the ink of a frame without a highlight.
    std::vector<uint32_t> plain = TextRunTest::LastFrame(run, 2400);
    ASSERT_FALSE(plain.empty());
    std::vector<TextRunTest::InkBox> words;
    int32_t gap = 0;
    for (int32_t x = 0; x < TextRunTest::kWidth; ++x) {
        const TextRunTest::InkBox column =
            TextRunTest::FindInk(plain, TextRunTest::kWidth, x, 0, x + 1, TextRunTest::kHeight);
        if (column.Empty()) {
            ++gap;
            continue;
        }
        if (words.empty() || gap > 4)
            words.push_back(column);
        TextRunTest::InkBox& w = words.back();
        w.left = std::min(w.left, column.left), w.right = std::max(w.right, column.right);
        w.top = std::min(w.top, column.top), w.bottom = std::max(w.bottom, column.bottom);
        gap = 0;
    }
    ASSERT_EQ(words.size(), size_t(3));
    constexpr uint32_t kNarration = 0xFF6464;
    const uint64_t samples[] = {400, 900, 1400, 1900};
    for (int32_t s = 0; s < 4; ++s) {
        SCOPED_TRACE(samples[s]);
        std::vector<uint32_t> frame = TextRunTest::LastFrame(run, samples[s]);
        ASSERT_FALSE(frame.empty());
        for (int32_t w = 0; w < 3; ++w)
            if (w == s)
                EXPECT_GT(TextRunTest::CountColour(frame, words[size_t(w)], kNarration), 20) << w;
            else
                EXPECT_EQ(TextRunTest::CountColour(frame, words[size_t(w)], kNarration), 0) << w;
    }
}

TEST(TextRun, TheWheelOverAFieldAndTheLineDownActionScrollByWholeLines)
{
    // A multi-line field: one notch of the wheel towards the reader is three lines down.
    std::string d = TextRunTest::TextRunPublication(TextRunTest::LongLines(), "20 20 300 200",
                                                    TextRunTest::kClickForLinesDown,
                                                    "              inputflags 0x41\n              maxlength 0\n");
    RKTestPlayerResult run = TextRunTest::Play(d, "600 wheel -1 150 100\n1200 click left 310 230\n2000 quit\n");
    ASSERT_TRUE(RKTestRanCleanly(run));
    const std::vector<uint32_t> start = TextRunTest::LastFrame(run, 600), wheeled = TextRunTest::LastFrame(run, 1200),
                                acted = TextRunTest::LastFrame(run, 1000000);
    ASSERT_FALSE(start.empty());
    ASSERT_FALSE(wheeled.empty());
    ASSERT_FALSE(acted.empty());
    const std::vector<TextRunTest::InkLine> a = TextRunTest::InkLines(start, 24, 24, 296, 190),
                                            b = TextRunTest::InkLines(wheeled, 24, 24, 296, 190),
                                            c = TextRunTest::InkLines(acted, 24, 24, 296, 190);
    ASSERT_GE(a.size(), size_t(7));
    ASSERT_GE(b.size(), size_t(3));
    ASSERT_GE(c.size(), size_t(3));
    // Three lines by the wheel, three more by the action.
    TextRunTest::ExpectLinesMovedUp(a, b, 3, a[3].top - a[0].top);
    TextRunTest::ExpectLinesMovedUp(a, c, 6, a[6].top - a[0].top);
}

TEST(TextRun, AParagraphStyleSetByScriptMovesTheDrawnParagraph)
{
    const std::string script =
        "function t() { wait(0.3); var o = FindChild('T'); var a = new Object(); a.leftindent = 40;"
        " o.SelectParagraph(1); o.SetSelectionParagraphStyle(a); o.SetSelection(0);"
        " Debug.trace(o.PointFromChar(12).x - o.PointFromChar(0).x + '\\n'); } fork(t);";
    RKTestPlayerResult run =
        TextRunTest::Play(TextRunScriptTest::ScriptedTextPublication(TextRunScriptTest::kTwoParagraphs, script),
                          "1000 quit\n");
    ASSERT_TRUE(RKTestRanCleanly(run));
    EXPECT_EQ(run.trace, "40\n");
    const std::vector<uint32_t> before = TextRunTest::LastFrame(run, 300), after = TextRunTest::LastFrame(run, 1000000);
    ASSERT_FALSE(before.empty());
    ASSERT_FALSE(after.empty());
    // The second line's ink (below the first line's) moves right by the indent.
    const TextRunTest::InkBox first = TextRunTest::FindInk(before, TextRunTest::kWidth, 20, 20, 300, 44);
    const TextRunTest::InkBox second0 = TextRunTest::FindInk(before, TextRunTest::kWidth, 20, 46, 300, 70);
    const TextRunTest::InkBox second1 = TextRunTest::FindInk(after, TextRunTest::kWidth, 20, 46, 300, 70);
    ASSERT_FALSE(first.Empty());
    ASSERT_FALSE(second0.Empty());
    ASSERT_FALSE(second1.Empty());
    EXPECT_NEAR(second1.left - second0.left, 40, 1);
}

namespace TextRunTest {

// Columns of a frame's text line that hold ink, as runs [from, to).
std::vector<std::pair<int32_t, int32_t>> InkRuns(const std::vector<uint32_t>& rgb, int32_t width, int32_t y0,
                                                 int32_t y1)
{
    std::vector<std::pair<int32_t, int32_t>> runs;
    int32_t start = -1;
    for (int32_t x = 0; x <= width; ++x) {
        const bool ink = x < width && !FindInk(rgb, width, x, y0, x + 1, y1).Empty();
        if (ink && start < 0)
            start = x;
        if (!ink && start >= 0) {
            runs.push_back({start, x});
            start = -1;
        }
    }
    return runs;
}

// A letter effect record: each letter, one after another, moves from x
// offset FROM to TO over its step, held before and after.
std::string LetterEffect(const char* from, const char* to)
{
    return std::string(R"(                vagi duration 1.0
                  vad present 0
                  vad present 0
                  vad present 0
                  vad present 0
                  vad name "letters"
                    ce value 1.0 flags 0x0800
                      dd
                        prop 8 )") +
           from + R"( 0
                      dd
                        prop 8 )" + to + " 0\n";
}

const char* const kNoEffect = "                vagi present 0\n";

// The effect's cells from the independent movie model: per cell, each
// letter's progress (-1: not in the cell).
std::vector<std::vector<float>> EffectCells(const RKTestPlayerResult& run, size_t letters)
{
    std::string model;
    EXPECT_EQ(RKTestRunOracle(run,
                              "/usr/bin/python3 '" + RKTestSourceDir() + "/player/tests/text_effect_oracle.py' " +
                                  std::to_string(letters) + " 1.0 1.0 25",
                              model),
              0);
    std::vector<std::vector<float>> cells;
    std::istringstream lines(model);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream in(line);
        int32_t j = 0;
        in >> j;
        std::vector<float> p(letters, -1.0f);
        for (float& v : p)
            in >> v;
        cells.push_back(p);
    }
    return cells;
}

// Each frame of an effect that starts at the given time (at 25 frames a
// second) shows each letter the cell moves, shifted by the given function of
// its progress from its place, and nothing else of the text. Of frames
// written at one virtual time, the last is what was shown. Answers how many
// frames were compared.
template <class Shift>
int32_t CompareEffectFrames(const RKTestPlayerResult& run, const std::vector<std::pair<int32_t, int32_t>>& places,
                            const std::vector<std::vector<float>>& cells, uint32_t startMs, const InkBox& line,
                            Shift shiftOf)
{
    int32_t compared = 0;
    for (size_t n = 0; n < run.frames.size(); ++n) {
        const RKTestPlayerFrame& f = run.frames[n];
        if (f.timeMs < startMs || f.timeMs >= startMs + 1000 ||
            (n + 1 < run.frames.size() && run.frames[n + 1].timeMs == f.timeMs))
            continue;
        const size_t j = size_t((f.timeMs - startMs) * 25 / 1000);
        if (j >= cells.size())
            continue;
        std::vector<uint32_t> rgb;
        int32_t w = 0, h = 0;
        EXPECT_TRUE(RKTestReadPng(f.file, w, h, rgb));
        if (w != kWidth)
            return compared;
        SCOPED_TRACE(f.timeMs);
        std::vector<bool> expected(size_t(kWidth), false);
        for (size_t i = 0; i < places.size(); ++i) {
            if (cells[j][i] < 0.0f)
                continue;
            const int32_t shift = int32_t(std::lround(shiftOf(cells[j][i])));
            for (int32_t x = places[i].first + shift; x < places[i].second + shift; ++x)
                if (x >= 0 && x < 300) // the object's right edge clips
                    expected[size_t(x)] = true;
        }
        std::vector<std::pair<int32_t, int32_t>> want;
        for (int32_t x = 0, start = -1; x <= kWidth; ++x) {
            const bool on = x < kWidth && expected[size_t(x)];
            if (on && start < 0)
                start = x;
            if (!on && start >= 0)
                want.push_back({start, x}), start = -1;
        }
        const auto got = InkRuns(rgb, kWidth, line.top - 2, line.bottom + 2);
        EXPECT_EQ(got.size(), want.size());
        for (size_t k = 0; k < got.size() && k < want.size(); ++k) {
            EXPECT_NEAR(got[k].first, want[k].first, 1) << k;
            EXPECT_NEAR(got[k].second, want[k].second, 1) << k;
        }
        ++compared;
    }
    return compared;
}

// A page opening with a text whose show effect brings one letter after
// another from 100 px to the right of its place, a fifth of a second each,
// held at its place afterwards; the text itself is drawn once the effect is
// over. The run, its last frame and the ink of that frame.
void RunShowEffect(const std::string& rtfBody, RKTestPlayerResult& run, std::vector<uint32_t>& after, InkBox& done)
{
    const std::string rtf =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs36 " + rtfBody + "\\par}";
    const std::string effects = "              effects\n" + LetterEffect("100.0", "0.0") + kNoEffect;
    run = Play(TextRunPublication(rtf, "20 20 300 200", "", effects), "2000 quit\n");
    ASSERT_TRUE(RKTestRanCleanly(run));
    after = LastFrame(run, 1000000);
    ASSERT_FALSE(after.empty());
    done = FindInk(after, kWidth, 0, 0, kWidth, kHeight);
    ASSERT_FALSE(done.Empty());
}

TEST(TextRun, ALetterShowEffectMovesEachLetterAsTheMovieModelSaysThenShowsTheText)
{
    RKTestPlayerResult run;
    std::vector<uint32_t> after;
    InkBox done;
    ASSERT_NO_FATAL_FAILURE(RunShowEffect("Hello", run, after, done));
    EXPECT_GE(done.left, 24);
    EXPECT_LE(done.left, 28);
    // The letters' places: H, e, l, l, o stand apart.
    const auto places = InkRuns(after, kWidth, done.top, done.bottom);
    ASSERT_EQ(places.size(), 5u);

    const std::vector<std::vector<float>> cells = EffectCells(run, 5);
    ASSERT_GT(cells.size(), 25u);
    // The movie starts with the page; each letter comes in from 100 px right.
    EXPECT_GT(CompareEffectFrames(run, places, cells, 0, done, [](float p) { return 100.0 * (1.0 - p); }), 20);
}

TEST(TextRun, AnUnderlinedWordsLettersBringTheirUnderlinesWithThem)
{
    // The letters of an underlined word are letter objects of the effect's
    // movie whose underline pieces are their children: every frame of the
    // show effect draws underline under the letters it holds, below the
    // glyphs, and by the effect's end most of the word is underlined.
    RKTestPlayerResult run;
    std::vector<uint32_t> after;
    InkBox done;
    ASSERT_NO_FATAL_FAILURE(RunShowEffect("\\ul Hello\\ulnone", run, after, done));
    // The shown text's underline: the first row where one run of ink spans
    // the word; the glyphs lie above it ("Hello" has no descender).
    int32_t underline = -1;
    for (int32_t y = done.top; y < done.bottom && underline < 0; ++y) {
        const auto runs = InkRuns(after, kWidth, y, y + 1);
        if (runs.size() == 1 && runs[0].second - runs[0].first >= (done.right - done.left) * 9 / 10)
            underline = y;
    }
    ASSERT_GE(underline, 0) << "no underline in the shown text";
    const int32_t length = done.right - done.left;
    int32_t framesWithLetters = 0, last = 0;
    for (size_t n = 0; n < run.frames.size(); ++n) {
        const RKTestPlayerFrame& f = run.frames[n];
        if (f.timeMs >= 1000 || (n + 1 < run.frames.size() && run.frames[n + 1].timeMs == f.timeMs))
            continue;
        std::vector<uint32_t> rgb;
        int32_t w = 0, h = 0;
        ASSERT_TRUE(RKTestReadPng(f.file, w, h, rgb));
        if (w != kWidth || FindInk(rgb, kWidth, 0, 0, kWidth, underline).Empty())
            continue; // no letter drawn yet
        ++framesWithLetters;
        SCOPED_TRACE(f.timeMs);
        int32_t drawn = 0;
        for (const auto& r : InkRuns(rgb, kWidth, underline, underline + 6))
            drawn += r.second - r.first;
        EXPECT_GT(drawn, 0);
        last = drawn;
    }
    EXPECT_GT(framesWithLetters, 10);
    EXPECT_GE(last, length * 6 / 10);
    EXPECT_LE(last, length + 4);
}

TEST(TextRun, ALetterHideEffectMovesEachLetterAwayAsTheMovieModelSaysThenHidesTheText)
{
    // The text is shown from the start and hides itself after 400 ms with
    // its hide effect: one letter after another leaves its place for 100 px
    // to the right, a fifth of a second each, held there; then nothing of
    // the text is left.
    const std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs36 Hello\\par}";
    const std::string effects = "              effects\n" + std::string(kNoEffect) + LetterEffect("0.0", "100.0");
    RKTestPlayerResult run = Play(TextRunPublication(rtf, "20 20 300 200 hidedelay 400", "", effects), "2000 quit\n");
    ASSERT_TRUE(RKTestRanCleanly(run));
    const std::vector<uint32_t> before = LastFrame(run, 400);
    ASSERT_FALSE(before.empty());
    const InkBox text = FindInk(before, kWidth, 0, 0, kWidth, kHeight);
    ASSERT_FALSE(text.Empty());
    const auto places = InkRuns(before, kWidth, text.top, text.bottom);
    ASSERT_EQ(places.size(), 5u);

    const std::vector<std::vector<float>> cells = EffectCells(run, 5);
    ASSERT_GT(cells.size(), 25u);
    EXPECT_GT(CompareEffectFrames(run, places, cells, 400, text, [](float p) { return 100.0 * p; }), 20);
    // Once the effect is over the text is hidden.
    const std::vector<uint32_t> after = LastFrame(run, 1000000);
    ASSERT_FALSE(after.empty());
    EXPECT_TRUE(FindInk(after, kWidth, 0, 0, kWidth, kHeight).Empty());
}

TEST(TextRun, AHideEffectAfterTheTextChangedMovesTheNewLetters)
{
    // Hidden once with its letter effect, the text is changed by script to
    // "Goodbye", shown, and hidden again: the second effect starts from the
    // new letters where the text stood, not from the old ones.
    const std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs36 Hello\\par}";
    const std::string effects = "              effects\n" + std::string(kNoEffect) + LetterEffect("0.0", "100.0");
    // The hide returns once its effect is over, at about 1.3 s.
    const std::string script = "function t() { var o = FindChild('T'); wait(0.3); o.Hide(); wait(0.2); "
                               "o.SetSelection(0, -1); o.ReplaceSelection('Goodbye'); o.Show(); wait(0.5); o.Hide(); } "
                               "fork(t);";
    const std::string d = TextRunPublication(rtf, "20 20 300 200", "", effects) + "        name \"T\"\n" +
                          "      definition 0/13/20\n        properties\n          text \"" +
                          RKTestDescriptionText(script) + "\"\n        name \"Logic\"\n";
    RKTestPlayerResult run = Play(d, "4000 quit\n");
    ASSERT_TRUE(RKTestRanCleanly(run));
    // The second hide starts with the first frame after the new text's.
    uint64_t second = 0;
    for (const RKTestPlayerFrame& f : run.frames)
        if (f.timeMs >= 2000) {
            second = f.timeMs;
            break;
        }
    ASSERT_GT(second, 0u);
    const std::vector<uint32_t> hello = LastFrame(run, 300), goodbye = LastFrame(run, second);
    ASSERT_FALSE(hello.empty() || goodbye.empty());
    const InkBox old = FindInk(hello, kWidth, 0, 0, kWidth, kHeight), now = FindInk(goodbye, kWidth, 0, 0, kWidth, kHeight);
    ASSERT_FALSE(old.Empty() || now.Empty());
    ASSERT_GT(now.right, old.right + 20);
    const auto places = InkRuns(goodbye, kWidth, now.top, now.bottom);
    ASSERT_EQ(places.size(), 7u);
    const std::vector<std::vector<float>> cells = EffectCells(run, 7);
    ASSERT_GT(cells.size(), 25u);
    EXPECT_GT(CompareEffectFrames(run, places, cells, uint32_t(second), now, [](float p) { return 100.0 * p; }), 20);
    const std::vector<uint32_t> after = LastFrame(run, 1000000);
    ASSERT_FALSE(after.empty());
    EXPECT_TRUE(FindInk(after, kWidth, 0, 0, kWidth, kHeight).Empty());
}

TEST(TextRun, ATextWithShowAndHideModesAppearsAndGoesAtOnceWithoutItsEffects)
{
    // Both effects are given, but the modes show the whole text from the
    // first frame and hide it at 400 ms, with no letter moving.
    const std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs36 Hello\\par}";
    const std::string effects = "              showmode 0\n              hidemode 0\n              effects\n" +
                                LetterEffect("100.0", "0.0") + LetterEffect("0.0", "100.0");
    RKTestPlayerResult run =
        Play(TextRunPublication(rtf, "20 20 300 200 hidedelay 400 timedhide 1", "", effects), "1000 quit\n");
    ASSERT_TRUE(RKTestRanCleanly(run));
    const std::vector<uint32_t> shown = LastFrame(run, 400);
    ASSERT_FALSE(shown.empty());
    const InkBox text = FindInk(shown, kWidth, 0, 0, kWidth, kHeight);
    ASSERT_FALSE(text.Empty());
    EXPECT_GE(text.left, 24);
    EXPECT_LE(text.left, 28);
    EXPECT_EQ(InkRuns(shown, kWidth, text.top, text.bottom).size(), 5u);
    // Of frames written at one virtual time, the last is what was shown.
    int32_t before = 0, after = 0;
    for (size_t n = 0; n < run.frames.size(); ++n) {
        const RKTestPlayerFrame& f = run.frames[n];
        if (n + 1 < run.frames.size() && run.frames[n + 1].timeMs == f.timeMs)
            continue;
        std::vector<uint32_t> rgb;
        int32_t w = 0, h = 0;
        ASSERT_TRUE(RKTestReadPng(f.file, w, h, rgb));
        SCOPED_TRACE(f.timeMs);
        if (f.timeMs < 400) {
            EXPECT_EQ(rgb, shown);
            ++before;
        } else {
            EXPECT_TRUE(FindInk(rgb, kWidth, 0, 0, kWidth, kHeight).Empty());
            ++after;
        }
    }
    EXPECT_GT(before, 0);
    EXPECT_GT(after, 0);
}

} // namespace TextRunTest

namespace TextRunPictureTest {

constexpr int32_t kPictureW = 8, kPictureH = 6;

// The test picture: red on the left half, blue on the right, the top row
// green, so a picture drawn mirrored or upside down is seen.
uint32_t PictureTexel(int32_t x, int32_t y)
{
    if (y == 0)
        return 0x00FF00;
    return x < kPictureW / 2 ? 0xFF0000 : 0x0000FF;
}

// A 24-bit bottom-up BMP of the test picture.
bool WritePictureBmp(const std::string& path)
{
    const uint32_t stride = (kPictureW * 3 + 3) & ~3u;
    const uint32_t size = 54 + stride * kPictureH;
    std::vector<uint8_t> out(size, 0);
    auto put = [&](size_t at, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out[at + i] = uint8_t(v >> (8 * i));
    };
    out[0] = 'B';
    out[1] = 'M';
    put(2, size, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, kPictureW, 4);
    put(22, kPictureH, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(34, stride * kPictureH, 4);
    for (int32_t y = 0; y < kPictureH; ++y)
        for (int32_t x = 0; x < kPictureW; ++x) {
            const uint32_t rgb = PictureTexel(x, y);
            const size_t at = 54 + size_t(kPictureH - 1 - y) * stride + size_t(x) * 3;
            out[at] = uint8_t(rgb);
            out[at + 1] = uint8_t(rgb >> 8);
            out[at + 2] = uint8_t(rgb >> 16);
        }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    return std::fclose(f) == 0 && ok;
}

TEST(TextRun, APictureBulletIsDrawnOnItsLinesBaselineAtTheLinesStart)
{
    RKTestTempDir dir;
    const std::string bmp = dir / "dot.bmp";
    ASSERT_TRUE(WritePictureBmp(bmp));
    std::string name;
    for (char c : bmp)
        name += c == '\\' ? std::string("\\'5c") : std::string(1, c);
    const std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs36 "
                            "{\\*\\shppict{\\pict{\\*\\picprop{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn pibName}{\\sv " +
                            name + "}}{\\sp{\\sn fIsBullet}{\\sv 1}}}}}\\tab mm\\par}";
    RKTestPlayerResult run = TextRunTest::Play(TextRunTest::TextRunPublication(rtf, "20 20 300 200"), "300 quit\n");
    ASSERT_TRUE(RKTestRanCleanly(run));
    const std::vector<uint32_t> frame = TextRunTest::LastFrame(run, 1000000);
    ASSERT_FALSE(frame.empty());
    // The word's ink, right of the picture's box: "mm" sits on the baseline.
    const TextRunTest::InkBox word =
        TextRunTest::FindInk(frame, TextRunTest::kWidth, 24 + kPictureW + 2, 0, TextRunTest::kWidth, TextRunTest::kHeight);
    ASSERT_FALSE(word.Empty());
    std::string out;
    ASSERT_EQ(RKTestRunOracle(run,
                              "/usr/bin/python3 '" + RKTestSourceDir() +
                                  "/player/tests/picture_line_oracle.py' 'Liberation Sans' 24 mm",
                              out),
              0);
    int32_t below = 0, ascent = 0;
    ASSERT_EQ(std::sscanf(out.c_str(), "%d %d", &below, &ascent), 2) << out;
    const int32_t baseline = word.bottom - below;
    // The line starts at the object's corner plus its four-pixel margin.
    EXPECT_NEAR(baseline, 24 + ascent, 1);
    // A picture lower than two thirds of the ascent keeps its size, its
    // bottom on the baseline and its left at the line's start.
    const int32_t left = 24, top = baseline - kPictureH;
    for (int32_t y = 0; y < kPictureH; ++y)
        for (int32_t x = 0; x < kPictureW; ++x) {
            const uint32_t p = frame[size_t(top + y) * TextRunTest::kWidth + size_t(left + x)] & 0xFFFFFF;
            EXPECT_EQ(p, PictureTexel(x, y)) << "texel " << x << "," << y;
        }
    // Nothing of the picture outside its box.
    for (int32_t y = 0; y < TextRunTest::kHeight; ++y)
        for (int32_t x = 0; x < TextRunTest::kWidth; ++x) {
            if (x >= left && x < left + kPictureW && y >= top && y < top + kPictureH)
                continue;
            const uint32_t p = frame[size_t(y) * TextRunTest::kWidth + size_t(x)] & 0xFFFFFF;
            const bool coloured = (p >> 16 & 0xFF) != (p & 0xFF) || (p >> 8 & 0xFF) != (p & 0xFF);
            EXPECT_FALSE(coloured) << "at " << x << "," << y;
        }
}

} // namespace TextRunPictureTest

namespace TextRunCursorTest {

// Pixels of each of the cursor picture's four quadrant colours (red, green,
// blue, yellow: the icon fixture's cursor, hot spot 16, 16) in the box
// [x - 16, x + 32) x [y - 16, y + 32) the cursor covers with its hot spot at
// the point, or in the whole frame.
std::array<int32_t, 4> CursorColours(const std::vector<uint32_t>& frame, int32_t hx, int32_t hy, bool whole = false)
{
    static const uint32_t quadrants[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};
    std::array<int32_t, 4> counts{};
    const int32_t x0 = whole ? 0 : std::max(0, hx - 16), y0 = whole ? 0 : std::max(0, hy - 16);
    const int32_t x1 = whole ? TextRunTest::kWidth : std::min(TextRunTest::kWidth, hx + 32);
    const int32_t y1 = whole ? TextRunTest::kHeight : std::min(TextRunTest::kHeight, hy + 32);
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x)
            for (size_t q = 0; q < 4; ++q)
                if ((frame[size_t(y) * TextRunTest::kWidth + size_t(x)] & 0xFFFFFF) == quadrants[q])
                    ++counts[q];
    return counts;
}

TEST(TextRun, TheOverCursorShowsOverALinkAndTheDefaultCursorOffTheText)
{
    // The text's over cursor is the fixture's cursor file; the publication's
    // default is the system arrow, which draws no picture of its own.
    RKTestTempDir dir;
    ASSERT_EQ(std::system((std::string(RK_EFFECTS_PYTHON3) + " " + RKTestSourceDir() +
                           "/rklib2/RKGfxObject/tests/icon_fixture.py " + dir.Path())
                              .c_str()),
              0);
    const std::string cur = dir / "quadrants.cur";
    const std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs36 {\\id1 Linked}\\par}";
    std::string d = TextRunTest::TextRunPublication(rtf, "20 20 300 200", "", "              link 1\n");
    const std::string rect = "graphical rect 20 20 300 200\n";
    d.replace(d.find(rect), rect.size(),
              rect + "                overcursor type 23 name \"" + RKTestDescriptionText(cur) + "\"\n");
    d.replace(d.find("    window 0x4E\n"), 16, "    window 0x4E\n    resourcea name \"%7F00\"\n");
    // Each move first asks for the default cursor; the objects' cursor pass
    // that follows keeps the over cursor while the mouse stays on the link.
    RKTestPlayerResult run = TextRunTest::Play(d,
        "500 move 50 36\n700 move 56 38\n1000 move 310 230\n1500 move 60 38\n2000 quit\n");
    ASSERT_TRUE(RKTestRanCleanly(run));
    struct Case {
        uint64_t before;
        int32_t x, y;
        bool shown;
    } cases[] = {{500, 50, 36, false}, {700, 50, 36, true}, {1000, 56, 38, true}, {1500, 310, 230, false},
                 {2000, 60, 38, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        const std::vector<uint32_t> frame = TextRunTest::LastFrame(run, c.before);
        ASSERT_FALSE(frame.empty());
        const std::array<int32_t, 4> counts = CursorColours(frame, c.x, c.y, !c.shown);
        if (c.shown)
            EXPECT_GT(*std::min_element(counts.begin(), counts.end()), 100);
        else
            EXPECT_EQ(*std::max_element(counts.begin(), counts.end()), 0);
    }
}

} // namespace TextRunCursorTest
