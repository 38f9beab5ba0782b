#pragma once
// Runs the player program headless on a publication, with scripted input,
// and answers what it showed and said: the frames (frames.txt lines and the
// PNG files), standard output and error, the trace, the exit status and,
// when asked, the sound it mixed.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

struct RKTestPlayerFrame {
    std::string file;  // the PNG's path
    uint32_t number = 0;
    uint64_t timeMs = 0;
    int32_t width = 0, height = 0;
    std::string title;
};

struct RKTestPlayerResult {
    int status = -1;   // the exit status; -1 when killed or not started
    bool timedOut = false;
    std::string out, err, trace;
    std::vector<RKTestPlayerFrame> frames;
    std::string folder; // where the run's files are
    uint64_t endTimeMs = 0; // the virtual time the run ended at (RK_END); 0 when unknown
    long peakMemoryKb = 0;  // the program's largest resident set
    std::string audio;      // the mix as a RIFF WAVE (RK_AUDIO), with captureAudio; "" otherwise
};

struct RKTestPlayerOptions {
    std::string program;            // default: $RK_BINARY_DIR/player/player
    std::vector<std::string> arguments; // argv[1..]
    std::string input;              // RK_INPUT lines ("" for none)
    std::string screen;             // RK_SCREEN ("" for the default)
    // Real time before the run is killed: a guard against a hang, never a
    // measure (a loaded machine under the sanitizers is slow).
    uint32_t timeoutMs = 120000;
    std::string joystick;           // RK_JOYSTICK lines ("" for no controller)
    std::vector<std::string> environment; // more NAME=value settings
    bool captureAudio = false;      // write the run's mix to a WAVE file (RK_AUDIO)
};

// A run that ended by itself with status 0, or what went wrong: a timeout,
// or the status with what the program wrote to its standard error.
inline ::testing::AssertionResult RKTestRanCleanly(const RKTestPlayerResult& run)
{
    if (run.timedOut)
        return ::testing::AssertionFailure() << "the run timed out";
    if (run.status != 0)
        return ::testing::AssertionFailure() << "status " << run.status << ": " << run.err;
    return ::testing::AssertionSuccess();
}

// A text (a script, a query) as a description's quoted string: backslashes
// and quotes escaped, so the publication holds the text as given.
std::string RKTestDescriptionText(const std::string& text);

// A 160 x 120 publication titled title with the variables (each starting at
// 0) and one white page whose start runs the first script; a sequence runs
// the later one laterMs after the page starts.
std::string RKTestTwoScriptsPublication(const std::string& title, const std::vector<std::string>& variables,
                                        const std::string& first, const std::string& later, int laterMs);

// The last frame of the run shown before the time (ms), or none.
inline const RKTestPlayerFrame* RKTestLastFrameBefore(const RKTestPlayerResult& run, uint64_t ms)
{
    const RKTestPlayerFrame* found = nullptr;
    for (const RKTestPlayerFrame& f : run.frames)
        if (f.timeMs < ms)
            found = &f;
    return found;
}

// The frame on screen at the time (ms): the last one presented by then.
inline const RKTestPlayerFrame* RKTestFrameAt(const RKTestPlayerResult& run, uint64_t ms)
{
    return RKTestLastFrameBefore(run, ms + 1);
}

// The head of a writer description of a 320 x 240 publication titled "T"
// with one chapter (0/2/1), up to where its pages follow.
inline const char* RKTestOneChapterHead()
{
    return R"(container plain version 0x05000110
translations
  text 161 "T"
publication
  properties
    title "T"
    size 320 240
    window 0x4E
  chapter 0/2/1
    properties
      window 320 240
      pagesize 320 240
      minimum 320 240
      title "T"
)";
}

// A page's events in a description (under its properties): a left click
// on it goes to the page 0/4/2.
inline const char* RKTestClickGoesToSecondPage()
{
    return R"(        events
          event 3/0/1 name "click"
            goto 3/3/1 target 0/0/1 action 101 second 0/0/5 destination 0/4/2
            trigger 3/14/1
              data u16 2
)";
}

// A fresh folder per run, kept until the test program ends.
RKTestPlayerResult RKTestRunPlayer(const RKTestPlayerOptions& options);
// The publication written from a description, then the run on it (its path
// first, then options.arguments).
RKTestPlayerResult RKTestRunPlayerOnDescription(const std::string& description, RKTestPlayerOptions options);

// A frame (or any 8-bit RGB/RGBA PNG) as 0x00RRGGBB pixels, row by row.
bool RKTestReadPng(const std::string& path, int32_t& width, int32_t& height, std::vector<uint32_t>& rgb);
// A pixel of a frame (or any 8-bit RGB/RGBA PNG) as 0x00RRGGBB; false when
// the file cannot be read or the point is outside.
bool RKTestReadPngPixel(const std::string& path, int32_t x, int32_t y, uint32_t& rgb);
// Runs a shell command (an oracle) with its output and errors in the run's
// folder; answers its exit status and puts what it printed in output.
int RKTestRunOracle(const RKTestPlayerResult& run, const std::string& command, std::string& output);
