// The player run headless on a page with a browser pane. There is no web
// control to host: the pane's window shows text 2637 centred over the menu
// colour inside its border, with the status line at the bottom, and the
// page's address goes to the reader's browser: an xdg-open stand-in first
// on PATH records its arguments. An address of another scheme is refused.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport/RKTestPlayerRun.h"
#include "testsupport/RKTestTempDir.h"

namespace {

constexpr uint32_t kMenu = 0xF0F0F0;

std::string BrowserRunDescription(const std::string& address, const std::string& other)
{
    return "container plain version 0x05000110\ntranslations\n  text 161 \"Browser\"\n"
           "  text 2637 \"NO BROWSER HERE\"\n"
           "publication\n  properties\n    title \"Browser\"\n    size 320 240\n    window 0x4E\n"
           "    behaviour 0x10\n"
           "  chapter 0/2/1\n    properties\n      window 320 240\n      pagesize 320 240\n"
           "      minimum 320 240\n      title \"Browser\"\n"
           "    page 0/4/1 name \"First\" content 10\n"
           "      properties rect 0 0 320 240 name \"First\" colour 0x00FFFFFF\n"
           "        events\n"
           "          event 3/0/1 name \"go\"\n"
           "            delay 3/49/1 delay 500\n"
           "            browseraction 3/25/1 target 1/17/1 action 981 address \"" + RKTestDescriptionText(other) + "\"\n"
           "            trigger 3/22/1\n"
           "      browser 1/17/1\n        properties\n"
           "          graphical\n            rect 40 40 280 200\n"
           "          navigate 1\n"
           "          page\n            name \"" + RKTestDescriptionText(address) + "\"\n"
           "          external 1\n"
           "          text \"\"\n";
}

} // namespace

TEST(BrowserRun, APaneWithoutAControlSaysSoAndHandsThePageToTheReadersBrowser)
{
    RKTestTempDir dir;
    const std::string log = dir.Path() + "/argv.txt";
    const std::string opener = dir.Path() + "/xdg-open";
    {
        std::ofstream script(opener);
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << log << "'; done\necho end >> '" << log
               << "'\n";
    }
    ASSERT_EQ(chmod(opener.c_str(), 0755), 0);
    const char* path = std::getenv("PATH");
    RKTestPlayerOptions options;
    options.input = "2000 quit\n";
    options.environment.push_back("PATH=" + dir.Path() + ":" + (path ? path : "/usr/bin:/bin"));
    // The address holds a space and a quote: it stays one argument.
    const std::string address = "http://127.0.0.1:9/a page.htm?x=1&y='2'";
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(BrowserRunDescription(address, "ftp://127.0.0.1/x"), options);
    ASSERT_EQ(run.status, 0) << run.err;

    std::ifstream in(log);
    std::stringstream got;
    got << in.rdbuf();
    EXPECT_EQ(got.str(), address + "\nend\n") << "one opening, one argument; the ftp address is refused";

    ASSERT_FALSE(run.frames.empty());
    const RKTestPlayerFrame& last = run.frames.back();
    int32_t w = 0, h = 0;
    std::vector<uint32_t> rgb;
    ASSERT_TRUE(RKTestReadPng(last.file, w, h, rgb));
    auto at = [&](int32_t x, int32_t y) { return rgb[size_t(y * w + x)]; };
    // The host window sits one pixel left of the rectangle: a black border,
    // the menu colour inside, the page's white outside.
    EXPECT_EQ(at(39, 100), 0x000000u);
    EXPECT_EQ(at(40, 100), kMenu);
    EXPECT_EQ(at(278, 100), 0x000000u);
    EXPECT_EQ(at(100, 39), 0xFFFFFFu);
    EXPECT_EQ(at(100, 40), 0x000000u);
    EXPECT_EQ(at(100, 199), kMenu) << "the status line covers the bottom border";
    EXPECT_EQ(at(30, 100), 0xFFFFFFu);
    // The text: dark pixels on the middle rows only, centred across.
    int32_t left = w, right = -1, top = h, bottom = -1;
    for (int32_t y = 42; y < 170; ++y)
        for (int32_t x = 41; x < 277; ++x)
            if (at(x, y) != kMenu) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, left) << "no text in the pane";
    EXPECT_NEAR((left + right) / 2.0, 158.5, 3.0);
    EXPECT_NEAR((top + bottom) / 2.0, 120.0, 4.0);
    EXPECT_LT(bottom - top, 20);
    // The status line at the bottom says the pane is idle: dark pixels near
    // the left in the last rows.
    bool status = false;
    for (int32_t y = 180; y < 199; ++y)
        for (int32_t x = 41; x < 90; ++x)
            status = status || at(x, y) == 0x000000u;
    EXPECT_TRUE(status);
}
