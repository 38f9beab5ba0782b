// Writer-made publications run headless: keys step an object list through
// its members like slides (in order and at random), hide the last shown
// and go to the next page when nothing is left; a learning-management
// action holds its list until the manager is done, and the publication's
// learning-management functions answer nothing. Traces compared exactly.
#include <gtest/gtest.h>

#include <string>

#include "testsupport/RKTestPlayerRun.h"

namespace LMSActionsRunTest {

std::string Frame(const char* code, const char* name, int32_t left, int visible)
{
    return std::string("      frame ") + code + "\n        properties\n          active\n            hotspot\n" +
           "              graphical\n                rect " + std::to_string(left) + " 10 " +
           std::to_string(left + 40) + " 50\n                visible " + std::to_string(visible) +
           "\n              passthrough 0\n        name \"" + name + "\"\n";
}

std::string KeyEvent(int number, int key, const std::string& actions)
{
    return "          event 3/0/" + std::to_string(number) + " name \"k" + std::to_string(key) + "\"\n" + actions +
           "            scriptaction 3/48/" + std::to_string(number) + " text \"state();\"\n" +
           "            trigger 3/15/" + std::to_string(number) + " key " + std::to_string(key) + "\n";
}

// Page 1 holds the list's members A, B, C (visibility as given) and the
// keys' events; page 2 traces its arrival.
std::string Publication(const std::string& members, const std::string& listed, const std::string& events)
{
    const std::string state = "function state() { var t = '';"
                              " if (FindChild('A').IsShowing()) t += 'A';"
                              " if (FindChild('B').IsShowing()) t += 'B';"
                              " if (FindChild('C').IsShowing()) t += 'C';"
                              " Debug.trace((t == '' ? '-' : t) + '\\n'); }";
    return "container plain version 0x05000110\n"
           "translations\n  text 161 \"Slides\"\n"
           "publication\n  properties\n    title \"Slides\"\n    size 200 80\n    window 0x4E\n    behaviour 0x10\n"
           "  chapter 0/2/1\n    properties\n      window 200 80\n      pagesize 200 80\n"
           "      minimum 200 80\n      title \"Slides\"\n"
           "    page 0/4/1 name \"First\" content 10\n"
           "      properties rect 0 0 200 80 name \"First\" colour 0x00FFFFFF\n"
           "        events\n" + events + members +
           "      objectlist 0/14/8\n        properties\n" + listed + "        name \"List\"\n"
           "      definition 0/13/20\n        properties\n          text \"" + RKTestDescriptionText(state) +
           "\"\n        name \"Logic\"\n"
           "    page 0/4/2 name \"Second\" content 11\n"
           "      properties rect 0 0 200 80 name \"Second\" colour 0x00FFFFFF\n"
           "      definition 0/13/21\n        properties\n          text \"" +
           RKTestDescriptionText("Debug.trace('second\\n');") + "\"\n        name \"Arrival\"\n";
}

std::string RunKeys(const std::string& description, const std::string& keys)
{
    RKTestPlayerOptions options;
    std::string input;
    int time = 300;
    for (char k : keys) {
        input += std::to_string(time) + " key " + std::to_string(int(k)) + "\n";
        time += 200;
    }
    options.input = input + std::to_string(time + 300) + " quit\n";
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(description, options);
    EXPECT_TRUE(RKTestRanCleanly(run));
    return run.trace;
}

const char* const kShow = "            objectlistshow 3/115/1 list 0/14/8 page 0/4/2\n";
const char* const kShowRandom = "            objectlistshow 3/115/2 list 0/14/8 page 0/4/2 random 1\n";
const char* const kHide = "            objectlistshow 3/115/3 operation 2101 list 0/14/8 page 0/4/2\n";
const char* const kHideB = "            scriptaction 3/48/9 text \"FindChild('B').Hide();\"\n";
const char* const kListABC = "          listed 0/0/0\n          listed 1/1/10\n          listed 1/1/11\n"
                             "          listed 1/1/12\n";

std::string Members(int a, int b, int c)
{
    return Frame("1/1/10", "A", 10, a) + Frame("1/1/11", "B", 60, b) + Frame("1/1/12", "C", 110, c);
}

} // namespace LMSActionsRunTest

using namespace LMSActionsRunTest;

TEST(ObjectListShowRun, InOrderShowsHidesAndGoesOnWhenNothingIsLeft)
{
    const std::string events = KeyEvent(1, 'S', kShow) + KeyEvent(2, 'H', kHide) + KeyEvent(3, 'X', kHideB);
    const std::string description = Publication(Members(0, 0, 0), kListABC, events);
    // Three shows in list order; B hidden by a script is shown again by the
    // walk, so the history holds B twice; hides undo the history from its
    // end, and B's second entry (already hidden) counts as nothing done.
    EXPECT_EQ(RunKeys(description, "SSSXSHHH"), "A\nAB\nABC\nAC\nABC\nAC\nA\nA\nsecond\n");
    // With everything shown, a show goes to the page at once.
    EXPECT_EQ(RunKeys(description, "SSSS"), "A\nAB\nABC\nABC\nsecond\n");
    // Hiding with an empty history goes to the page too.
    EXPECT_EQ(RunKeys(description, "H"), "-\nsecond\n");
    // Without the go-to flag nothing happens.
    const std::string stay = Publication(
        Members(0, 0, 0), kListABC,
        KeyEvent(1, 'H', "            objectlistshow 3/115/3 operation 2101 list 0/14/8 gotopage 0\n"));
    EXPECT_EQ(RunKeys(stay, "HH"), "-\n-\n");
}

TEST(ObjectListShowRun, RandomOrderShowsEachOnceAndEndsWhenOnlyMissingOrShownAreLeft)
{
    const std::string shuffled = Publication(Members(0, 0, 0), kListABC, KeyEvent(1, 'S', kShowRandom));
    const std::string trace = RunKeys(shuffled, "SSSS");
    // Each show adds one member: the counts of letters rise 1, 2, 3.
    ASSERT_EQ(trace.size(), std::string("A\nAB\nABC\nABC\nsecond\n").size()) << trace;
    EXPECT_EQ(trace.substr(trace.size() - 15), "ABC\nABC\nsecond\n");
    EXPECT_EQ(trace[1], '\n');
    EXPECT_EQ(trace[4], '\n');
    // B already shown and a listed member that is not on the page leave the
    // draw: one show picks A or C, the next of them the other, the third
    // finds nothing left and goes on.
    const std::string sparse = Publication(Members(0, 1, 0),
                                           "          listed 1/1/11\n          listed 1/1/99\n"
                                           "          listed 1/1/10\n          listed 1/1/12\n",
                                           KeyEvent(1, 'S', kShowRandom));
    const std::string picked = RunKeys(sparse, "SSS");
    EXPECT_TRUE(picked == "AB\nABC\nABC\nsecond\n" || picked == "BC\nABC\nABC\nsecond\n") << picked;
}

TEST(SCORMActionRun, TheListWaitsForTheManagerAndTheFunctionsAnswerNothing)
{
    const std::string report = "Debug.trace(typeof LMSSetValue + ' ' + LMSSetValue('cmi.core.score.raw', 80) + ' ' +"
                               " LMSInitialize() + ' ' + GetLMSValue('cmi.core.lesson_status', 'status') + ' ' +"
                               " LMSStart() + ' ' + typeof LMSEnd + '\\n');";
    const std::string description =
        "container plain version 0x05000110\n"
        "translations\n  text 161 \"LMS\"\n"
        "publication\n  properties\n    title \"LMS\"\n    size 100 80\n    window 0x4E\n    behaviour 0x10\n"
        "  chapter 0/2/1\n    properties\n      window 100 80\n      pagesize 100 80\n"
        "      minimum 100 80\n      title \"LMS\"\n"
        "    page 0/4/1 name \"First\" content 10\n"
        "      properties rect 0 0 100 80 name \"First\" colour 0x00FFFFFF\n"
        "        events\n          event 3/0/1 name \"report\"\n"
        "            scriptaction 3/48/1 text \"" + RKTestDescriptionText("Debug.trace('before\\n');") + "\"\n"
        "            scorm 3/129/1 command 2901\n"
        "            scorm 3/129/2 command 2904 element \"cmi.core.score.raw\" value 80\n"
        "            scorm 3/129/3 command 2904 variable \"score\" source 2\n"
        "            scorm 3/129/4 command 2905 element \"cmi.core.lesson_status\" variable \"status\"\n"
        "            scorm 3/129/5 command 2903\n"
        "            scorm 3/129/6 command 2902\n"
        "            scorm 3/129/7\n"
        "            scriptaction 3/48/2 text \"" + RKTestDescriptionText(report) + "\"\n"
        "            trigger 3/22/1\n";
    RKTestPlayerOptions options;
    options.input = "500 quit\n";
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(description, options);
    ASSERT_TRUE(RKTestRanCleanly(run));
    EXPECT_EQ(run.trace, "before\nfunction undefined undefined undefined undefined function\n");
}
