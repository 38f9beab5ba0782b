// Streamed waves in headless runs: a sox-made 10 s file, longer than the
// channel's four-second buffer, so its quarters are refilled while it plays.
// A script plays parts of it and reads the position as it goes; a click's
// sound action fades every wave channel and stops it. The mixes are checked
// against the file and a fade model by Python oracles.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport/RKTestPlayerRun.h"
#include "testsupport/RKTestTempDir.h"

namespace WaveStreamRunTest {

std::string SoundFixture(const char* name)
{
    const char* folder = std::getenv("RK_SOUND_FIXTURES");
    return std::string(folder ? folder : ".") + "/" + name;
}

const char* const kLongWave = "pcm16s44_10s.wav";

std::string Head(const std::string& extraVariables)
{
    return "container plain version 0x05000110\n"
           "translations\n  text 161 \"Wav\"\n"
           "publication\n  properties\n    title \"Wav\"\n    size 160 120\n    window 0x4E\n"
           "    variables\n      var \"t0\" 0\n" + extraVariables +
           "  chapter 0/2/1\n    properties\n      window 160 120\n      pagesize 160 120\n"
           "      minimum 160 120\n      title \"Wav\"\n"
           "    page 0/4/1 name \"First\" content 10\n"
           "      properties rect 0 0 160 120 name \"First\" colour 0x00FFFFFF\n";
}

std::string Elapsed()
{
    return "(new Date().getTime() - t0)";
}

// The page's start opens the file and plays the part; a sequence traces the
// position at each of the times.
std::string PositionPublication(const std::string& part, const std::vector<int>& times)
{
    const std::string start = "t0 = new Date().getTime(); s = OpenSound('" + SoundFixture(kLongWave) +
                              "'); s.Play(1, 100, " + part + ");";
    const std::string trace = "Debug.trace('at ' + " + Elapsed() + " + ' ' + s.GetPosition() + '\\n');";
    std::string text = Head("      var \"s\" 0\n") +
                       "        events\n"
                       "          event 3/0/1 name \"start\"\n"
                       "            scriptaction 3/48/1 text \"" + RKTestDescriptionText(start) + "\"\n"
                       "            trigger 3/22/1\n"
                       "      sequence 0/12/6\n        properties\n          repeats 0\n          autostart 1\n"
                       "          track\n";
    for (int t : times)
        text += "            time " + std::to_string(t) + "\n";
    for (size_t i = 0; i < times.size(); ++i)
        text += "            scriptaction 3/48/" + std::to_string(i + 2) + " text \"" +
                RKTestDescriptionText(trace) + "\"\n";
    return text + "        name \"Timing\"\n";
}

// "at T P" lines: the elapsed ms and the position in seconds.
std::vector<std::pair<int, double>> Positions(const std::string& trace)
{
    std::vector<std::pair<int, double>> found;
    std::istringstream in(trace);
    std::string word;
    int t = 0;
    double p = 0;
    while (in >> word >> t >> p)
        found.emplace_back(t, p);
    return found;
}

int Oracle(const RKTestPlayerResult& run, const std::string& script, const std::string& arguments,
           std::string& report)
{
    const std::string command = "/usr/bin/python3 '" + RKTestSourceDir() + "/player/tests/" + script + "' '" +
                                run.audio + "' " + arguments;
    return RKTestRunOracle(run, command, report);
}

} // namespace WaveStreamRunTest

TEST(WaveStreamRun, APartPlaysWholeAndItsPositionFollowsThePlay)
{
    struct Case {
        int fromMs, toMs;
    };
    // A part of exactly one buffer and one that needs refills.
    for (const Case c : {Case{1000, 5000}, Case{500, 7500}}) {
        SCOPED_TRACE(c.fromMs);
        const std::vector<int> times = {400, 1700, 3300, c.toMs - c.fromMs - 300, c.toMs - c.fromMs + 600};
        const std::string part = std::to_string(c.fromMs / 1000.0) + ", " + std::to_string(c.toMs / 1000.0);
        RKTestPlayerOptions options;
        options.input = std::to_string(c.toMs - c.fromMs + 1500) + " quit\n";
        options.captureAudio = true;
        RKTestPlayerResult run =
            RKTestRunPlayerOnDescription(WaveStreamRunTest::PositionPublication(part, times), options);
        ASSERT_TRUE(RKTestRanCleanly(run));
        const auto positions = WaveStreamRunTest::Positions(run.trace);
        ASSERT_EQ(positions.size(), times.size()) << run.trace;
        const int length = c.toMs - c.fromMs;
        for (const auto& [t, p] : positions) {
            // While it plays: the part's start and the time since the play,
            // to a block of the mixer; after the end: the start alone.
            const double expected = (t < length ? c.fromMs + t : c.fromMs) / 1000.0;
            EXPECT_NEAR(p, expected, 0.03) << "at " << t << " ms\n" << run.trace;
        }
        ASSERT_FALSE(run.audio.empty());
        std::string report;
        EXPECT_EQ(WaveStreamRunTest::Oracle(run, "script_sound_oracle.py",
                                            "'" + WaveStreamRunTest::SoundFixture(WaveStreamRunTest::kLongWave) +
                                                "' exact " + std::to_string(c.fromMs) + " " + std::to_string(length),
                                            report),
                  0)
            << report;
    }
}

namespace WaveStreamRunTest {

// The 10 s file stored in the publication plays from the page's start; a
// click's sound action, aimed at the player's sound manager, fades the wave
// channels over 500 ms and stops them, and a script traces when the action
// list goes on.
std::string FadePublication(const std::string& stopFields)
{
    const std::string start = "t0 = new Date().getTime();";
    const std::string after = "Debug.trace('faded ' + Math.floor(" + Elapsed() + " / 10) + '\\n');";
    return Head("") +
           "        events\n"
           "          event 3/0/1 name \"start\"\n"
           "            scriptaction 3/48/1 text \"" + RKTestDescriptionText(start) + "\"\n"
           "            soundaction 3/4/1 target 2/0/5 action 330 mode 0 wait 0\n"
           "            trigger 3/22/1\n"
           "          event 3/0/2 name \"click\"\n"
           "            soundaction 3/4/2 target 0/0/2 action 1100 fade 500 " + stopFields + " wait 1\n"
           "            scriptaction 3/48/2 text \"" + RKTestDescriptionText(after) + "\"\n"
           "            trigger 3/14/1\n"
           "              data u16 2\n"
           "      wave 2/0/5\n        properties\n          wave number 9 type 5\n"
           "        name \"Narration\"\n"
           "resource 9 file \"" + SoundFixture(kLongWave) + "\"\n";
}

} // namespace WaveStreamRunTest

TEST(WaveStreamRun, AStopActionFadesTheStoredWaveLinearlyAndThenSilencesIt)
{
    struct Case {
        const char* fields;
        const char* trace;
    };
    // Every channel: the list goes on at once. The wave's own channel (the
    // first free one, 8): when its fade has ended.
    for (const Case c : {Case{"selection 0", "faded 200\n"}, Case{"selection 2 channel 8", "faded 250\n"}}) {
        SCOPED_TRACE(c.fields);
        RKTestPlayerOptions options;
        options.input = "2000 click left 50 50\n4000 quit\n";
        options.captureAudio = true;
        RKTestPlayerResult run = RKTestRunPlayerOnDescription(WaveStreamRunTest::FadePublication(c.fields), options);
        ASSERT_TRUE(RKTestRanCleanly(run));
        EXPECT_EQ(run.trace, c.trace);
        ASSERT_FALSE(run.audio.empty());
        std::string report;
        EXPECT_EQ(WaveStreamRunTest::Oracle(run, "wave_fade_oracle.py",
                                            "'" + WaveStreamRunTest::SoundFixture(WaveStreamRunTest::kLongWave) +
                                                "' 2001 500",
                                            report),
                  0)
            << report;
    }
}

namespace WaveStreamRunTest {

// A MIDI object over resource 21 plays from the page's start.
std::string MidiPublication(const std::string& resourceLine)
{
    return Head("") +
           "        events\n"
           "          event 3/0/1 name \"start\"\n"
           "            soundaction 3/4/1 target 2/1/7 action 330 mode 0 wait 0\n"
           "            trigger 3/22/1\n"
           "      midi 2/1/7\n        properties\n          midi number 21 type 8\n"
           "        name \"Tune\"\n" + resourceLine + "\n";
}

} // namespace WaveStreamRunTest

TEST(WaveStreamRun, AnRmidWrappedMidiResourceSoundsAsThePlainFileDoes)
{
    const std::string file = WaveStreamRunTest::SoundFixture("smf0.mid");
    std::vector<std::string> mixes;
    for (const char* how : {"rmid", "file"}) {
        SCOPED_TRACE(how);
        RKTestPlayerOptions options;
        options.input = "5000 quit\n";
        options.captureAudio = true;
        RKTestPlayerResult run = RKTestRunPlayerOnDescription(
            WaveStreamRunTest::MidiPublication(std::string("resource 21 ") + how + " \"" + file + "\""), options);
        ASSERT_TRUE(RKTestRanCleanly(run));
        ASSERT_FALSE(run.audio.empty());
        mixes.push_back(run.audio);
        if (mixes.size() == 2) {
            // The same notes at the same times: the two mixes match, and the
            // tune lasts as long as the file says (3.75 s, and its release).
            std::string report;
            EXPECT_EQ(WaveStreamRunTest::Oracle(run, "wave_fade_oracle.py", "same '" + mixes[0] + "' 3750", report),
                      0)
                << report;
        }
    }
}
