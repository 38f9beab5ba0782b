// A publication whose scripts use the built-in objects, run by the player
// headless: a clock made on the first page runs through an hour-long delay
// of virtual time, a file object writes the answers, and the global
// functions change the page and end the run. Python's csv reads the file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "testsupport/RKTestPlayerRun.h"
#include "testsupport/RKTestTempDir.h"

namespace {

std::string BuiltInObjectsPublication()
{
    const std::string makeClock =
        RKTestDescriptionText("var c = CreateClock('lap', 'clockText', '[hh]:[mm]:[ss]'); c.Start(); Debug.trace(c + '\\n');");
    const std::string afterDelay = RKTestDescriptionText(
        "var c = GetClock('lap');"
        "Debug.trace(c.GetHours() + ' ' + c.GetMinutes() + ' ' + c.GetSeconds() + ' ' + clockText + '\\n');"
        "var f = OpenFile(SYSTEM_TEMP_DIR + 'answers.csv', true);"
        "f.WriteField('Ann'); f.WriteField('said \"yes\", twice'); f.WriteField(c.GetMinutes()); f.WriteLine('');"
        "f.WriteLine('done'); f.Close();"
        "GotoNextPage();");
    const std::string second = RKTestDescriptionText(
        "Debug.trace('views ' + GetNumberViews() + ' preview ' + IsPreview() + '\\n');"
        "var f = OpenFile(SYSTEM_TEMP_DIR + 'answers.csv', false, true);"
        "Debug.trace(f.ReadField() + '|' + f.ReadField() + '|' + f.ReadField() + '\\n'); f.Close();"
        "ExitPublication();");
    return "container plain version 0x05000110\n"
           "translations\n  text 161 \"Run\"\n"
           "publication\n  properties\n    title \"Run\"\n    size 320 240\n    window 0x4E\n    behaviour 0x10\n"
           "    variables\n      var \"clockText\" \"\"\n      var \"SYSTEM_TEMP_DIR\" \"\"\n"
           "  chapter 0/2/1\n    properties\n      window 320 240\n      pagesize 320 240\n"
           "      minimum 320 240\n      title \"Run\"\n"
           "    page 0/4/1 name \"First\" content 10\n"
           "      properties rect 0 0 320 240 name \"First\" colour 0x000000FF\n"
           "        events\n          event 3/0/1 name \"clock\"\n"
           "            scriptaction 3/48/1 text \"" + makeClock + "\"\n"
           "            delay 3/49/1 delay 3725500\n"
           "            scriptaction 3/48/2 text \"" + afterDelay + "\"\n"
           "            trigger 3/22/1\n"
           "    page 0/4/2 name \"Second\" content 11\n"
           "      properties rect 0 0 320 240 name \"Second\" colour 0x0000FF00\n"
           "        events\n          event 3/0/1 name \"arrive\"\n"
           "            scriptaction 3/48/3 text \"" + second + "\"\n"
           "            trigger 3/22/1\n";
}

} // namespace

TEST(BuiltInObjectsRun, AClockAFileAndThePageFunctionsThroughThePlayer)
{
    RKTestTempDir temp;
    RKTestPlayerOptions options;
    // A guard only: the publication ends itself.
    options.input = "3800000 quit\n";
    options.environment = {"TEMP=" + temp.Path() + "/", "TMPDIR=" + temp.Path()};
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(BuiltInObjectsPublication(), options);
    ASSERT_TRUE(RKTestRanCleanly(run));
    EXPECT_EQ(run.trace, "[ClockObject]\n1 2 5 01:02:05\nviews 1 preview false\nAnn|said \"yes\", twice|2\n");
    EXPECT_GE(run.endTimeMs, 3725500u);
    EXPECT_LT(run.endTimeMs, 3800000u) << "ExitPublication ended the run";
    // The second page (green) is shown only after the delay.
    bool greenSeen = false;
    for (const RKTestPlayerFrame& f : run.frames) {
        uint32_t rgb = 0;
        if (!RKTestReadPngPixel(f.file, 160, 120, rgb))
            continue;
        if (rgb == 0x00FF00) {
            EXPECT_GE(f.timeMs, 3725500u) << f.file;
            greenSeen = true;
        }
    }
    EXPECT_TRUE(greenSeen);
    // The file as Python's csv reads it.
    std::string rows;
    ASSERT_EQ(RKTestRunOracle(run,
                              "/usr/bin/python3 -c \"import csv, sys\nfor r in csv.reader(open(sys.argv[1], newline='')):"
                              " print('|'.join(r))\" " + temp.Path() + "/answers.csv",
                              rows),
              0);
    EXPECT_EQ(rows, "Ann|said \"yes\", twice|2\ndone\n");
}
