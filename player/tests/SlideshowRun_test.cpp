// A two-picture slideshow run headless: it starts with its page, changes to
// its second picture through a blocking reveal, stops after one pass with
// 701, plays again from a request without 700 and stops on a sequence's
// request. Scripts read it and move it (the reveal holds the script until
// it has played). The pictures are made by ImageMagick,
// and every chosen frame equals Pillow's decode of the picture standing then.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "testsupport/RKTestPlayerRun.h"
#include "testsupport/RKTestTempDir.h"

namespace SlideshowRunTest {

std::string Trace(const std::string& what)
{
    return "Debug.trace(" + what + " + ' ' + Math.floor((new Date().getTime() - t0) / 100) + '\\n');";
}

std::string Publication(const std::string& a, const std::string& b, bool blocking = true)
{
    const std::string script =
        "var ss = FindChild('ss');"
        "function steps() {"
        "  wait(0.4); " + Trace("'slide ' + ss.GetSlide() + ' of ' + ss.GetSlideCount() + ' ' + ss.IsPlaying()") +
        "  wait(1.0); " + Trace("'after ' + ss.GetSlide() + ' ' + ss.IsPlaying()") +
        "  wait(0.8); ss.GotoSlide(-1); " + Trace("'moved ' + ss.GetSlide()") +
        "}"
        "fork(steps);";
    return "container plain version 0x05000110\n"
           "translations\n  text 161 \"SS\"\n"
           "publication\n  properties\n    title \"SS\"\n    size 160 120\n    window 0x4E\n    behaviour 0x10\n"
           "    variables\n      var \"t0\" 0\n"
           "  chapter 0/2/1\n    properties\n      window 160 120\n      pagesize 160 120\n"
           "      minimum 160 120\n      title \"SS\"\n"
           "    page 0/4/1 name \"First\" content 10\n"
           "      properties rect 0 0 160 120 name \"First\" colour 0x00FFFFFF\n"
           "        events\n"
           "          event 3/0/1 name \"start\"\n"
           "            scriptaction 3/48/1 text \"" + RKTestDescriptionText("t0 = new Date().getTime();") + "\"\n"
           "            trigger 3/22/1\n"
           "          event 3/0/2 name \"began\"\n"
           "            scriptaction 3/48/2 text \"" + RKTestDescriptionText("Debug.trace('began\\n');") + "\"\n"
           "            trigger 3/17/1 event 700 source 1/8/7\n"
           "          event 3/0/3 name \"ended\"\n"
           "            scriptaction 3/48/3 text \"" + RKTestDescriptionText(Trace("'ended'")) + "\"\n"
           "            trigger 3/17/2 event 701 source 1/8/7\n"
           "      slideshow 1/8/7\n        properties\n          active\n            hotspot\n"
           "              graphical\n                rect 20 20 100 80\n              passthrough 0\n"
           "            transitions\n              transition 11\n                duration 400\n"
           "                blocking " + std::string(blocking ? "1" : "0") + "\n                revealblock\n                  startrect 0 0 0 1000\n"
           "                  times 0 1000\n"
           "          flags 1\n          repeats 0\n"
           "          slide 630 type 2 name \"" + a + "\"\n"
           "          slide 630 type 2 name \"" + b + "\"\n"
           "          placement 0\n"
           "        name \"ss\"\n"
           "      sequence 0/12/6\n        properties\n          repeats 0\n          autostart 1\n"
           "          track\n            time 1500\n"
           "            framestreamaction 3/26/1 target 1/8/7 action 210 slide 1 events 0\n"
           "          track\n            time 2050\n"
           "            framestreamaction 3/26/2 target 1/8/7 action 361 events 1\n"
           "        name \"Timing\"\n"
           "      definition 0/13/20\n        properties\n          text \"" + RKTestDescriptionText(script) +
           "\"\n        name \"Logic\"\n";
}

// The two slides, made by ImageMagick: a PNG and a JPEG of 80 x 60.
bool MakePictures(const std::string& a, const std::string& b)
{
    for (const std::string& command : {"convert -size 80x60 gradient:red-blue '" + a + "'",
                                       "convert -size 80x60 gradient:yellow-green -quality 95 '" + b + "'"})
        if (std::system(command.c_str()) != 0) {
            ADD_FAILURE() << command;
            return false;
        }
    return true;
}

// The run's frames as the oracle's list file.
std::string FrameList(const RKTestPlayerResult& run, const RKTestTempDir& dir)
{
    const std::string list = dir / "frames.txt";
    std::ofstream out(list);
    for (const RKTestPlayerFrame& f : run.frames)
        out << f.timeMs << " " << f.file << "\n";
    return list;
}

} // namespace SlideshowRunTest

TEST(SlideshowRun, SlidesChangeStopAndPlayAgainAsTheirPicturesDecode)
{
    RKTestTempDir dir;
    const std::string a = dir / "a.png", b = dir / "b.jpg";
    ASSERT_TRUE(SlideshowRunTest::MakePictures(a, b));
    RKTestPlayerOptions options;
    options.input = "2900 quit\n";
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(SlideshowRunTest::Publication(a, b), options);
    ASSERT_TRUE(RKTestRanCleanly(run));
    // 700 at the start; 701 after the second slide's time at 1.26 s; the
    // play from slide 1 at 1.5 s posts nothing; the stop at 2.05 s posts 701;
    // the move to the last slide returns when its 400 ms reveal has played.
    EXPECT_EQ(run.trace, "began\nslide 0 of 2 true 4\nended 12\nafter 1 false 14\nended 20\nmoved 1 26\n");
    const std::string list = SlideshowRunTest::FrameList(run, dir);
    const std::string command = "/usr/bin/python3 '" + RKTestSourceDir() + "/player/tests/slideshow_oracle.py' '" +
                                list + "' '" + a + "' '" + b + "' 20 20 300:a 1100:b 1450:b 1900:a 2400:mixed 2800:b";
    std::string report;
    EXPECT_EQ(RKTestRunOracle(run, command, report), 0) << report;
    // Frames while the reveal runs show both pictures.
    int mixed = 0;
    for (const RKTestPlayerFrame& f : run.frames) {
        if (f.timeMs <= 650 || f.timeMs >= 1000)
            continue;
        const std::string one = command.substr(0, command.find(" 20 20 ")) + " 20 20 " +
                                std::to_string(f.timeMs) + ":mixed";
        std::string out;
        mixed += RKTestRunOracle(run, one, out) == 0;
    }
    EXPECT_GT(mixed, 3);
}

TEST(SlideshowRun, ASteppedRevealUncoversTheNextPictureFrameByFrameWithoutHoldingTheScript)
{
    RKTestTempDir dir;
    const std::string a = dir / "a.png", b = dir / "b.jpg";
    ASSERT_TRUE(SlideshowRunTest::MakePictures(a, b));
    RKTestPlayerOptions options;
    options.input = "2900 quit\n";
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(SlideshowRunTest::Publication(a, b, false), options);
    ASSERT_TRUE(RKTestRanCleanly(run));
    // As the blocking run, but the move to the last slide returns at once.
    EXPECT_EQ(run.trace, "began\nslide 0 of 2 true 4\nended 12\nafter 1 false 14\nended 20\nmoved 1 22\n");
    const std::string list = SlideshowRunTest::FrameList(run, dir);
    const std::string oracle = "/usr/bin/python3 '" + RKTestSourceDir() + "/player/tests/slideshow_oracle.py' '" +
                               list + "' '" + a + "' '" + b + "' 20 20";
    std::string report;
    EXPECT_EQ(RKTestRunOracle(run, oracle + " 300:a 1100:b 1450:b 1900:a 2800:b", report), 0) << report;
    // Each reveal (the change at 630 ms, the move at 2200 ms) is drawn over
    // many frames, each uncovering the second picture up to a column
    // further right, at the 400 ms pace of its 80 columns (frames sampled
    // every 40 ms).
    for (auto [from, to] : {std::pair<uint64_t, uint64_t>{630, 1030}, std::pair<uint64_t, uint64_t>{2200, 2600}}) {
        SCOPED_TRACE(from);
        std::string items;
        uint64_t next = from + 10;
        for (const RKTestPlayerFrame& f : run.frames)
            if (f.timeMs >= next && f.timeMs < to - 10) {
                items += " " + std::to_string(f.timeMs) + ":split";
                next = f.timeMs + 40;
            }
        std::string out;
        EXPECT_EQ(RKTestRunOracle(run, oracle + items, out), 0) << out;
        std::vector<std::pair<int, int>> columns;
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);) {
            int t = 0, c = 0;
            if (std::sscanf(line.c_str(), "split %d %d", &t, &c) == 2)
                columns.emplace_back(t, c);
        }
        ASSERT_GE(columns.size(), size_t(8));
        for (size_t i = 1; i < columns.size(); ++i) {
            EXPECT_GT(columns[i].second, columns[i - 1].second);
            const double expected = double(columns[i].first - columns[0].first) * 80.0 / 400.0;
            EXPECT_NEAR(columns[i].second - columns[0].second, expected, 1.0) << columns[i].first;
        }
    }
}
