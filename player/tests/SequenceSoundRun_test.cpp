// A sequence started with its page plays a wave object at 0.5 s through the
// headless mixer; the wave's start and end reports (700, 701) run scripts
// through synchronisation triggers; a second track traces after the end.
// The trace is compared line by line and the mix by a Python oracle.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "testsupport/RKTestPlayerRun.h"
#include "testsupport/RKTestTempDir.h"

namespace SequenceSoundRunTest {

std::string SoundFixture(const char* name)
{
    const char* folder = std::getenv("RK_SOUND_FIXTURES");
    return std::string(folder ? folder : ".") + "/" + name;
}

std::string Trace(const char* what)
{
    return RKTestDescriptionText(std::string("Debug.trace('") + what +
                                 " ' + Math.floor((new Date().getTime() - t0) / 100) + '\\n');");
}

std::string Publication(const std::string& wave)
{
    return "container plain version 0x05000110\n"
           "translations\n  text 161 \"Seq\"\n"
           "publication\n  properties\n    title \"Seq\"\n    size 160 120\n    window 0x4E\n    behaviour 0x10\n"
           "    variables\n      var \"t0\" 0\n"
           "  chapter 0/2/1\n    properties\n      window 160 120\n      pagesize 160 120\n"
           "      minimum 160 120\n      title \"Seq\"\n"
           "    page 0/4/1 name \"First\" content 10\n"
           "      properties rect 0 0 160 120 name \"First\" colour 0x00FFFFFF\n"
           "        events\n"
           "          event 3/0/1 name \"start\"\n"
           "            scriptaction 3/48/1 text \"" + RKTestDescriptionText("t0 = new Date().getTime();") + "\"\n"
           "            trigger 3/22/1\n"
           "          event 3/0/2 name \"began\"\n"
           "            scriptaction 3/48/2 text \"" + Trace("began") + "\"\n"
           "            trigger 3/17/1 event 700 source 2/0/5\n"
           "          event 3/0/3 name \"ended\"\n"
           "            scriptaction 3/48/3 text \"" + Trace("ended") + "\"\n"
           "            trigger 3/17/2 event 701 source 2/0/5\n"
           "      wave 2/0/5\n        properties\n          wave name \"" + wave + "\" type 5\n"
           "        name \"Narration\"\n"
           "      sequence 0/12/6\n        properties\n          repeats 0\n          autostart 1\n"
           "          track\n            time 500\n            time 500\n"
           "            soundaction 3/4/1 target 2/0/5 action 330 mode 0 wait 1\n"
           "            scriptaction 3/48/4 text \"" + Trace("after") + "\"\n"
           "          track\n            time 0\n            time 3000\n"
           "            scriptaction 3/48/5 text \"" + Trace("first") + "\"\n"
           "            scriptaction 3/48/6 text \"" + Trace("last") + "\"\n"
           "        name \"Timing\"\n";
}

} // namespace SequenceSoundRunTest

TEST(SequenceSoundRun, ASequencePlaysItsWaveAtHalfASecondAndWaitsForItsEnd)
{
    RKTestPlayerOptions options;
    options.input = "4000 quit\n";
    options.captureAudio = true;
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(SequenceSoundRunTest::Publication(SequenceSoundRunTest::SoundFixture("pcm16s44.wav")), options);
    ASSERT_TRUE(RKTestRanCleanly(run));
    // The wait holds the first track until the 2 s wave has ended; the
    // second track goes on meanwhile.
    EXPECT_EQ(run.trace, "first 0\nbegan 5\nended 25\nafter 25\nlast 30\n");
    ASSERT_FALSE(run.audio.empty());
    const std::string command = "/usr/bin/python3 '" + RKTestSourceDir() +
                                "/player/tests/sequence_sound_oracle.py' '" + run.audio + "' 500 2000";
    std::string report;
    EXPECT_EQ(RKTestRunOracle(run, command, report), 0) << report;
}
