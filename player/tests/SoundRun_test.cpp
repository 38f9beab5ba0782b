// Sound of a headless run: a writer-made publication whose clicks run beep
// actions, played with its mix written to a WAVE file; a Python oracle
// computes the beeps on its own and compares the capture with them.
#include <gtest/gtest.h>

#include <string>

#include "testsupport/RKTestPlayerRun.h"
#include "testsupport/RKTestTempDir.h"

namespace {

// A click on the first page beeps the warning sound and goes to the second
// page, where a click beeps the information sound.
const char* const kSoundRunPublication = R"(container plain version 0x05000110
translations
  text 161 "T"
publication
  properties
    title "T"
    size 160 120
    window 0x4E
  chapter 0/2/1
    properties
      window 160 120
      pagesize 160 120
      minimum 160 120
      title "T"
    page 0/4/1 name "First" content 10
      properties rect 0 0 160 120 name "First" colour 0x000000FF
        events
          event 3/0/1 name "click"
            action 3/1/1 target 0/0/1 action 100 parameter 48
            goto 3/3/1 target 0/0/1 action 101 second 0/0/5 destination 0/4/2
            trigger 3/14/1
              data u16 2
    page 0/4/2 name "Second" content 11
      properties rect 0 0 160 120 name "Second" colour 0x0000FF00
        events
          event 3/0/1 name "click"
            action 3/1/1 target 0/0/1 action 100 parameter 64
            trigger 3/14/1
              data u16 2
)";

} // namespace

TEST(SoundRun, ClickedBeepsAreInTheMixFromTheirClicks)
{
    RKTestPlayerOptions options;
    options.input = "1000 click left 50 50\n2500 click left 50 50\n4000 quit\n";
    options.captureAudio = true;
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(kSoundRunPublication, options);
    ASSERT_TRUE(RKTestRanCleanly(run));
    ASSERT_FALSE(run.audio.empty());
    // The click's button goes up a millisecond after it goes down; the
    // action runs on the release. Warning 550 Hz, information 880 Hz.
    const std::string command = "/usr/bin/python3 '" + RKTestSourceDir() + "/player/tests/beep_oracle.py' '" +
                                run.audio + "' 1001:550 2501:880";
    std::string report;
    EXPECT_EQ(RKTestRunOracle(run, command, report), 0) << report;
}
