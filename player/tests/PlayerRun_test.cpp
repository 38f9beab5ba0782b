// The player program run headless, as a reader's machine runs it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "testsupport/RKTestPlayerRun.h"
#include "testsupport/RKTestTempDir.h"
#include "testsupport/RKTestWritePublication.h"

namespace {

TEST(PlayerRun, FilesThatCannotBeOpenedEndWithTheirMessageAndStatusOne)
{
    RKTestTempDir dir;
    const std::string empty = dir.Path() + "/empty.plx";
    std::ofstream(empty).flush();
    const std::string junk = dir.Path() + "/junk.plx";
    std::ofstream(junk) << std::string(300, 'x');
    // Records that do not read: a container whose key-0 folder holds no
    // publication.
    const std::string noPublication = RKTestWritePublication(dir, "container plain version 0x05000110\nfolder 0\n  data u32 7\n",
                                                             "nopub.plx");
    ASSERT_FALSE(noPublication.empty());
    // A location holding format directives is shown as text.
    const std::string odd = RKTestWritePublication(dir, "container plain version 0x05000110\nfolder 0\n  data u32 7\n",
                                                   "100%s%n.plx");
    struct Case {
        std::string path;
        std::string message;
    } cases[] = {
        {dir.Path() + "/missing.plx", "PLX: Cannot find publication file!!"},
        {empty, "PLX: Cannot find publication file!!"},
        {junk, "PLX: Cannot find publication file!!"},
        {odd, "PLX: Cannot load: " + odd},
        {"relative/missing.plx", "PLX: Cannot find publication file!!"},
        {noPublication, "PLX: Cannot load: " + noPublication},
    };
    for (const Case& c : cases) {
        RKTestPlayerOptions options;
        options.arguments = {c.path};
        RKTestPlayerResult run = RKTestRunPlayer(options);
        EXPECT_FALSE(run.timedOut) << c.path;
        EXPECT_EQ(run.status, 1) << c.path << "\n" << run.err;
        // Debug builds trace to standard error too: the message is the last line.
        EXPECT_TRUE(run.err.ends_with(c.message + "\n")) << c.path << "\n" << run.err;
        EXPECT_TRUE(run.frames.empty()) << c.path;
    }
}

} // namespace

namespace {

TEST(PlayerRun, TheEndOfTheScriptedInputEndsTheRunWithStatusZero)
{
    std::ifstream in(std::string(std::getenv("RK_SOURCE_DIR")) + "/tools/demo/demo.plxd");
    std::stringstream description;
    description << in.rdbuf();
    RKTestPlayerOptions options;
    options.input = "200 move 10 10\n";
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(description.str(), options);
    EXPECT_TRUE(RKTestRanCleanly(run));
    EXPECT_EQ(run.err.find("PLX:"), std::string::npos) << run.err;
}

} // namespace

namespace {

std::string DemoDescription()
{
    std::ifstream in(std::string(std::getenv("RK_SOURCE_DIR")) + "/tools/demo/demo.plxd");
    std::stringstream description;
    description << in.rdbuf();
    return description.str();
}

TEST(PlayerRun, TheDemoShowsEachPageInItsColourAtItsTimeAndEscapeEndsIt)
{
    RKTestPlayerOptions options;
    options.input = "13000 key 27\n";
    // 13 s of the demo take some 15 s of real time in the sanitizer build
    // alone: the bound that catches a hang leaves room for a loaded machine.
    options.timeoutMs = 60000;
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(DemoDescription(), options);
    ASSERT_TRUE(RKTestRanCleanly(run));
    ASSERT_FALSE(run.frames.empty()) << run.err;
    EXPECT_EQ(run.frames.back().width, 640);
    EXPECT_EQ(run.frames.back().height, 480);
    EXPECT_EQ(run.frames.back().title, "Demo");
    // Page colours are stored blue-green-red: 0x00C08000 shows as 0x0080C0.
    const struct {
        uint64_t time;
        uint32_t rgb;
    } cases[] = {
        {900, 0x0080C0}, {3900, 0x0080C0}, {4900, 0xC08000}, {8900, 0x400080}, {12900, 0x0080C0},
    };
    for (const auto& c : cases) {
        const RKTestPlayerFrame* frame = RKTestFrameAt(run, c.time);
        ASSERT_NE(frame, nullptr) << c.time;
        for (auto [x, y] : {std::pair{0, 0}, std::pair{320, 240}, std::pair{639, 479}}) {
            uint32_t rgb = 0;
            ASSERT_TRUE(RKTestReadPngPixel(frame->file, x, y, rgb)) << frame->file;
            EXPECT_EQ(rgb, c.rgb) << "at " << c.time << " ms, pixel " << x << "," << y;
        }
    }
    // Halfway through the middle page's reveal from the left, the left edge
    // shows the new page and the right edge still the old one.
    const RKTestPlayerFrame* half = RKTestFrameAt(run, 4400);
    ASSERT_NE(half, nullptr);
    for (auto [x, rgb] : {std::pair{0, 0xC08000u}, std::pair{639, 0x0080C0u}}) {
        uint32_t got = 0;
        ASSERT_TRUE(RKTestReadPngPixel(half->file, x, 240, got)) << half->file;
        EXPECT_EQ(got, rgb) << "at 4400 ms, pixel " << x << ",240";
    }
    // Nothing is presented after the exit at 13 s.
    EXPECT_LT(run.frames.back().timeMs, 13100u);
}

} // namespace

namespace {

// A page whose left click goes to a second page.
const std::string kClickDescription = std::string(R"(container plain version 0x05000110
translations
  text 161 "Click"
publication
  properties
    title "Click"
    size 320 240
    window 0x4E
    behaviour 0x10
  chapter 0/2/1
    properties
      window 320 240
      pagesize 320 240
      minimum 320 240
      title "Click"
    page 0/4/1 name "First" content 10
      properties rect 0 0 320 240 name "First" colour 0x000000FF
)") + RKTestClickGoesToSecondPage() + R"(    page 0/4/2 name "Second" content 11
      properties rect 0 0 320 240 name "Second" colour 0x0000FF00
)";

TEST(PlayerRun, ALeftClickOnThePageFiresItsClickEvent)
{
    const struct {
        const char* input;
        uint32_t rgbAfter;
    } cases[] = {
        {"1000 click left 100 100\n", 0x00FF00},
        {"1000 click right 100 100\n", 0xFF0000},
        {"1000 down left 100 100\n", 0xFF0000}, // a press alone is no click
    };
    for (const auto& c : cases) {
        RKTestPlayerOptions options;
        options.input = std::string(c.input) + "2000 key 27\n";
        RKTestPlayerResult run = RKTestRunPlayerOnDescription(kClickDescription, options);
        ASSERT_TRUE(RKTestRanCleanly(run)) << c.input;
        const RKTestPlayerFrame* before = RKTestFrameAt(run, 900);
        const RKTestPlayerFrame* after = RKTestFrameAt(run, 1900);
        ASSERT_TRUE(before && after) << c.input;
        uint32_t rgb = 0;
        ASSERT_TRUE(RKTestReadPngPixel(before->file, 160, 120, rgb));
        EXPECT_EQ(rgb, 0xFF0000u) << c.input;
        ASSERT_TRUE(RKTestReadPngPixel(after->file, 160, 120, rgb));
        EXPECT_EQ(rgb, c.rgbAfter) << c.input;
    }
}

} // namespace

namespace {

TEST(PlayerRun, ClosingTheLastViewEndsTheRun)
{
    RKTestPlayerOptions options;
    options.input = "1000 quit\n";
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(DemoDescription(), options);
    ASSERT_TRUE(RKTestRanCleanly(run));
    ASSERT_FALSE(run.frames.empty());
    EXPECT_LE(run.frames.back().timeMs, 1000u);
}

} // namespace

namespace {

// The first chapter asks for a password the run never gets: not asked at
// all (prompting 2), or asked at the chapter and cancelled with Escape
// (prompting 1). No page can show, so the run ends at once, says why and
// ends with status 1, instead of waiting with no window.
TEST(PlayerRun, AFirstPageRefusedByItsChapterEndsTheRunWithAMessage)
{
    const struct {
        const char* prompting;
        const char* input;
    } cases[] = {{"2", ""}, {"1", "300 key 27\n"}};
    for (const auto& c : cases) {
        std::string d = DemoDescription();
        const std::string anchor = "    behaviour 0x10\n";
        const size_t at = d.find(anchor);
        ASSERT_NE(at, std::string::npos);
        d.insert(at + anchor.size(), std::string("    passwords\n      password \"open\" 0/2/1\n    prompting ") +
                                         c.prompting + "\n");
        RKTestPlayerOptions options;
        options.input = c.input;
        RKTestPlayerResult run = RKTestRunPlayerOnDescription(d, options);
        ASSERT_FALSE(run.timedOut) << c.prompting;
        EXPECT_EQ(run.status, 1) << c.prompting << run.err;
        EXPECT_NE(run.err.find("first page cannot be shown"), std::string::npos) << c.prompting << run.err;
        if (!*c.input)
            EXPECT_TRUE(run.frames.empty()); // no window was ever shown
        EXPECT_LT(run.endTimeMs, 1000u) << c.prompting;
    }
}

} // namespace
