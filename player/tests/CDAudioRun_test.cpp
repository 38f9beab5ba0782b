// A disc's audio played by a headless run: the tracks copied as sound files
// into a folder (made by sox at test time in three formats and rates), and a
// disc image read through libcdio's image driver as a drive would be. The
// scripts play ranges, repeats and stops; an oracle finds each tone in the
// run's mix at its time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "testsupport/RKTestPlayerRun.h"
#include "testsupport/RKTestTempDir.h"

namespace CDAudioRunTest {


RKTestPlayerResult RunCD(const std::string& first, const std::string& later, int laterMs, int quitMs,
                       const std::string& setting)
{
    RKTestPlayerOptions options;
    options.input = std::to_string(quitMs) + " quit\n";
    options.captureAudio = true;
    options.environment.push_back(setting);
    return RKTestRunPlayerOnDescription(RKTestTwoScriptsPublication("CD", {"c"}, first, later, laterMs), options);
}

void ExpectTones(const RKTestPlayerResult& run, const std::string& segments)
{
    ASSERT_FALSE(run.audio.empty());
    const std::string command = "/usr/bin/python3 '" + RKTestSourceDir() + "/player/tests/cd_audio_oracle.py' '" +
                                run.audio + "' " + segments;
    std::string report;
    EXPECT_EQ(RKTestRunOracle(run, command, report), 0) << segments << "\n" << report;
}

// Track 1 440 Hz for 2 s (WAVE), track 2 660 Hz for 1.5 s (FLAC), track 3
// 880 Hz for 1.5 s (Ogg Vorbis, mono at 22,050 Hz).
void MakeTracks(const RKTestTempDir& folder)
{
    const std::string dir = folder.Path();
    const std::string made = RKTestCommandOutput(
        "cd '" + dir + "' && sox -n -r 44100 -c 2 -b 16 track01.wav synth 2 sine 440 vol 0.5 &&"
        " sox -n -r 44100 -c 2 -b 16 Track02.flac synth 1.5 sine 660 vol 0.5 &&"
        " sox -n -r 22050 -c 1 track03.ogg synth 1.5 sine 880 vol 0.5 && echo made");
    ASSERT_EQ(made, "made\n");
}

// A disc image: a raw little-endian 16-bit stereo track file and its cue
// sheet, track 1 330 Hz and track 2 550 Hz, one second each.
std::string MakeImage(const RKTestTempDir& folder)
{
    std::string bin;
    for (double hz : {330.0, 550.0}) {
        for (int i = 0; i < 44100; ++i) {
            const auto v = int16_t(std::lround(12000.0 * std::sin(2.0 * M_PI * hz * i / 44100.0)));
            for (int side = 0; side < 2; ++side) {
                bin.push_back(char(uint16_t(v) & 0xFF));
                bin.push_back(char(uint16_t(v) >> 8));
            }
        }
    }
    folder.Write("disc.bin", bin);
    return folder.Write("disc.cue", "FILE \"disc.bin\" BINARY\n"
                                    "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                                    "  TRACK 02 AUDIO\n    INDEX 01 00:01:00\n");
}

} // namespace CDAudioRunTest

TEST(CDAudioRun, TracksInAFolderPlayTheirRangesRepeatsAndStops)
{
    using namespace CDAudioRunTest;
    RKTestTempDir tracks;
    MakeTracks(tracks);
    const std::string setting = "RK_CD_TRACKS=" + tracks.Path();
    struct Case {
        const char* first;
        const char* later;
        int laterMs, quitMs;
        const char* trace;
        const char* segments;
    } cases[] = {
        // A track alone: the play ends with it, before the next track.
        {"c = PlayCDTrack(2); Debug.trace(c.IsPlaying() + ' ' + CreateCDPlayer().GetTrackLength(1) + ' ');", "",
         100, 2600, "true 2 ", "0:1500:660 1500:2500:0"},
        // Played twice, the second time on the first's completion.
        {"PlayCDTrack(3, 2);", "", 100, 3600, "", "0:1500:880 1500:3000:880 3000:3500:0"},
        // From 1 s into track 1 to 3 s after its start, into track 2.
        {"c = CreateCDPlayer(); c.Play(1, 1, 100, 1, 3);", "", 100, 2600, "", "0:1000:440 1000:2000:660 2000:2500:0"},
        // Stopped half way.
        {"c = CreateCDPlayer(); c.Play(3);", "c.Stop(); Debug.trace(c.IsPlaying());", 500, 2000, "false",
         "0:500:880 500:1900:0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        RKTestPlayerResult run = RunCD(c.first, c.later, c.laterMs, c.quitMs, setting);
        ASSERT_TRUE(RKTestRanCleanly(run));
        EXPECT_EQ(run.trace, c.trace);
        ExpectTones(run, c.segments);
    }
}

TEST(CDAudioRun, ADiscImagePlaysThroughTheDriveReader)
{
    using namespace CDAudioRunTest;
    RKTestTempDir folder;
    const std::string cue = MakeImage(folder);
    RKTestPlayerResult run = RunCD("c = PlayCDTrack(2); var d = CreateCDPlayer();"
                                 "Debug.trace(d.GetTrackLength(1) + ' ' + d.GetTrackLength(2));",
                                 "", 100, 1600, "RK_CD_DEVICE=" + cue);
    ASSERT_TRUE(RKTestRanCleanly(run));
    EXPECT_EQ(run.trace, "1 1");
    ExpectTones(run, "0:1000:550 1000:1500:0");
}

TEST(CDAudioRun, WithoutADiscOrTracksNothingPlays)
{
    using namespace CDAudioRunTest;
    RKTestTempDir empty;
    empty.Write("notes.txt", "no tracks here");
    RKTestPlayerResult run = RunCD("c = PlayCDTrack(1); Debug.trace(c.IsPlaying() + ' ' + CreateCDPlayer().GetTrackLength(1));",
                                 "", 100, 600, "RK_CD_TRACKS=" + empty.Path());
    ASSERT_TRUE(RKTestRanCleanly(run));
    EXPECT_EQ(run.trace, "false -1");
    ExpectTones(run, "0:500:0");
}
