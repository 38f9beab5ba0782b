// "ToClipboard" and "SetKeyState" played headless: a text object copied
// with the flag puts its text on the clipboard (the field the reader pastes
// into with Ctrl+V shows it), without the flag its picture (nothing to
// paste as text); a lock key switches only when its state differs, and the
// script reads the new state back.
#include <gtest/gtest.h>

#include <string>

#include "testsupport/RKTestPlayerRun.h"

namespace ClipboardKeysRunTest {

// A text "T" holding "Hello words" and an empty input field "F" below it.
std::string Publication(const std::string& script)
{
    const auto rtf = [](const char* text) {
        return RKTestDescriptionText(std::string("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs24 ") +
                                     text + "\\par}");
    };
    const std::string logic = "function t() { " + script +
                              " wait(1.2); var f = FindChild('F'); f.SetSelection(0, -1);"
                              " Debug.trace('[' + f.GetSelectionText() + ']\\n'); } fork(t);";
    return std::string(RKTestOneChapterHead()) +
           "    page 0/4/1 name \"First\" content 10\n"
           "      properties rect 0 0 320 240 name \"First\" colour 0x00FFFFFF\n"
           "      textobject 1/4/5\n        properties\n          properties\n            active\n"
           "              hotspot\n                graphical rect 20 20 300 50\n"
           "            text\n              content \"" +
           rtf("Hello words") +
           "\"\n        name \"T\"\n"
           "      textobject 1/4/6\n        properties\n          properties\n            active\n"
           "              hotspot\n                graphical rect 20 100 300 130\n"
           "            text\n              content \"" +
           rtf("") +
           "\"\n              inputflags 0x0F\n              maxlength 0\n        name \"F\"\n"
           "      definition 0/13/20\n        properties\n          text \"" +
           RKTestDescriptionText(logic) + "\"\n        name \"Logic\"\n";
}

TEST(ClipboardKeysRun, ToClipboardCopiesATextsTextWithTheFlagAndItsPictureWithout)
{
    struct Case {
        const char* script;
        const char* trace;
    } cases[] = {
        {"ToClipboard(FindChild('T'), true);", "[Hello words]\n"},
        {"ToClipboard('plain'); ToClipboard(FindChild('T'));", "[]\n"},
        {"ToClipboard('plain'); ToClipboard(FindChild('T'), true, 1);", "[]\n"},
        {"ToClipboard('plain');", "[plain]\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        RKTestPlayerOptions options;
        // The reader clicks into the field and pastes.
        options.input = "500 click left 150 115\n700 char \x16\n2000 quit\n";
        RKTestPlayerResult run = RKTestRunPlayerOnDescription(Publication(c.script), options);
        ASSERT_TRUE(RKTestRanCleanly(run));
        EXPECT_EQ(run.trace, c.trace);
    }
}

TEST(ClipboardKeysRun, SetKeyStateSwitchesALockKeyOnlyWhenItDiffers)
{
    const std::string script =
        "var out = '';"
        "out += SetKeyState('caps', true) + ' ' + GetKeyState('caps') + ';';"
        "out += SetKeyState('caps', true) + ' ' + GetKeyState('caps') + ';';"
        "out += SetKeyState('caps', false) + ' ' + GetKeyState('caps') + ';';"
        "out += SetKeyState('num', true) + ' ' + GetKeyState('num') + ';';"
        "out += SetKeyState('none', true) + ';' + SetKeyState('caps');"
        "Debug.trace(out + '\\n');";
    RKTestPlayerOptions options;
    options.input = "1500 quit\n";
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(Publication(script), options);
    ASSERT_TRUE(RKTestRanCleanly(run));
    EXPECT_EQ(run.trace, "true true;false true;true false;true true;false;false\n[]\n");
}

} // namespace ClipboardKeysRunTest
