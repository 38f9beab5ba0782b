// Scripts drive a sequence and an object list in a headless run: a
// sequence started and stopped by its methods fires only the entries due
// before the stop; the object list answers places, takes an object at a
// place and removes one once. The trace is compared line by line.
#include <gtest/gtest.h>

#include <string>

#include "testsupport/RKTestPlayerRun.h"

namespace TimedScriptsRunTest {

std::string Trace(const std::string& what)
{
    return "Debug.trace(" + what + " + ' ' + Math.floor((new Date().getTime() - t0) / 100) + '\\n');";
}

std::string Frame(const char* code, const char* name, int32_t left)
{
    return std::string("      frame ") + code + "\n        properties\n          active\n            hotspot\n" +
           "              graphical\n                rect " + std::to_string(left) + " 10 " +
           std::to_string(left + 40) + " 50\n              passthrough 0\n        name \"" + name + "\"\n";
}

std::string Publication()
{
    const std::string places = "'places ' + list.FindObjectPosition(a) + ' ' + list.FindObjectPosition(b)";
    const std::string script =
        "var seq = FindChild('Timing'); var list = FindChild('List');"
        "var a = FindChild('A'); var b = FindChild('B');"
        "function steps() {"
        "  t0 = new Date().getTime(); seq.Start(); wait(0.5); seq.Stop(); " + Trace("'stopped'") +
        "  wait(0.5); " + Trace(places) +
        "  list.AddObject(b, 0); " + Trace(places) +
        "  var first = list.RemoveObject(a); var second = list.RemoveObject(a);" +
        Trace("'removed ' + first + ' ' + second") + Trace(places) +
        "  seq.Start(); wait(0.2); " + Trace("'again'") +
        "}"
        "fork(steps);";
    return "container plain version 0x05000110\n"
           "translations\n  text 161 \"TS\"\n"
           "publication\n  properties\n    title \"TS\"\n    size 160 120\n    window 0x4E\n    behaviour 0x10\n"
           "    variables\n      var \"t0\" 0\n"
           "  chapter 0/2/1\n    properties\n      window 160 120\n      pagesize 160 120\n"
           "      minimum 160 120\n      title \"TS\"\n"
           "    page 0/4/1 name \"First\" content 10\n"
           "      properties rect 0 0 160 120 name \"First\" colour 0x00FFFFFF\n" +
           Frame("1/1/10", "A", 10) + Frame("1/1/11", "B", 80) +
           "      objectlist 0/14/8\n        properties\n          listed 1/1/10\n        name \"List\"\n"
           "      sequence 0/12/6\n        properties\n          repeats 0\n          autostart 0\n"
           "          track\n            time 100\n"
           "            scriptaction 3/48/1 text \"" + RKTestDescriptionText(Trace("'one'")) + "\"\n"
           "          track\n            time 300\n"
           "            scriptaction 3/48/2 text \"" + RKTestDescriptionText(Trace("'two'")) + "\"\n"
           "          track\n            time 700\n"
           "            scriptaction 3/48/3 text \"" + RKTestDescriptionText(Trace("'three'")) + "\"\n"
           "        name \"Timing\"\n"
           "      definition 0/13/20\n        properties\n          text \"" + RKTestDescriptionText(script) +
           "\"\n        name \"Logic\"\n";
}

} // namespace TimedScriptsRunTest

TEST(TimedScriptsRun, ScriptsStartAndStopASequenceAndEditAnObjectList)
{
    RKTestPlayerOptions options;
    options.input = "1800 quit\n";
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(TimedScriptsRunTest::Publication(), options);
    ASSERT_TRUE(RKTestRanCleanly(run));
    // The third entry (0.7 s) does not fire: the stop at 0.5 s comes first.
    // A new start at 1 s begins from the first entry again and runs through.
    EXPECT_EQ(run.trace, "one 1\ntwo 3\nstopped 5\nplaces 0 -1 10\nplaces 1 0 10\nremoved true false 10\n"
                         "places -1 0 10\none 11\nagain 12\ntwo 13\nthree 17\n");
}
