// The player run headless on a page with a drawn-stream video fitted into
// its rectangle, started by the page's starting action list: sought back by
// a later action, or restarted by a script and looped. The frames show the
// pictures ffmpeg decodes from the same clip for their times; the page's
// synchronisation triggers trace the start and stop events, the script what
// the video's methods answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "testsupport/RKTestHttpServer.h"
#include "testsupport/RKTestPlayerRun.h"
#include "testsupport/RKTestTempDir.h"

namespace {

constexpr int32_t kClipW = 160, kClipH = 120, kClipFrames = 50;
// The video's rectangle is 200 x 120: the clip keeps its aspect, centred.
constexpr int32_t kLeft = 20, kTop = 0;

std::string Fixtures()
{
    const char* dir = std::getenv("RK_VIDEO_FIXTURES");
    return dir ? dir : "";
}

std::string Trace(const char* text)
{
    return RKTestDescriptionText(std::string("Debug.trace('") + text + "\\n');");
}

// seek: the starting list seeks to 200 ms after 1000 ms.
std::string Description(const std::string& clip, bool seek, int32_t loops, const std::string& script,
                        const std::string& flags = "0x0206", const std::string& rect = "0 0 200 120",
                        int32_t type = 6)
{
    std::string d = "container plain version 0x05000110\ntranslations\n  text 161 \"Video\"\n"
                    "publication\n  properties\n    title \"Video\"\n    size 320 240\n    window 0x4E\n"
                    "    behaviour 0x10\n"
                    "  chapter 0/2/1\n    properties\n      window 320 240\n      pagesize 320 240\n"
                    "      minimum 320 240\n      title \"Video\"\n"
                    "    page 0/4/1 name \"First\" content 10\n"
                    "      properties rect 0 0 320 240 name \"First\" colour 0x00FFFFFF\n"
                    "        events\n"
                    "          event 3/0/1 name \"go\"\n"
                    "            videoaction 3/5/1 target 1/5/1 action 320 first 0 second -1 events 1\n";
    if (seek)
        d += "            delay 3/49/1 delay 1000\n"
             "            videoaction 3/5/2 target 1/5/1 action 322 first 200 second 0\n";
    d += "            trigger 3/22/1\n"
         "          event 3/0/2 name \"started\"\n"
         "            scriptaction 3/48/1 text \"" + Trace("start") + "\"\n"
         "            trigger 3/17/1 event 700 source 1/5/1\n"
         "          event 3/0/3 name \"stopped\"\n"
         "            scriptaction 3/48/2 text \"" + Trace("stop") + "\"\n"
         "            trigger 3/17/2 event 701 source 1/5/1\n"
         "      video 1/5/1\n        properties\n          flags " + flags + "\n          loop " + std::to_string(loops) +
         "\n          file\n            name \"" + RKTestDescriptionText(clip) + "\"\n            type " +
         std::to_string(type) + "\n"
         "          active\n            hotspot\n              graphical\n                rect " + rect + "\n"
         "              passthrough 0\n"
         "        name \"Clip\"\n";
    if (!script.empty())
        d += "      definition 0/13/20\n        properties\n          text \"" + RKTestDescriptionText(script) +
             "\"\n        name \"Logic\"\n";
    return d;
}

// The same publication with the clip stored inside it as resource 50, which
// the video names by number.
std::string Stored(std::string d, const std::string& clip)
{
    const std::string translations = "translations\n  text 161 \"Video\"\n";
    const std::string named = "name \"" + RKTestDescriptionText(clip) + "\"\n";
    const size_t at = d.find(translations), name = d.find(named);
    if (at == std::string::npos || name == std::string::npos)
        return std::string();
    d.replace(name, named.size(), "number 50\n            part 0\n");
    d.insert(at + translations.size(), "resource 50 file \"" + RKTestDescriptionText(clip) + "\"\n");
    return d;
}

// ffmpeg's decode of every frame, 0x00RRGGBB.
bool ReadDecoded(const std::string& path, std::vector<std::vector<uint32_t>>& frames)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t frameBytes = size_t(kClipW * kClipH * 4);
    if (bytes.empty() || bytes.size() % frameBytes != 0)
        return false;
    for (size_t at = 0; at < bytes.size(); at += frameBytes) {
        std::vector<uint32_t> f(size_t(kClipW * kClipH));
        for (size_t i = 0; i < f.size(); ++i) {
            const unsigned char* p = &bytes[at + i * 4];
            f[i] = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        }
        frames.push_back(std::move(f));
    }
    return true;
}

// The mean absolute channel difference of the video's area against a decoded frame.
double Distance(const std::vector<uint32_t>& shot, int32_t width, const std::vector<uint32_t>& decoded)
{
    double sum = 0;
    for (int32_t y = 0; y < kClipH; ++y)
        for (int32_t x = 0; x < kClipW; ++x) {
            const uint32_t a = shot[size_t((y + kTop) * width + x + kLeft)], b = decoded[size_t(y * kClipW + x)];
            for (int s = 0; s < 24; s += 8)
                sum += std::abs(int32_t((a >> s) & 0xFF) - int32_t((b >> s) & 0xFF));
        }
    return sum / (kClipW * kClipH * 3);
}

// The decoded frame nearest the clip as the shot shows it at (left, top),
// each pixel drawn scale times over; distance is the mean channel difference.
int32_t BestFrame(const std::vector<std::vector<uint32_t>>& decoded, const std::vector<uint32_t>& shot, int32_t width,
                  int32_t left, int32_t top, int32_t scale, double& distance)
{
    int32_t best = -1;
    distance = 1e9;
    for (int32_t i = 0; i < int32_t(decoded.size()); ++i) {
        double sum = 0;
        for (int32_t y = 0; y < kClipH; ++y)
            for (int32_t x = 0; x < kClipW; ++x) {
                const uint32_t a = shot[size_t((top + y * scale) * width + left + x * scale)];
                const uint32_t b = decoded[size_t(i)][size_t(y * kClipW + x)];
                for (int k = 0; k < 24; k += 8)
                    sum += std::abs(int32_t((a >> k) & 0xFF) - int32_t((b >> k) & 0xFF));
            }
        if (const double d = sum / (kClipW * kClipH * 3); d < distance)
            distance = d, best = i;
    }
    return best;
}

class VideoRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string dir = Fixtures();
        ASSERT_FALSE(dir.empty()) << "RK_VIDEO_FIXTURES is not set";
        clip = dir + "/clip.avi";
        ASSERT_TRUE(ReadDecoded(dir + "/clip_avi.bgr0", decoded));
        ASSERT_EQ(int32_t(decoded.size()), kClipFrames);
    }
    // Each frame up to the end time against the picture expected at its
    // time; the number of frames compared.
    template <class Expected>
    int32_t Compare(const RKTestPlayerResult& run, uint64_t endMs, Expected expected)
    {
        int32_t compared = 0;
        for (const RKTestPlayerFrame& f : run.frames) {
            if (f.timeMs > endMs)
                break;
            int32_t w = 0, h = 0;
            std::vector<uint32_t> rgb;
            EXPECT_TRUE(RKTestReadPng(f.file, w, h, rgb)) << f.file;
            if (w < kLeft + kClipW || h < kTop + kClipH)
                return compared;
            int32_t best = -1;
            double bestDistance = 1e9;
            for (int32_t i = 0; i < int32_t(decoded.size()); ++i)
                if (double d = Distance(rgb, w, decoded[size_t(i)]); d < bestDistance)
                    bestDistance = d, best = i;
            EXPECT_LT(bestDistance, 1.0) << f.file << " at " << f.timeMs;
            EXPECT_EQ(best, expected(int32_t(f.timeMs), best)) << "at " << f.timeMs;
            ++compared;
        }
        return compared;
    }
    // The clip's 40 ms frames from 0, then from the sought 200 ms once the
    // seek at 1000 ms went back; the clip ends at 1000 + 1800 ms.
    int32_t CompareSought(const RKTestPlayerResult& run, bool& wentBack)
    {
        wentBack = false;
        return Compare(run, 2800, [&](int32_t t, int32_t best) {
            if (t == 1000 && best == 5)
                wentBack = true;
            return wentBack ? 5 + (t - 1000) / 40 : t / 40;
        });
    }
    std::string clip;
    std::vector<std::vector<uint32_t>> decoded;
};

} // namespace

TEST_F(VideoRun, ADrawnStreamPlaysTheClipsFramesAndGoesBackWhenSought)
{
    // The clip as a file beside the publication, and stored inside it.
    const std::string beside = Description(clip, true, 0, "");
    for (const std::string& description : {beside, Stored(beside, clip)}) {
        SCOPED_TRACE(description.find("resource 50") == std::string::npos ? "beside" : "stored");
        ASSERT_FALSE(description.empty());
        RKTestPlayerOptions options;
        options.input = "4000 quit\n";
        RKTestPlayerResult run = RKTestRunPlayerOnDescription(description, options);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.trace, "start\nstop\n");
        bool wentBack = false;
        const int32_t compared = CompareSought(run, wentBack);
        EXPECT_GT(compared, 90);
        EXPECT_TRUE(wentBack);
    }
}

TEST_F(VideoRun, QuickTimeMoviesPlayThroughTheMovieLayerAndGoBackWhenSought)
{
    // A MOV (type 11) and an MP4 (type 26) of the clip's picture, opened by
    // the QuickTime stream: their frames as ffmpeg decodes them, the seek to
    // 200 ms at 1000 ms, and the end 1800 ms later.
    const char* movies = std::getenv("RK_MOVIE_FIXTURES");
    ASSERT_NE(movies, nullptr) << "RK_MOVIE_FIXTURES is not set";
    const struct {
        const char* movie;
        const char* decoded;
        int32_t type;
    } cases[] = {{"movie.mov", "movie_mov.bgr0", 11}, {"movie.mp4", "movie_mp4.bgr0", 26}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.movie);
        decoded.clear();
        ASSERT_TRUE(ReadDecoded(std::string(movies) + "/" + c.decoded, decoded));
        ASSERT_EQ(int32_t(decoded.size()), kClipFrames);
        RKTestPlayerOptions options;
        options.input = "4000 quit\n";
        RKTestPlayerResult run = RKTestRunPlayerOnDescription(
            Description(std::string(movies) + "/" + c.movie, true, 0, "", "0x0206", "0 0 200 120", c.type), options);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.trace, "start\nstop\n");
        bool wentBack = false;
        const int32_t compared = CompareSought(run, wentBack);
        // A picture a frame: 25 before the seek, 45 after it.
        EXPECT_GE(compared, 68);
        EXPECT_TRUE(wentBack);
    }
}

TEST_F(VideoRun, ARestartStopsAndStartsAndTwoLoopsPlayTheRangeThreeTimes)
{
    // At 500 ms the script plays again from 0.2 s: a stop and a start; the
    // two loops then replay from 200 ms, each 1800 ms, and the video stops
    // for good at 500 + 3 x 1800 ms.
    const std::string script =
        "var v = FindChild('Clip');"
        "function steps() { wait(0.5); v.Play(0.2);"
        "  Debug.trace('playing ' + v.IsPlaying() + ' ' + v.GetLength() + '\\n');"
        "  wait(6); Debug.trace('after ' + v.IsPlaying() + ' ' + v.GetPosition() + '\\n'); } fork(steps);";
    RKTestPlayerOptions options;
    options.input = "7000 quit\n";
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(Description(clip, false, 2, script), options);
    ASSERT_EQ(run.status, 0) << run.err;
    // The restart's events run before the script goes on.
    EXPECT_EQ(run.trace, "start\nstop\nstart\nplaying true 2\nstop\nafter false 2\n");
    const int32_t compared = Compare(run, 5900, [](int32_t t, int32_t) {
        if (t < 500)
            return t / 40;
        // The pass that loops still shows the last picture.
        if (t > 500 && (t - 500) % 1800 == 0)
            return kClipFrames - 1;
        return 5 + ((t - 500) % 1800) / 40;
    });
    EXPECT_GT(compared, 140);
}

TEST_F(VideoRun, AWindowPresentationCentresALargerClipInItsChildWindow)
{
    // Scale mode 3 in a 100 x 80 rectangle at (40, 30): the window covers
    // the rectangle and shows the clip's middle, cut by 30 and 20 pixels.
    RKTestPlayerOptions options;
    options.input = "3000 quit\n";
    RKTestPlayerResult run =
        RKTestRunPlayerOnDescription(Description(clip, false, 0, "", "0x0013", "40 30 140 110"), options);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.trace, "start\nstop\n");
    int32_t compared = 0, previous = -1;
    for (const RKTestPlayerFrame& f : run.frames) {
        if (f.timeMs > 1900)
            break;
        int32_t w = 0, h = 0;
        std::vector<uint32_t> rgb;
        ASSERT_TRUE(RKTestReadPng(f.file, w, h, rgb)) << f.file;
        int32_t best = -1;
        double bestDistance = 1e9;
        for (int32_t i = 0; i < kClipFrames; ++i) {
            double sum = 0;
            for (int32_t y = 0; y < 80; ++y)
                for (int32_t x = 0; x < 100; ++x) {
                    const uint32_t a = rgb[size_t((y + 30) * w + x + 40)];
                    const uint32_t b = decoded[size_t(i)][size_t((y + 20) * kClipW + x + 30)];
                    for (int s = 0; s < 24; s += 8)
                        sum += std::abs(int32_t((a >> s) & 0xFF) - int32_t((b >> s) & 0xFF));
                }
            if (double d = sum / (100 * 80 * 3); d < bestDistance)
                bestDistance = d, best = i;
        }
        if (bestDistance > 1.0)
            continue; // the window is not up yet
        EXPECT_GE(best, previous) << "at " << f.timeMs;
        previous = best;
        ++compared;
        // Outside the rectangle the page stays white.
        EXPECT_EQ(rgb[size_t(29 * w + 39)], 0xFFFFFFu) << f.file;
        EXPECT_EQ(rgb[size_t(110 * w + 140)], 0xFFFFFFu) << f.file;
    }
    EXPECT_GT(compared, 20);
    EXPECT_GT(previous, 30);
}

TEST_F(VideoRun, AQuickTimeWindowPresentationPlaysOnTheVideosIdleMessages)
{
    // The QuickTime window player runs its movie only when given the idle
    // message: the video's updates send it while the movie plays, so the
    // child window, at the movie's own size, shows its pictures in order as
    // ffmpeg decodes them, and the end comes once.
    const char* movies = std::getenv("RK_MOVIE_FIXTURES");
    ASSERT_NE(movies, nullptr) << "RK_MOVIE_FIXTURES is not set";
    decoded.clear();
    ASSERT_TRUE(ReadDecoded(std::string(movies) + "/movie_mov.bgr0", decoded));
    ASSERT_EQ(int32_t(decoded.size()), kClipFrames);
    RKTestPlayerOptions options;
    options.input = "3000 quit\n";
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(
        Description(std::string(movies) + "/movie.mov", false, 0, "", "0x0012", "0 0 160 120", 11), options);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.trace, "start\nstop\n");
    int32_t compared = 0, previous = -1;
    for (const RKTestPlayerFrame& f : run.frames) {
        if (f.timeMs > 1900)
            break;
        int32_t w = 0, h = 0;
        std::vector<uint32_t> rgb;
        ASSERT_TRUE(RKTestReadPng(f.file, w, h, rgb)) << f.file;
        double bestDistance = 0;
        const int32_t best = BestFrame(decoded, rgb, w, 0, 0, 1, bestDistance);
        if (bestDistance > 1.0)
            continue; // the window is not up yet
        EXPECT_GE(best, previous) << "at " << f.timeMs;
        previous = best;
        ++compared;
    }
    EXPECT_GT(compared, 20);
    EXPECT_GT(previous, 30) << "the movie did not run on";
}

TEST_F(VideoRun, FlcAndFliAnimationsPlayThroughTheAnimationStream)
{
    // Both kinds are type 7; an FLC's frames last 40 ms, these FLI ones
    // five 1/70 s ticks. Scale mode 2 fits them as it fits the clip.
    const struct {
        const char* clip;
        int32_t frames;
        double frameMs;
    } cases[] = {{"clip.flc", 25, 40}, {"clip.fli", 14, 1000.0 / 14}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clip);
        std::string base = c.clip;
        base[base.find('.')] = '_';
        decoded.clear();
        ASSERT_TRUE(ReadDecoded(Fixtures() + "/" + base + ".bgr0", decoded));
        ASSERT_EQ(int32_t(decoded.size()), c.frames);
        RKTestPlayerOptions options;
        options.input = "2000 quit\n";
        RKTestPlayerResult run = RKTestRunPlayerOnDescription(
            Description(Fixtures() + "/" + c.clip, false, 0, "", "0x0206", "0 0 200 120", 7), options);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.trace, "start\nstop\n");
        const int32_t compared = Compare(run, uint64_t(c.frames * c.frameMs) - 1,
                                         [&](int32_t t, int32_t) { return int32_t(t / c.frameMs); });
        EXPECT_GT(compared, c.frames * c.frameMs / 20);
    }
}

TEST_F(VideoRun, AChangedVariableInTheFileNameReopensTheVideoAndPlaysOn)
{
    // The file name is a script variable's value. At 600 ms the script
    // points it at the FLC animation: the playing clip stops, the
    // animation opens and plays from its start.
    std::vector<std::vector<uint32_t>> clipFrames = decoded, animationFrames;
    ASSERT_TRUE(ReadDecoded(Fixtures() + "/clip_flc.bgr0", animationFrames));
    const std::string script = "var clipName = '" + clip + "';"
                               "function steps() { wait(0.6); clipName = '" + Fixtures() + "/clip.flc'; } fork(steps);";
    RKTestPlayerOptions options;
    options.input = "2500 quit\n";
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(Description("<clipName>", false, 0, script), options);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.trace, "start\nstop\nstart\nstop\n");
    int32_t before = 0, after = 0;
    for (const RKTestPlayerFrame& f : run.frames) {
        if (f.timeMs >= 1600)
            break;
        int32_t w = 0, h = 0;
        std::vector<uint32_t> rgb;
        ASSERT_TRUE(RKTestReadPng(f.file, w, h, rgb)) << f.file;
        const int32_t t = int32_t(f.timeMs);
        if (t == 0)
            continue; // the variable is there once the page's script ran, after the page started
        if (t < 600) {
            EXPECT_LT(Distance(rgb, w, clipFrames[size_t(t / 40)]), 1.0) << "at " << t;
            ++before;
        } else {
            EXPECT_LT(Distance(rgb, w, animationFrames[size_t((t - 600) / 40)]), 1.0) << "at " << t;
            ++after;
        }
    }
    EXPECT_GT(before, 10);
    EXPECT_GT(after, 20);
}

TEST_F(VideoRun, AnOverlayPresentationShowsTheClipOverThePage)
{
    // Neither the drawn-stream nor the window bit: presentation 1, the
    // stream on the display's overlay, placed in screen coordinates over
    // the window and shown where the page holds the key colour. Had the
    // overlay been refused, the page would show the key for the 250 ms
    // grace before the session's overlay took over; a destination a pixel
    // too large would stretch the clip past the key painted for it.
    // The second run moves the window while the clip plays: the overlay,
    // placed on the screen, must follow it.
    // Screens presented at the move's own time, before the player has taken
    // the notice, show the overlay where the window was.
    for (const uint64_t moveMs : {uint64_t(0), uint64_t(700)}) {
    SCOPED_TRACE(moveMs);
    RKTestPlayerOptions options;
    options.input = moveMs ? std::to_string(moveMs) + " window 300 200\n2500 quit\n" : "2500 quit\n";
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(Description(clip, false, 0, "", "0x0006"), options);
    ASSERT_EQ(run.status, 0) << run.err;
    run.frames.erase(std::remove_if(run.frames.begin(), run.frames.end(),
                                    [&](const RKTestPlayerFrame& f) { return moveMs && f.timeMs == moveMs; }),
                     run.frames.end());
    EXPECT_EQ(run.trace, "start\nstop\n");
    // The clip's 40 ms frames from the first, every one the new picture
    // (the overlay flips only when a frame was decoded), as the overlay's
    // YUY2 holds them.
    decoded.clear();
    ASSERT_TRUE(ReadDecoded(Fixtures() + "/clip_avi_yuyv.bgr0", decoded));
    ASSERT_EQ(int32_t(decoded.size()), kClipFrames);
    // The first capture is the screen the moment the overlay is shown,
    // before the page's first pass has painted the key under it.
    RKTestPlayerResult shown = run;
    ASSERT_FALSE(shown.frames.empty());
    shown.frames.erase(shown.frames.begin());
    const int32_t compared = Compare(shown, 1960, [](int32_t t, int32_t) { return t / 40; });
    EXPECT_GT(compared, 45);
    int32_t white = 0;
    for (const RKTestPlayerFrame& f : run.frames) {
        int32_t w = 0, h = 0;
        std::vector<uint32_t> rgb;
        ASSERT_TRUE(RKTestReadPng(f.file, w, h, rgb)) << f.file;
        // Beside the fitted clip, and under it, the page stays white.
        for (const auto& [x, y] : {std::pair{kLeft - 1, 60}, std::pair{kLeft + kClipW, 60}, std::pair{100, kClipH}})
            EXPECT_EQ(rgb[size_t(y * w + x)], 0xFFFFFFu) << "at " << f.timeMs << " (" << x << ", " << y << ")";
        ++white;
    }
    EXPECT_GT(white, 45);
    }
}

TEST_F(VideoRun, AnOverlayFollowsTheWindowAfterTheClipHasEnded)
{
    // No frame comes to place the overlay again: only the window's notice
    // has the last picture shown where the window now is.
    RKTestPlayerOptions options;
    options.input = "2300 window 300 200\n2800 quit\n";
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(Description(clip, false, 0, "", "0x0006"), options);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.trace, "start\nstop\n");
    decoded.clear();
    ASSERT_TRUE(ReadDecoded(Fixtures() + "/clip_avi_yuyv.bgr0", decoded));
    ASSERT_EQ(int32_t(decoded.size()), kClipFrames);
    ASSERT_FALSE(run.frames.empty());
    const RKTestPlayerFrame& last = run.frames.back();
    EXPECT_GT(last.timeMs, 2300u) << "nothing was shown again after the move";
    int32_t w = 0, h = 0;
    std::vector<uint32_t> rgb;
    ASSERT_TRUE(RKTestReadPng(last.file, w, h, rgb)) << last.file;
    EXPECT_LT(Distance(rgb, w, decoded.back()), 1.0) << last.file;
}

#ifdef RK_VIDEO_DEMO_IN_BUILD
struct DemoShot {
    uint64_t timeMs;
    std::vector<uint32_t> rgb;
    int32_t width;
};

// The demo run with its input, every capture read.
std::vector<DemoShot> RunVideoDemo(const std::string& input)
{
    RKTestPlayerOptions options;
    options.arguments = {RKTestInBuild(RK_VIDEO_DEMO_IN_BUILD)};
    options.input = input;
    RKTestPlayerResult run = RKTestRunPlayer(options);
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<DemoShot> shots;
    for (const RKTestPlayerFrame& f : run.frames) {
        DemoShot s{f.timeMs, {}, 0};
        int32_t h = 0;
        EXPECT_TRUE(RKTestReadPng(f.file, s.width, h, s.rgb)) << f.file;
        EXPECT_GE(h, 210);
        if (h >= 210)
            shots.push_back(std::move(s));
    }
    return shots;
}

// The mean difference of two captures inside the videos' rectangle (40, 30)-(280, 210).
double DemoDifference(const DemoShot& a, const DemoShot& b)
{
    double sum = 0;
    for (int32_t y = 30; y < 210; ++y)
        for (int32_t x = 40; x < 280; ++x) {
            const uint32_t p = a.rgb[size_t(y * a.width + x)], q = b.rgb[size_t(y * b.width + x)];
            for (int s = 0; s < 24; s += 8)
                sum += std::abs(int32_t((p >> s) & 0xFF) - int32_t((q >> s) & 0xFF));
        }
    return sum / (240 * 180 * 3);
}

// The last capture at or before t.
const DemoShot* DemoShotAt(const std::vector<DemoShot>& shots, uint64_t t)
{
    const DemoShot* last = nullptr;
    for (const DemoShot& s : shots)
        if (s.timeMs <= t)
            last = &s;
    return last;
}

// Both demo clips last 2 s: the page two seconds on shows the picture of
// two seconds before, give or take the frame the restart waited for; a
// second apart the pictures differ. Checked from `from` to `to`.
void ExpectDemoClipLoops(const std::vector<DemoShot>& shots, uint64_t from, uint64_t to, uint64_t slack)
{
    int32_t compared = 0;
    for (uint64_t t = from; t + 2000 < to; t += 250) {
        const DemoShot* later = DemoShotAt(shots, t + 2000);
        ASSERT_NE(later, nullptr);
        double best = 1e9;
        for (uint64_t u = t - slack; u <= t + slack; u += 20)
            if (const DemoShot* s = DemoShotAt(shots, u))
                best = std::min(best, DemoDifference(*s, *later));
        EXPECT_LT(best, 0.5) << "at " << t;
        ++compared;
    }
    EXPECT_GT(compared, 6);
    ASSERT_NE(DemoShotAt(shots, from), nullptr);
    ASSERT_NE(DemoShotAt(shots, from + 1000), nullptr);
    EXPECT_GT(DemoDifference(*DemoShotAt(shots, from), *DemoShotAt(shots, from + 1000)), 1.0);
}

TEST(VideoDemo, TheStoredClipPlaysWithThePageAndLoops)
{
    ExpectDemoClipLoops(RunVideoDemo("4600 quit\n"), 300, 4500, 80);
}

TEST(VideoDemo, TheSecondPagePlaysTheStoredFlashVideoAndLoops)
{
    // The right arrow turns to the Flash page: its clip plays where the
    // first one did, a picture the first page never showed at that time.
    const std::vector<DemoShot> shots = RunVideoDemo("500 key 0x27\n5600 quit\n");
    ExpectDemoClipLoops(shots, 1300, 5500, 120);
    // The first page's clip at 1300 ms shows its picture of 1300 ms, which
    // the Flash clip, started later, cannot show then.
    const std::vector<DemoShot> first = RunVideoDemo("1400 quit\n");
    ASSERT_NE(DemoShotAt(first, 1300), nullptr);
    EXPECT_GT(DemoDifference(*DemoShotAt(first, 1300), *DemoShotAt(shots, 1300)), 1.0);
}
#endif

TEST_F(VideoRun, AFlashVideoByWebAddressIsFetchedAsMediaAndPlays)
{
    // An FLV served on loopback, named by its address: drawn or in a window,
    // the Flash classes fetch it once as media and play it; its length is
    // the fixed one of an address (268,435,440 ms) and the picture at 500 ms
    // is the clip's. A site that drops the connection plays nothing and the
    // video stops at once.
    std::ifstream in(Fixtures() + "/clipsnd.flv", std::ios::binary);
    RKTestHttpServer::Response flv;
    flv.body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    ASSERT_GT(flv.body.size(), 1000u);
    RKTestHttpServer server;
    server.Serve("/clip.flv", flv);
    RKTestHttpServer::Response cut = flv;
    cut.dropAfter = flv.body.size() / 4;
    server.Serve("/cut.flv", cut);
    std::vector<std::vector<uint32_t>> clipFrames;
    ASSERT_TRUE(ReadDecoded(Fixtures() + "/clipsnd_flv.bgr0", clipFrames));
    const std::string script =
        "var v = FindChild('Clip');"
        "function steps() { wait(0.5); Debug.trace('after ' + v.IsPlaying() + ' ' + v.GetLength() + '\\n'); }"
        "fork(steps);";
    for (const char* flags : {"0x0206", "0x0012"}) {
        SCOPED_TRACE(flags);
        const bool drawn = std::string(flags) == "0x0206";
        const char* rect = drawn ? "0 0 320 240" : "0 0 160 120";
        RKTestPlayerOptions options;
        options.input = "1000 quit\n";
        RKTestPlayerResult run = RKTestRunPlayerOnDescription(
            Description(server.Url("/clip.flv"), false, 0, script, flags, rect, 28), options);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.trace, "start\nafter true 268435\n");
        const RKTestPlayerFrame* at = nullptr;
        for (const RKTestPlayerFrame& f : run.frames)
            if (f.timeMs <= 500)
                at = &f;
        ASSERT_NE(at, nullptr);
        int32_t w = 0, h = 0;
        std::vector<uint32_t> rgb;
        ASSERT_TRUE(RKTestReadPng(at->file, w, h, rgb));
        double distance = 0;
        const int32_t best = BestFrame(clipFrames, rgb, w, 0, 0, drawn ? 2 : 1, distance);
        EXPECT_LT(distance, 1.0);
        EXPECT_NEAR(best, int32_t(at->timeMs / 40), 1) << "the picture at " << at->timeMs << " ms";

        RKTestPlayerResult dropped = RKTestRunPlayerOnDescription(
            Description(server.Url("/cut.flv"), false, 0, script, flags, rect, 28), options);
        ASSERT_EQ(dropped.status, 0) << dropped.err;
        EXPECT_EQ(dropped.trace, "start\nstop\nafter false 268435\n");
    }
    EXPECT_EQ(server.RequestCount("/clip.flv"), 2) << "once a run";
}

TEST_F(VideoRun, AnFlvPlaysThroughTheFlashClassesDrawnAndInAWindow)
{
    // An FLV (type 28) with sound, drawn into the page by the Flash stream
    // and, in a window presentation, painted by the Flash window player:
    // the pictures ffmpeg decodes, in order and on time (the player movie
    // takes each command a tick after it is written), the drawn one sought
    // back to 200 ms at 1000 ms; one start and one stop each.
    const std::string flv = Fixtures() + "/clipsnd.flv";
    decoded.clear();
    ASSERT_TRUE(ReadDecoded(Fixtures() + "/clipsnd_flv.bgr0", decoded));
    ASSERT_EQ(int32_t(decoded.size()), kClipFrames);
    const struct {
        const char* flags;
        const char* rect;
        bool seek;
        int32_t scale;
    } cases[] = {{"0x0206", "0 0 320 240", true, 2}, {"0x0012", "0 0 160 120", false, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        RKTestPlayerOptions options;
        options.input = "3500 quit\n";
        RKTestPlayerResult run =
            RKTestRunPlayerOnDescription(Description(flv, c.seek, 0, "", c.flags, c.rect, 28), options);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.trace, "start\nstop\n");
        int32_t compared = 0, previous = -1;
        bool wentBack = false;
        for (const RKTestPlayerFrame& f : run.frames) {
            if (f.timeMs > 1900 + (c.seek ? 900 : 0))
                break;
            int32_t w = 0, h = 0;
            std::vector<uint32_t> rgb;
            ASSERT_TRUE(RKTestReadPng(f.file, w, h, rgb)) << f.file;
            // The stream's frame is the Flash movie's 320 x 240: the clip fills it.
            double bestDistance = 0;
            const int32_t best = BestFrame(decoded, rgb, w, 0, 0, c.scale, bestDistance);
            if (bestDistance > 1.0)
                continue; // nothing shown yet
            if (c.seek && !wentBack && f.timeMs >= 1000 && best <= 6 && previous > 20)
                wentBack = true;
            const int32_t t = int32_t(f.timeMs) - (wentBack ? 1000 - 200 : 0);
            EXPECT_GE(best, t / 40 - 1) << "at " << f.timeMs;
            EXPECT_LE(best, t / 40) << "at " << f.timeMs;
            previous = best;
            ++compared;
        }
        EXPECT_GT(compared, 20);
        EXPECT_EQ(wentBack, c.seek);
    }
}
