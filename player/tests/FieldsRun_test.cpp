// Input fields on a writer-made page, played headless: the caret is a short
// upright line inside the field, a field's maximum length holds to the
// character, and a field whose whole text a script selects still shows the
// text, highlighted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "testsupport/RKTestPlayerRun.h"

namespace FieldsRunTest {

constexpr int32_t kWidth = 320, kHeight = 240;

// One input field (20, 20)-(300, 50) holding the text, bound to "a", with a
// script that traces "a" and the field's text 1.5 s after more script.
std::string FieldPublication(const std::string& text, int32_t maxLength, const std::string& script = "")
{
    const std::string logic = "function t() { " + script + " wait(1.5); var f = FindChild('F'); f.SetSelection(0, -1); "
                              "Debug.trace(a + '|' + f.GetSelectionText() + '\\n'); } fork(t);";
    const std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs24 " + text + "\\par}";
    std::string d = RKTestOneChapterHead();
    d.replace(d.find("    window 0x4E\n"), 16, "    window 0x4E\n    variables\n      var \"a\" \"\"\n");
    d += R"(    page 0/4/1 name "First" content 10
      properties rect 0 0 320 240 name "First" colour 0x00FFFFFF
      textobject 1/4/5
        properties
          properties
            active
              hotspot
                graphical rect 20 20 300 50
            text
              content ")" +
         RKTestDescriptionText(rtf) + R"("
              inputflags 0x8F
              variable "a"
              maxlength )" +
         std::to_string(maxLength) + R"(
        name "F"
      definition 0/13/20
        properties
          text ")" +
         RKTestDescriptionText(logic) + R"("
        name "Logic"
)";
    return d;
}

std::vector<uint32_t> Frame(const RKTestPlayerFrame& f)
{
    std::vector<uint32_t> rgb;
    int32_t w = 0, h = 0;
    if (!RKTestReadPng(f.file, w, h, rgb) || w != kWidth || h != kHeight)
        rgb.clear();
    return rgb;
}

bool Dark(uint32_t p)
{
    return int32_t((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) / 3 < 128;
}

struct Box {
    int32_t left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, count = 0;
    void Add(int32_t x, int32_t y)
    {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x + 1);
        bottom = std::max(bottom, y + 1);
        ++count;
    }
};

TEST(FieldsRun, TheCaretOfAClickedFieldIsAnUprightLineInsideTheField)
{
    RKTestPlayerOptions options;
    options.input = "400 click left 150 35\n2000 quit\n";
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(FieldPublication("", 0), options);
    ASSERT_TRUE(RKTestRanCleanly(run));
    // The empty field draws nothing of its own: every dark pixel is the caret.
    bool seen = false;
    for (const RKTestPlayerFrame& f : run.frames) {
        if (f.timeMs < 400)
            continue;
        const std::vector<uint32_t> rgb = Frame(f);
        ASSERT_FALSE(rgb.empty()) << f.file;
        Box inside, outside;
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x)
                if (Dark(rgb[size_t(y) * kWidth + x]))
                    (x >= 20 && x < 300 && y >= 20 && y < 50 ? inside : outside).Add(x, y);
        EXPECT_EQ(outside.count, 0) << f.file << " at " << outside.left << "," << outside.top;
        if (inside.count == 0)
            continue;
        seen = true;
        EXPECT_LE(inside.right - inside.left, 3) << f.file;
        EXPECT_GE(inside.bottom - inside.top, 10) << f.file;
        EXPECT_LT(inside.left, 40) << f.file; // at the start of the empty text
    }
    EXPECT_TRUE(seen);
}

TEST(FieldsRun, AFieldWithAMaximumLengthTakesThatManyCharactersAndAReplacedRangeMore)
{
    struct Case {
        const char* name;
        const char* text;
        int32_t maxLength;
        const char* script;
        const char* typed;
        const char* trace;
    };
    const Case cases[] = {
        {"empty, typed past the maximum", "", 4, "", "abcdef", "abcd|abcd\n"},
        {"full already", "wxyz", 4, "", "ab", "|wxyz\n"},
        {"one short", "wxy", 4, "", "ab", "wxya|wxya\n"},
        {"a selected range is replaced", "wxyz", 4, "FindChild('F').SetSelection(1, 3);", "q", "wqz|wqz\n"},
        {"no maximum", "", 0, "", "abcdef", "abcdef|abcdef\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RKTestPlayerOptions options;
        // The click gives the field the focus and puts the caret at the end.
        options.input = "400 click left 295 35\n800 key 35\n900 char " + std::string(c.typed) + "\n3000 quit\n";
        const std::string script = std::string("wait(0.85); ") + c.script;
        RKTestPlayerResult run = RKTestRunPlayerOnDescription(FieldPublication(c.text, c.maxLength, script), options);
        ASSERT_TRUE(RKTestRanCleanly(run));
        EXPECT_EQ(run.trace, c.trace);
    }
}

TEST(FieldsRun, AFieldWhoseWholeTextAScriptSelectsShowsTheTextHighlighted)
{
    RKTestPlayerOptions options;
    options.input = "400 click left 150 35\n2000 quit\n";
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(
        FieldPublication("Hello there", 0, "wait(0.8); FindChild('F').SetSelection(0, -1);"), options);
    ASSERT_TRUE(RKTestRanCleanly(run));
    const RKTestPlayerFrame* before = RKTestLastFrameBefore(run, 800);
    const RKTestPlayerFrame* after = RKTestLastFrameBefore(run, 2000);
    ASSERT_TRUE(before && after);
    ASSERT_GE(after->timeMs, 800u);
    const std::vector<uint32_t> a = Frame(*before), b = Frame(*after);
    ASSERT_FALSE(a.empty() || b.empty());
    // The text's ink before; after, the highlight behind the text: not white,
    // and not one flat colour (the letters stand out from it).
    int32_t inkBefore = 0, notWhiteAfter = 0;
    std::vector<uint32_t> colours;
    for (int32_t y = 20; y < 50; ++y)
        for (int32_t x = 20; x < 300; ++x) {
            const size_t i = size_t(y) * kWidth + x;
            inkBefore += Dark(a[i]) ? 1 : 0;
            if ((b[i] & 0xFFFFFF) != 0xFFFFFF) {
                ++notWhiteAfter;
                if (std::find(colours.begin(), colours.end(), b[i] & 0xFFFFFF) == colours.end())
                    colours.push_back(b[i] & 0xFFFFFF);
            }
        }
    EXPECT_GT(inkBefore, 50);
    EXPECT_GT(notWhiteAfter, inkBefore);
    EXPECT_GE(colours.size(), 2u);
}

} // namespace FieldsRunTest
