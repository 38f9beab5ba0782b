// Kinds whose script prototypes are cached by number must each have their
// own: a page script asks the run view before a button and a sound object
// before a hypertext link, and each answers only its own methods.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "testsupport/RKTestPlayerRun.h"

namespace ScriptPrototypesRunTest {

std::string Publication()
{
    const char* sounds = std::getenv("RK_SOUND_FIXTURES");
    const std::string wave = std::string(sounds ? sounds : ".") + "/pcm16s44.wav";
    // The view and the sound are asked first, so they would make the shared
    // entry a clashing kind then finds.
    const std::string script =
        "var v = GetViewAt(0); var b = FindChild('push'); var t = FindChild('words');"
        "var s = OpenSound('" + wave + "'); var l = t.CreateHypertext();"
        "Debug.trace(typeof v.GetWindowState + ' ' + typeof b.GetState + ' ' + typeof b.GetWindowState + ' ' +"
        " typeof v.GetState + '\\n');"
        "Debug.trace(typeof s.Play + ' ' + typeof l.GetText + ' ' + typeof l.Play + ' ' + typeof s.GetText + '\\n');";
    return "container plain version 0x05000110\n"
           "translations\n  text 161 \"P\"\n"
           "publication\n  properties\n    title \"P\"\n    size 320 240\n    window 0x4E\n    behaviour 0x10\n"
           "  chapter 0/2/1\n    properties\n      window 320 240\n      pagesize 320 240\n"
           "      minimum 320 240\n      title \"P\"\n"
           "    page 0/4/1 name \"First\" content 10\n"
           "      properties rect 0 0 320 240 name \"First\" colour 0x00FFFFFF\n"
           "        events\n"
           "          event 3/0/1 name \"start\"\n"
           "            scriptaction 3/48/1 text \"" + RKTestDescriptionText(script) + "\"\n"
           "            trigger 3/22/1\n"
           "      button 1/2/1\n        properties\n          kind 0\n          active\n"
           "            hotspot\n              graphical\n                rect 10 10 70 40\n              passthrough 0\n"
           "            appearance id 1 parent 0\n              background type 1 colours 0x000000FF 0\n"
           "        name \"push\"\n"
           "      textobject 1/4/5\n        properties\n          properties\n            active\n"
           "              hotspot\n                graphical rect 100 10 200 40\n"
           "            text\n              content \"ab\"\n"
           "        name \"words\"\n";
}

} // namespace ScriptPrototypesRunTest

TEST(ScriptPrototypesRun, TheRunViewAndAButtonTheSoundAndALinkKeepTheirOwnMethods)
{
    RKTestPlayerOptions options;
    options.input = "300 quit\n";
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(ScriptPrototypesRunTest::Publication(), options);
    ASSERT_TRUE(RKTestRanCleanly(run));
    EXPECT_EQ(run.trace, "function function undefined undefined\nfunction function undefined undefined\n");
}
