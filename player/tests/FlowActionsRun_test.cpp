// An authored event list run by the player headless: a list that starts
// with the page loops over a delay, appends to a variable, branches on it, scores, traces from
// script actions and goes to the next page; the trace and the time of the
// second page's first frame follow from the delays alone.
#include <gtest/gtest.h>

#include <string>

#include "testsupport/RKTestPlayerRun.h"

namespace {

std::string FlowPublication()
{
    const std::string pass = RKTestDescriptionText("Debug.trace('pass ' + log + ' ' + (new Date().getTime() - t0) + '\\n');");
    return "container plain version 0x05000110\n"
           "translations\n  text 161 \"Run\"\n"
           "publication\n  properties\n    title \"Run\"\n    size 320 240\n    window 0x4E\n    behaviour 0x10\n"
           "    variables\n      var \"log\" \"\"\n      var \"t0\" 0\n"
           "      var \"SCORE_VALUE\" 0\n      var \"SCORE_VALUE_TOTAL\" 0\n      var \"SCORE_VALUE_PERCENT\" 0\n"
           "      var \"SCORE_CORRECT\" 0\n      var \"SCORE_INCORRECT\" 0\n      var \"SCORE_TOTAL\" 0\n"
           "      var \"SCORE_PERCENT\" 0\n      var \"SCORE_SCALED\" 0\n"
           "  chapter 0/2/1\n    properties\n      window 320 240\n      pagesize 320 240\n"
           "      minimum 320 240\n      title \"Run\"\n"
           "    page 0/4/1 name \"First\" content 10\n"
           "      properties rect 0 0 320 240 name \"First\" colour 0x000000FF\n"
           "        events\n          event 3/0/1 name \"flow\"\n"
           "            scriptaction 3/48/1 text \"" + RKTestDescriptionText("t0 = new Date().getTime(); Debug.trace('start\\n');") + "\"\n"
           "            loop 3/53/1 mode 1 count 3\n"
           "              delay 3/49/1 delay 500\n"
           "              setvar 3/86/1 name \"log\" value \"x\" append 1\n"
           "              scriptaction 3/48/2 text \"" + pass + "\"\n"
           "            condition 3/23/1 flags 2 texta \"log\" textb \"xxx\" kind 0\n"
           "              case 3/23/1\n                pair false null\n"
           "                scriptaction 3/48/4 text \"" + RKTestDescriptionText("Debug.trace('not three\\n');") + "\"\n"
           "              case 3/23/2\n                pair true null\n"
           "                scriptaction 3/48/5 text \"" + RKTestDescriptionText("Debug.trace('three\\n');") + "\"\n"
           "            score 3/107/1 score 7 total 10\n"
           "            scriptaction 3/48/6 text \"" + RKTestDescriptionText("Debug.trace('score ' + SCORE_VALUE_PERCENT + ' ' + SCORE_PERCENT + '\\n');") + "\"\n"
           "            goto 3/3/1 target 0/0/1 action 101 second 0/0/5 destination 0/4/2\n"
           "            trigger 3/22/1\n"
           "    page 0/4/2 name \"Second\" content 11\n"
           "      properties rect 0 0 320 240 name \"Second\" colour 0x0000FF00\n"
           "        events\n          event 3/0/1 name \"arrive\"\n"
           "            scriptaction 3/48/3 text \"" + RKTestDescriptionText("Debug.trace('second ' + log + '\\n');") + "\"\n"
           "            trigger 3/22/1\n";
}

} // namespace

TEST(FlowActionsRun, AStartingListLoopsOverItsDelayAppendsAndGoesOn)
{
    RKTestPlayerOptions options;
    options.input = "2500 quit\n";
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(FlowPublication(), options);
    ASSERT_TRUE(RKTestRanCleanly(run));
    EXPECT_EQ(run.trace, "start\npass x 500\npass xx 1000\npass xxx 1500\nthree\nscore 70 100\nsecond xxx\n");
    // The second page (green) is drawn from 1500 ms on, not before.
    bool greenSeen = false;
    for (const RKTestPlayerFrame& f : run.frames) {
        uint32_t rgb = 0;
        if (!RKTestReadPngPixel(f.file, 160, 120, rgb))
            continue;
        if (rgb == 0x00FF00) {
            EXPECT_GE(f.timeMs, 1500u) << f.file;
            greenSeen = true;
        } else {
            EXPECT_LT(f.timeMs, 1500u + 100u) << f.file;
        }
    }
    EXPECT_TRUE(greenSeen);
}

TEST(FlowActionsRun, ASetVariableExpressionThatDoesNotParseMakesTheVariableUndefined)
{
    struct Case {
        const char* expression;
        const char* trace;
    };
    const Case cases[] = {
        {"2 + 3", "number 5\n"},
        // The parser reports the error; the variable's 7 is gone.
        {"2 +", "Errors: Set Variable Action : Errors parsing script\n\nundefined undefined\n"},
        {")(", "Errors: Set Variable Action : Errors parsing script\n\nundefined undefined\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        const std::string d =
            std::string(RKTestOneChapterHead()) +
            "    page 0/4/1 name \"First\" content 10\n"
            "      properties rect 0 0 320 240 name \"First\" colour 0x00FFFFFF\n"
            "        events\n          event 3/0/1 name \"set\"\n"
            "            setvar 3/86/1 name \"v\" value 7\n"
            "            setvar 3/86/2 name \"v\" source 3 expression \"" +
            RKTestDescriptionText(c.expression) + "\"\n"
            "            scriptaction 3/48/1 text \"" +
            RKTestDescriptionText("Debug.trace(typeof v + ' ' + v + '\\n');") + "\"\n"
            "            trigger 3/22/1\n";
        std::string withVariable = d;
        withVariable.replace(withVariable.find("    window 0x4E\n"), 16,
                             "    window 0x4E\n    variables\n      var \"v\" 1\n");
        RKTestPlayerOptions options;
        options.input = "500 quit\n";
        RKTestPlayerResult run = RKTestRunPlayerOnDescription(withVariable, options);
        ASSERT_TRUE(RKTestRanCleanly(run));
        EXPECT_EQ(run.trace, c.trace);
    }
}
