// Wave files of every format sox and ffmpeg write, made at test time, each
// played twice by a headless run: streamed from the file by its name, then
// decoded whole from the publication's own copy; and once more both through
// the wave player. Both plays are compared
// with ffmpeg's decode of the file by correlation, length and level; a
// format no codec decodes, and data its codec cannot decode, stay silent.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "testsupport/RKTestPlayerRun.h"
#include "testsupport/RKTestTempDir.h"

namespace WaveFormatsRunTest {

// The corpus, made once for every case.
const std::string& Corpus()
{
    static RKTestTempDir dir;
    static const bool made =
        std::system(("bash '" + RKTestSourceDir() + "/player/tests/make-wave-corpus.sh' '" + dir.Path() + "'").c_str()) ==
        0;
    static const std::string none;
    return made ? dir.Path() : none;
}

// The first wave streams from the file at 100 ms, the second is the same
// file stored in the publication, decoded whole and played at 1700 ms. With
// the publication's "no DirectSound" behaviour bit (0x1000) both go through the
// wave player instead.
std::string Publication(const std::string& file, bool wavePlayer)
{
    const std::string name = RKTestDescriptionText(file);
    return "container plain version 0x05000110\n"
           "translations\n  text 161 \"Fmt\"\n"
           "publication\n  properties\n    title \"Fmt\"\n    size 160 120\n    window 0x4E\n" +
           std::string(wavePlayer ? "    behaviour 0x1030\n" : "") +
           "  chapter 0/2/1\n    properties\n      window 160 120\n      pagesize 160 120\n"
           "      minimum 160 120\n      title \"Fmt\"\n"
           "    page 0/4/1 name \"First\" content 10\n"
           "      properties rect 0 0 160 120 name \"First\" colour 0x00FFFFFF\n"
           "      sequence 0/12/6\n        properties\n          repeats 0\n          autostart 1\n"
           "          track\n            time 100\n            time 1700\n"
           "            soundaction 3/4/1 target 2/0/5 action 330 mode 0 wait 0\n"
           "            soundaction 3/4/2 target 2/0/7 action 330 mode 0 wait 0\n"
           "        name \"Timing\"\n"
           "      wave 2/0/5\n        properties\n          wave name \"" + name + "\" type 5\n"
           "        name \"Streamed\"\n"
           "      wave 2/0/7\n        properties\n          wave number 9 type 5\n          preload 1\n"
           "        name \"Whole\"\n"
           "resource 9 file \"" + name + "\"\n";
}

} // namespace WaveFormatsRunTest

TEST(WaveFormatsRun, EveryFormatPlaysAsFfmpegDecodesItStreamedWholeAndThroughTheWavePlayer)
{
    struct Case {
        const char* file;
        bool plays;
        bool mono;
    };
    // Rates of 8 to 48 kHz, mono, stereo and more channels (folded to
    // stereo by the speakers' mask, as ffmpeg folds them).
    const Case cases[] = {
        {"u8_m8k", true, true}, {"s16_s44k", true, false}, {"s16x_s44k", true, false},
        {"s24_m16k", true, true}, {"s24x_s48k", true, false}, {"s32_s22k", true, false},
        {"s32x_m32k", true, true}, {"f32_s44k", true, false}, {"f32x_m11k", true, true},
        {"f64_s22k", true, false}, {"f64x_m8k", true, true}, {"s16_51_48k", true, false},
        {"s24x_quad22k", true, false}, {"gsm_m8k", true, true}, {"mp3_s44k", true, false},
        {"mp3_m22k", true, true}, {"mp2_s32k", true, false}, {"msadpcm_s22k", true, false},
        {"msadpcm_m11k", true, true}, {"imaadpcm_m16k", true, true}, {"imaadpcm_s44k", true, false},
        {"yamaha_s22k", true, false}, {"alaw_s8k", true, false}, {"mulaw_m16k", true, true},
        {"g726_m8k", true, true}, {"g723_m8k", true, true}, {"mp3rate_s44k", true, false},
        {"g726x24_m8k", true, true}, {"g726x40_m8k", true, true}, {"g722_m16k", true, true},
        {"ac3_s48k", true, false}, {"flac_s44k", true, false}, {"wmav2_s44k", true, false},
        {"unknown_s44k", false, false}, {"aacraw_s44k", false, false},
    };
    const std::string& corpus = WaveFormatsRunTest::Corpus();
    ASSERT_FALSE(corpus.empty()) << "the corpus could not be made";
    for (const Case& c : cases)
        for (const bool wavePlayer : {false, true}) {
            SCOPED_TRACE(std::string(c.file) + (wavePlayer ? " through the wave player" : " through the channels"));
            const std::string wave = corpus + "/" + c.file + ".wav";
            RKTestPlayerOptions options;
            options.input = "3400 quit\n";
            options.captureAudio = true;
            RKTestPlayerResult run =
                RKTestRunPlayerOnDescription(WaveFormatsRunTest::Publication(wave, wavePlayer), options);
            ASSERT_TRUE(RKTestRanCleanly(run));
            ASSERT_FALSE(run.audio.empty());
            const std::string ref = c.plays ? "'" + corpus + "/" + c.file + ".ref'" : std::string("-");
            // The wave device plays a mono sound on both sides at its own
            // level; the mixer's channels (and ffmpeg) put it 3 dB lower.
            const std::string gain = wavePlayer && c.mono ? " 1.41421" : " 1";
            std::string report;
            EXPECT_EQ(RKTestRunOracle(run,
                                      "/usr/bin/python3 '" + RKTestSourceDir() + "/player/tests/wave_formats_oracle.py' '" +
                                          run.audio + "' " + ref + " 0 1600" + gain + " " + ref + " 1600 3400" + gain,
                                      report),
                      0)
                << report;
        }
}
