// A script opens a sox-made wave by name and plays it through its sound
// object, headless. One run plays a part of it and waits for the end, then
// moves the start with SetPosition and Seek; others fade the playing sound
// to half volume, by the sound's own SetVolume and by the global one.
// Traces are compared exactly and the mixes against the file itself by a
// Python oracle.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "testsupport/RKTestPlayerRun.h"
#include "testsupport/RKTestTempDir.h"

namespace ScriptSoundRunTest {

std::string SoundFixture(const char* name)
{
    const char* folder = std::getenv("RK_SOUND_FIXTURES");
    return std::string(folder ? folder : ".") + "/" + name;
}

// A page whose start runs the first script; the second runs 1.5 s later.
RKTestPlayerResult Run(const std::string& first, const std::string& later)
{
    RKTestPlayerOptions options;
    options.input = "3000 quit\n";
    options.captureAudio = true;
    return RKTestRunPlayerOnDescription(RKTestTwoScriptsPublication("Snd", {"t0", "s"}, first, later, 1500), options);
}

int Oracle(const RKTestPlayerResult& run, const std::string& arguments, std::string& report)
{
    const std::string command = "/usr/bin/python3 '" + RKTestSourceDir() + "/player/tests/script_sound_oracle.py' '" +
                                run.audio + "' '" + SoundFixture("pcm16s44.wav") + "' " + arguments;
    return RKTestRunOracle(run, command, report);
}

} // namespace ScriptSoundRunTest

TEST(ScriptSoundRun, AWaitingPlayHoldsTheScriptForItsPartOfTheFile)
{
    const std::string open = "t0 = new Date().getTime(); s = OpenSound('" +
                             ScriptSoundRunTest::SoundFixture("pcm16s44.wav") + "');";
    const std::string first = open + "Debug.trace(s + '\\n');"
                              "s.Play(1, 100, 0.5, 1.5, 0, 0, true, true);"
                              "Debug.trace('waited ' + Math.floor((new Date().getTime() - t0) / 100) + ' at ' +"
                              " s.GetPosition() + '\\n');";
    const std::string later = "s.SetPosition(2.7); var p = s.GetPosition();"
                              "s.Seek('to', 3); var a = s.GetPosition(); s.Seek('backward', 10); var b = s.GetPosition();"
                              "s.Seek('Forward', 0.25); var c = s.GetPosition(); s.Seek('sideways', 9);"
                              "var d = s.GetPosition(); s.Seek('END'); var e = s.GetPosition();"
                              "Debug.trace('moved ' + p + ' ' + a + ' ' + b + ' ' + c + ' ' + d + ' ' + e + '\\n');";
    RKTestPlayerResult run = ScriptSoundRunTest::Run(first, later);
    ASSERT_TRUE(RKTestRanCleanly(run));
    // One second of sound held the script; positions are the start
    // (SetPosition takes whole seconds; "end" is the start -1 ms).
    EXPECT_EQ(run.trace, "[Sound]\nwaited 10 at 0.5\nmoved 2 3 0 0.25 0.25 -0.001\n");
    ASSERT_FALSE(run.audio.empty());
    std::string report;
    EXPECT_EQ(ScriptSoundRunTest::Oracle(run, "exact 500 1000", report), 0) << report;
}

TEST(ScriptSoundRun, SetVolumeWithASecondArgumentFadesThePlayingSound)
{
    const std::string first = "s = OpenSound('" + ScriptSoundRunTest::SoundFixture("pcm16s44.wav") +
                              "'); s.Play(1, 100); var r = s.SetVolume(50, 1.5);"
                              "Debug.trace(typeof r + '\\n');";
    RKTestPlayerResult run = ScriptSoundRunTest::Run(first, "Debug.trace('volume ' + s.GetVolume() + '\\n');");
    ASSERT_TRUE(RKTestRanCleanly(run));
    EXPECT_EQ(run.trace, "undefined\nvolume 50\n");
    ASSERT_FALSE(run.audio.empty());
    std::string report;
    EXPECT_EQ(ScriptSoundRunTest::Oracle(run, "ramp 1500 2000", report), 0) << report;
}

TEST(ScriptSoundRun, TheGlobalSetVolumeFadesEveryWave)
{
    const std::string first = "s = OpenSound('" + ScriptSoundRunTest::SoundFixture("pcm16s44.wav") +
                              "'); s.Play(1, 100); SetVolume('Wave', 50, 1.5);";
    RKTestPlayerResult run = ScriptSoundRunTest::Run(first, "Debug.trace('wave ' + GetVolume('Wave') + '\\n');");
    ASSERT_TRUE(RKTestRanCleanly(run));
    EXPECT_EQ(run.trace, "wave 50\n");
    ASSERT_FALSE(run.audio.empty());
    std::string report;
    EXPECT_EQ(ScriptSoundRunTest::Oracle(run, "ramp 1500 2000", report), 0) << report;
}
