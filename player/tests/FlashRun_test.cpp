// Flash movies played headless through a page's video object: Ruffle in the
// web engine, its sound in the player's mix. The movie (make-swf-movies.py's
// tone.swf) moves a blue square 8 movie pixels a frame at 10 frames a second
// and starts a 0.5 s 660 Hz tone on frame 5; the frames tell when the movie
// started, and the oracle (numpy's FFT over the capture) tells where the
// tone is and what it is.
#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport/RKTestHttpServer.h"
#include "testsupport/RKTestPlayerRun.h"
#include "testsupport/RKTestTempDir.h"
#include "testsupport/RKTestWritePublication.h"

namespace {

std::string Fixtures()
{
    const char* dir = std::getenv("RK_VIDEO_FIXTURES");
    return dir ? dir : "";
}

// The object's rectangle: the 160 x 120 movie drawn 1.5 times over.
constexpr int32_t kLeft = 40, kTop = 30;
constexpr double kScale = 1.5;
constexpr int32_t kFramePeriodMs = 100, kToneFrame = 5, kToneMs = 500, kToneHz = 660;
// The most a tone can come after its frame: Ruffle mixes 2,048-frame
// buffers (46 ms) one ahead, and the player steps the movie once a frame
// period, so a buffer may be handed over up to a period after its time.
constexpr int32_t kMostLateMs = 46 + kFramePeriodMs;

// STOP_MS > 0: a later action stops the video that many ms after the page starts.
std::string Description(const std::string& movie, int32_t stopMs)
{
    std::string d = "container plain version 0x05000110\ntranslations\n  text 161 \"Flash\"\n"
                    "publication\n  properties\n    title \"Flash\"\n    size 320 240\n    window 0x4E\n"
                    "    behaviour 0x10\n"
                    "  chapter 0/2/1\n    properties\n      window 320 240\n      pagesize 320 240\n"
                    "      minimum 320 240\n      title \"Flash\"\n"
                    "    page 0/4/1 name \"First\" content 10\n"
                    "      properties rect 0 0 320 240 name \"First\" colour 0x00201040\n"
                    "        events\n"
                    "          event 3/0/1 name \"go\"\n"
                    "            videoaction 3/5/1 target 1/5/1 action 320 first 0 second -1 events 1\n";
    if (stopMs > 0)
        d += "            delay 3/49/1 delay " + std::to_string(stopMs) +
             "\n            videoaction 3/5/2 target 1/5/1 action 321 first 0 second 0\n";
    d += "            trigger 3/22/1\n"
         "      video 1/5/1\n        properties\n          flags 0x0206\n          loop -1\n"
         "          file\n            name \"" + RKTestDescriptionText(movie) + "\"\n            type 28\n"
         "          active\n            hotspot\n              graphical\n                rect 40 30 280 210\n"
         "              passthrough 0\n"
         "        name \"Movie\"\n";
    return d;
}

struct Stretch {
    int32_t from = 0, to = 0, hz = 0;
};

std::vector<Stretch> Stretches(const RKTestPlayerResult& run)
{
    std::string report;
    const std::string command = "/usr/bin/python3 '" + RKTestSourceDir() + "/player/tests/flash_sound_oracle.py' '" +
                                run.audio + "'";
    EXPECT_EQ(RKTestRunOracle(run, command, report), 0) << report;
    std::vector<Stretch> out;
    std::istringstream lines(report);
    Stretch s;
    while (lines >> s.from >> s.to >> s.hz)
        out.push_back(s);
    return out;
}

// The movie frame each presented frame shows (from where the square's left
// edge is on its middle row), and from those the bounds of the time the
// movie's frame 0 was first shown: each frame k shown at T says the start
// lies in (T - (k + 1) periods, T - k periods].
struct Start {
    int64_t after = -1000000, atMost = 1000000;
    int32_t shown = 0; // frames in which the square was found
    int32_t lastFrame = -1;
};

Start MovieStart(const RKTestPlayerResult& run, uint64_t untilMs)
{
    Start start;
    const int32_t row = kTop + int32_t(70 * kScale);
    for (const RKTestPlayerFrame& f : run.frames) {
        if (f.timeMs > untilMs)
            break;
        int32_t w = 0, h = 0;
        std::vector<uint32_t> rgb;
        if (!RKTestReadPng(f.file, w, h, rgb) || h <= row)
            continue;
        int32_t edge = -1;
        for (int32_t x = kLeft; x < kLeft + 240 && x < w; ++x)
            if (rgb[size_t(row * w + x)] == 0x0000FF) {
                edge = x;
                break;
            }
        if (edge < 0)
            continue;
        // Left edge at 10 + 8 k movie pixels.
        const double k = ((edge - kLeft) / kScale - 10) / 8;
        const int32_t frame = int32_t(k + 0.5);
        EXPECT_NEAR(k, frame, 0.1) << f.file << " at " << f.timeMs;
        // The movie is white round the square.
        EXPECT_EQ(rgb[size_t((kTop + 10) * w + kLeft + 10)], 0xFFFFFFu) << f.file;
        EXPECT_EQ(rgb[size_t((kTop - 2) * w + kLeft + 10)], 0x401020u) << "outside the rectangle: the page";
        ++start.shown;
        start.lastFrame = frame;
        start.after = std::max<int64_t>(start.after, int64_t(f.timeMs) - (frame + 1) * kFramePeriodMs);
        start.atMost = std::min<int64_t>(start.atMost, int64_t(f.timeMs) - frame * kFramePeriodMs);
    }
    return start;
}

class FlashRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string dir = Fixtures();
        ASSERT_FALSE(dir.empty()) << "RK_VIDEO_FIXTURES is not set";
        movie = dir + "/flash/tone.swf";
    }
    RKTestPlayerResult Run(int32_t stopMs, int32_t quitMs)
    {
        RKTestPlayerOptions options;
        options.input = std::to_string(quitMs) + " quit\n";
        options.captureAudio = true;
        return RKTestRunPlayerOnDescription(Description(movie, stopMs), options);
    }
    std::string movie;
};

} // namespace

TEST_F(FlashRun, TheMoviesSoundPlaysInTheMixFromItsFrame)
{
    // Quit before the movie loops (20 frames) and sounds again.
    const RKTestPlayerResult run = Run(0, 2300);
    ASSERT_EQ(run.status, 0) << run.err;
    // Up to the loop back to frame 0 (20 frames).
    const Start start = MovieStart(run, 2000);
    ASSERT_GT(start.shown, 15) << "the movie's frames show in the object's rectangle";
    ASSERT_LE(start.after + 1, start.atMost) << "the frames disagree about when the movie started";
    const std::vector<Stretch> sound = Stretches(run);
    ASSERT_EQ(sound.size(), 1u) << "one tone and silence round it";
    const Stretch& tone = sound[0];
    EXPECT_NEAR(tone.hz, kToneHz, 3);
    EXPECT_NEAR(tone.to - tone.from, kToneMs, 3) << "the whole tone, without gaps";
    const int64_t due = start.after + 1 + kToneFrame * kFramePeriodMs;
    EXPECT_GE(tone.from, due) << "the tone comes with its frame (movie started in (" << start.after << ", "
                              << start.atMost << "])";
    EXPECT_LE(tone.from, start.atMost + kToneFrame * kFramePeriodMs + kMostLateMs);
    // Two runs mix the same.
    const RKTestPlayerResult again = Run(0, 2300);
    const std::vector<Stretch> soundAgain = Stretches(again);
    ASSERT_EQ(soundAgain.size(), 1u);
    EXPECT_EQ(soundAgain[0].from, tone.from);
    EXPECT_EQ(soundAgain[0].to, tone.to);
}

TEST_F(FlashRun, StoppingTheMovieCutsItsSound)
{
    // Stopped 200 ms into the tone's 500: the tone ends then, the picture
    // holds, and nothing sounds afterwards.
    const int32_t stopMs = 100 + (kToneFrame + 2) * kFramePeriodMs;
    const RKTestPlayerResult run = Run(stopMs, 3000);
    ASSERT_EQ(run.status, 0) << run.err;
    const Start start = MovieStart(run, 3000);
    ASSERT_GT(start.shown, 5);
    EXPECT_LE(start.lastFrame, (stopMs - start.after) / kFramePeriodMs) << "the picture holds once stopped";
    const std::vector<Stretch> sound = Stretches(run);
    ASSERT_EQ(sound.size(), 1u);
    EXPECT_NEAR(sound[0].hz, kToneHz, 3);
    EXPECT_GE(sound[0].to, stopMs);
    EXPECT_LE(sound[0].to, stopMs + kMostLateMs);
    EXPECT_LT(sound[0].to - sound[0].from, kToneMs - 100);
}

namespace {

// A browser object whose stored page is a Flash movie (type 19) beside the
// publication: moving.swf, a red bar at (0, 0)-(40, 20) of 160 x 120 and a
// blue square whose left edge is at 10 + 16 k on frame k (10 a second).
std::string BrowserDescription(bool frame)
{
    return "container plain version 0x05000110\ntranslations\n  text 161 \"Browser\"\n"
           "  text 2637 \"NO BROWSER HERE\"\n"
           "publication\n  properties\n    title \"Browser\"\n    size 320 240\n    window 0x4E\n"
           "    behaviour 0x10\n"
           "  chapter 0/2/1\n    properties\n      window 320 240\n      pagesize 320 240\n"
           "      minimum 320 240\n      title \"Browser\"\n"
           "    page 0/4/1 name \"First\" content 10\n"
           "      properties rect 0 0 320 240 name \"First\" colour 0x00808080\n"
           "      browser 1/17/1\n        properties\n"
           "          graphical\n            rect 40 40 280 200\n"
           "          navigate 1\n"
           "          page\n            name \"moving.swf\"\n            part -2\n            type 19\n" +
           std::string(frame ? "" : "          border 0\n          status 0\n") +
           "          external 1\n"
           "          text \"\"\n";
}

// button.swf in a browser without border or status line: the host window
// (39, 40, 240 x 160) shows the 160 x 120 movie stretched to fit (1.5 times
// across, 4/3 down), so its green button (60, 40)-(100, 80) covers
// (129, 93)-(189, 147) of the page.
// The page traces the two variables the movie's calls set, at TRACE_MS;
// without FRAME_VARIABLE the publication has no variable "frame".
std::string ButtonDescription(const std::vector<int32_t>& traceMs, bool frameVariable)
{
    std::string d = "container plain version 0x05000110\ntranslations\n  text 161 \"Browser\"\n"
                    "publication\n  properties\n    title \"Browser\"\n    size 320 240\n    window 0x4E\n"
                    "    behaviour 0x10\n    variables\n      var \"clicked\" 0\n" +
                    std::string(frameVariable ? "      var \"frame\" 0\n" : "") +
                    "  chapter 0/2/1\n    properties\n      window 320 240\n      pagesize 320 240\n"
                    "      minimum 320 240\n      title \"Browser\"\n"
                    "    page 0/4/1 name \"First\" content 10\n"
                    "      properties rect 0 0 320 240 name \"First\" colour 0x00808080\n"
                    "        events\n"
                    "          event 3/0/1 name \"start\"\n";
    int32_t code = 1, at = 0;
    for (const int32_t ms : traceMs) {
        d += "            delay 3/49/" + std::to_string(code) + " delay " + std::to_string(ms - at) + "\n";
        d += "            scriptaction 3/48/" + std::to_string(code) + " text \"" +
             RKTestDescriptionText("Debug.trace('clicked=' + clicked + ' frame=' +"
                                   " (typeof frame == 'undefined' ? 'none' : frame) + '\\n');") + "\"\n";
        at = ms, ++code;
    }
    d += "            trigger 3/22/1\n"
         "      browser 1/17/1\n        properties\n"
         "          graphical\n            rect 40 40 280 200\n"
         "          navigate 1\n"
         "          page\n            name \"button.swf\"\n            part -2\n            type 19\n"
         "          border 0\n          status 0\n"
         "          external 1\n"
         "          text \"\"\n";
    return d;
}

struct Box {
    int32_t left = 100000, top = 100000, right = -1, bottom = -1;
    void Add(int32_t x, int32_t y)
    {
        left = std::min(left, x), top = std::min(top, y);
        right = std::max(right, x + 1), bottom = std::max(bottom, y + 1);
    }
};

Box Find(const std::vector<uint32_t>& rgb, int32_t w, int32_t h, uint32_t colour)
{
    Box b;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (rgb[size_t(y * w + x)] == colour)
                b.Add(x, y);
    return b;
}

} // namespace

TEST_F(FlashRun, ABrowserObjectInFlashModeShowsTheMovieInItsRectangle)
{
    // The host window sits one pixel left of the object's rectangle (39, 40,
    // 240 x 160); with the frame, the control is inside a one-pixel border
    // above the status line.
    struct Case {
        bool frame;
        int32_t left, top, width; // where the movie's 160 pixels go
    };
    for (const Case& c : {Case{false, 39, 40, 240}, Case{true, 40, 41, 238}}) {
        SCOPED_TRACE(c.frame ? "border and status line" : "neither");
        const std::string path = RKTestWritePublication(BrowserDescription(c.frame));
        ASSERT_FALSE(path.empty());
        const std::string folder = path.substr(0, path.rfind('/'));
        ASSERT_EQ(RKTestCommandOutput("cp '" + Fixtures() + "/flash/moving.swf' '" + folder + "/' && echo ok"), "ok\n");
        RKTestPlayerOptions options;
        options.arguments.push_back(path);
        options.input = "1500 quit\n";
        const RKTestPlayerResult run = RKTestRunPlayer(options);
        ASSERT_EQ(run.status, 0) << run.err;
        const double scale = c.width / 160.0;
        int32_t shown = 0, lastK = -1;
        int64_t after = -1000000, atMost = 1000000;
        for (const RKTestPlayerFrame& f : run.frames) {
            int32_t w = 0, h = 0;
            std::vector<uint32_t> rgb;
            ASSERT_TRUE(RKTestReadPng(f.file, w, h, rgb));
            const Box red = Find(rgb, w, h, 0xFF0000), blue = Find(rgb, w, h, 0x0000FF);
            if (red.right < 0 || blue.right < 0)
                continue;
            ++shown;
            // The bar where the movie's (0, 0)-(40, 20) goes.
            EXPECT_EQ(red.left, c.left) << f.file;
            EXPECT_EQ(red.top, c.top) << f.file;
            EXPECT_NEAR(red.right - red.left, 40 * scale, 1.0) << f.file;
            // Outside the rectangle, the page.
            EXPECT_EQ(rgb[size_t(30 * w + 30)], 0x808080u) << f.file;
            EXPECT_EQ(rgb[size_t(210 * w + 290)], 0x808080u) << f.file;
            // The square's frame, and when the movie must have started.
            const double k = ((blue.left - c.left) / scale - 10) / 16;
            const int32_t frame = int32_t(k + 0.5);
            EXPECT_NEAR(k, frame, 0.1) << f.file;
            if (frame < lastK)
                break; // looped
            lastK = frame;
            after = std::max<int64_t>(after, int64_t(f.timeMs) - (frame + 1) * kFramePeriodMs);
            atMost = std::min<int64_t>(atMost, int64_t(f.timeMs) - frame * kFramePeriodMs);
        }
        EXPECT_GT(shown, 5) << run.err;
        EXPECT_GE(lastK, 5) << "the movie plays";
        EXPECT_LT(after, atMost) << "one frame a period";
        if (c.frame) {
            const RKTestPlayerFrame* last = RKTestLastFrameBefore(run, 1500);
            ASSERT_NE(last, nullptr);
            int32_t w = 0, h = 0;
            std::vector<uint32_t> rgb;
            ASSERT_TRUE(RKTestReadPng(last->file, w, h, rgb));
            EXPECT_EQ(rgb[size_t(40 * w + 100)], 0x000000u) << "the border";
            EXPECT_EQ(rgb[size_t(198 * w + 250)], 0xF0F0F0u) << "the status line below the movie";
        }
    }
}

TEST_F(FlashRun, AMovieInABrowserObjectTakesTheReadersClicksAndItsCallsSetThePublicationsVariables)
{
    // The frame's call comes as the movie starts; a press on the movie
    // beside its button does nothing; a press on the button calls out. A
    // call naming no variable of the publication makes none.
    const std::string path = RKTestWritePublication(ButtonDescription({900, 1600, 2400}, true));
    ASSERT_FALSE(path.empty());
    const std::string folder = path.substr(0, path.rfind('/'));
    ASSERT_EQ(RKTestCommandOutput("cp '" + Fixtures() + "/flash/button.swf' '" + folder + "/' && echo ok"), "ok\n");
    RKTestPlayerOptions options;
    options.arguments.push_back(path);
    options.input = "1000 click left 60 60\n"
                    "1800 click left 159 130\n"
                    "2600 quit\n";
    const RKTestPlayerResult run = RKTestRunPlayer(options);
    ASSERT_TRUE(RKTestRanCleanly(run));
    EXPECT_EQ(run.trace, "clicked=0 frame=one\n"
                         "clicked=0 frame=one\n"
                         "clicked=button frame=one\n")
        << run.err;
    // The button is drawn where the clicks were aimed.
    const RKTestPlayerFrame* last = RKTestLastFrameBefore(run, 2600);
    ASSERT_NE(last, nullptr);
    int32_t w = 0, h = 0;
    std::vector<uint32_t> rgb;
    ASSERT_TRUE(RKTestReadPng(last->file, w, h, rgb));
    const Box green = Find(rgb, w, h, 0x00FF00);
    EXPECT_EQ(green.left, 129);
    EXPECT_NEAR(green.top, 93, 1);
    EXPECT_EQ(green.right, 189);
    EXPECT_NEAR(green.bottom, 147, 1);

    const std::string without = RKTestWritePublication(ButtonDescription({2400}, false));
    ASSERT_FALSE(without.empty());
    const std::string other = without.substr(0, without.rfind('/'));
    ASSERT_EQ(RKTestCommandOutput("cp '" + Fixtures() + "/flash/button.swf' '" + other + "/' && echo ok"), "ok\n");
    options.arguments = {without};
    const RKTestPlayerResult alone = RKTestRunPlayer(options);
    ASSERT_TRUE(RKTestRanCleanly(alone));
    EXPECT_EQ(alone.trace, "clicked=button frame=none\n") << alone.err;
}

TEST_F(FlashRun, AMovieAddressThatNeverFinishesEndsWithATraceAndTheRunGoesOn)
{
    // A browser object's Flash page on loopback whose server sends the
    // first 100 bytes and then nothing: the control gives the address up
    // once nothing more came for its bound, says why, and shows nothing;
    // the run ends at its scripted time.
    std::ifstream in(Fixtures() + "/flash/moving.swf", std::ios::binary);
    RKTestHttpServer::Response held;
    held.body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    ASSERT_GT(held.body.size(), 1000u);
    held.holdAfter = 100;
    RKTestHttpServer server;
    server.Serve("/slow.swf", held);
    std::string d = BrowserDescription(false);
    const std::string named = "name \"moving.swf\"\n            part -2\n";
    d.replace(d.find(named), named.size(), "name \"" + server.Url("/slow.swf") + "\"\n");
    RKTestPlayerOptions options;
    options.input = "1500 quit\n";
    const RKTestPlayerResult run = RKTestRunPlayerOnDescription(d, options);
    server.Release("/slow.swf");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("Flash control: the movie cannot play: " + server.Url("/slow.swf") +
                           ": the address could not be fetched: nothing more came for 10 s\n"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(server.RequestCount("/slow.swf"), 1);
    const RKTestPlayerFrame* last = RKTestLastFrameBefore(run, 1500);
    ASSERT_NE(last, nullptr);
    int32_t w = 0, h = 0;
    std::vector<uint32_t> rgb;
    ASSERT_TRUE(RKTestReadPng(last->file, w, h, rgb));
    EXPECT_EQ(Find(rgb, w, h, 0xFF0000).right, -1) << "no movie shows";
}

TEST_F(FlashRun, AMovieRuffleNeverFinishesLoadingStopsAtTheBoundWithATrace)
{
    // Ruffle's place taken by a build whose load never ends (RK_RUFFLE): the
    // movie's page gives up at its bound, the control says so and holds the
    // movie stopped, and the run's clock goes on to its scripted end.
    RKTestTempDir folder;
    {
        std::ofstream js(folder.Path() + "/ruffle.js");
        js << "window.RufflePlayer = { newest: function () { return { createPlayer: function () {"
              "  var p = document.createElement('div');"
              "  p.load = function () { return new Promise(function () {}); };"
              "  p.suspend = function () {}; p.resume = function () {};"
              "  return p; } }; } };\n";
    }
    RKTestPlayerOptions options;
    options.input = "2000 quit\n";
    options.captureAudio = true;
    options.environment.push_back("RK_RUFFLE=" + folder.Path());
    options.environment.push_back("RK_FLASH_LOAD_BOUND=3");
    const RKTestPlayerResult run = RKTestRunPlayerOnDescription(Description(movie, 0), options);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("Flash control: the movie stopped: Ruffle could not play it: the movie did not finish "
                           "loading in 3 s\n"),
              std::string::npos)
        << run.err;
    ASSERT_FALSE(run.frames.empty());
    EXPECT_GE(run.frames.back().timeMs, 1000u) << "the clock went on after the bound";
    EXPECT_TRUE(Stretches(run).empty()) << "nothing sounds";
}

#ifdef RK_VIDEO_DEMO_IN_BUILD
// The demo's last page plays the same movie from inside the publication:
// the square moves in its rectangle and the tone sounds in the player's mix
// each time round (20 frames). The CD page's tracks, started by a script,
// play on over the movie's first time round; the second tone is alone.
TEST(FlashDemo, TheLastPagesMovieMovesAndItsToneSoundsInTheMix)
{
    constexpr uint64_t kLastPageMs = 900;
    constexpr int32_t kLoopMs = 20 * kFramePeriodMs;
    RKTestPlayerOptions options;
    options.arguments = {RKTestInBuild(RK_VIDEO_DEMO_IN_BUILD)};
    options.input = "300 key 0x27\n600 key 0x27\n" + std::to_string(kLastPageMs) + " key 0x27\n4800 quit\n";
    options.captureAudio = true;
    RKTestPlayerResult run = RKTestRunPlayer(options);
    ASSERT_EQ(run.status, 0) << run.err;
    std::erase_if(run.frames, [](const RKTestPlayerFrame& f) { return f.timeMs <= kLastPageMs; });
    const Start start = MovieStart(run, kLastPageMs + kLoopMs);
    ASSERT_GT(start.shown, 10) << "the movie's frames show in the object's rectangle";
    ASSERT_LE(start.after + 1, start.atMost);
    std::vector<Stretch> tones = Stretches(run);
    std::erase_if(tones, [](const Stretch& s) { return std::abs(s.hz - kToneHz) > 3; });
    ASSERT_EQ(tones.size(), 1u) << "the movie's tone, alone the second time round";
    EXPECT_NEAR(tones[0].to - tones[0].from, kToneMs, 3);
    EXPECT_GE(tones[0].from, start.after + 1 + kLoopMs + kToneFrame * kFramePeriodMs);
    EXPECT_LE(tones[0].from, start.atMost + kLoopMs + kToneFrame * kFramePeriodMs + kMostLateMs);
}
#endif
