// A page object's border drawn with a dashed pen, played headless: the
// dashes along the four sides fall where an independent model of the
// pattern, carried around the corners, puts them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "testsupport/RKTestPlayerRun.h"
#include "testsupport/RKTestTempDir.h"

namespace DashedBorderRunParts {

// The model's answer lines for the arguments, or none without python3.
std::vector<std::string> DashModel(const std::string& arguments)
{
    std::vector<std::string> lines;
    const char* source = std::getenv("RK_SOURCE_DIR");
    if (!source)
        return lines;
    RKTestTempDir dir;
    const std::string out = dir.Path() + "/out.txt";
    const std::string command =
        "/usr/bin/python3 " + std::string(source) + "/player/tests/dash_border_oracle.py " + arguments + " > " + out;
    if (std::system(command.c_str()) != 0)
        return lines;
    if (FILE* f = std::fopen(out.c_str(), "r")) {
        char buffer[4096];
        while (std::fgets(buffer, sizeof buffer, f)) {
            std::string s(buffer);
            while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
                s.pop_back();
            lines.push_back(s);
        }
        std::fclose(f);
    }
    return lines;
}

std::string Description(const std::string& width, const std::string& penBytes)
{
    return std::string(RKTestOneChapterHead()) + R"(    page 0/4/1 name "First" content 10
      properties rect 0 0 320 240 name "First" colour 0x00FFFFFF
      imageobject 1/3/7
        properties
          active
            hotspot
              graphical
                rect 40 40 280 200
            appearance id 1 parent 0
              border style 6 width )" +
           width + " colour 0x00000000 pen 1 " + penBytes + "\n";
}

} // namespace DashedBorderRunParts

TEST(DashedBorderRun, DashesFollowThePatternAroundTheCorners)
{
    struct Case {
        const char* width;
        const char* dashes;
    } cases[] = {
        {"4", "12 -8"},
        // Unequal parts: the pattern's phase at each corner shows.
        {"6", "20 -6 4 -6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dashes);
        const std::vector<std::string> pen = DashedBorderRunParts::DashModel(std::string("pen ") + c.width + " " + c.dashes);
        if (pen.size() != 1)
            GTEST_SKIP() << "no python3 model";
        RKTestPlayerOptions options;
        options.input = "500 quit\n";
        RKTestPlayerResult run = RKTestRunPlayerOnDescription(DashedBorderRunParts::Description(c.width, pen[0]), options);
        ASSERT_TRUE(RKTestRanCleanly(run));
        ASSERT_FALSE(run.frames.empty());
        int32_t w = 0, h = 0;
        std::vector<uint32_t> rgb;
        ASSERT_TRUE(RKTestReadPng(run.frames.back().file, w, h, rgb));
        ASSERT_EQ(w, 320);
        const std::vector<std::string> samples =
            DashedBorderRunParts::DashModel(std::string("samples 40 40 280 200 ") + c.width + " " + c.dashes);
        ASSERT_GT(samples.size(), 400u);
        int32_t wrong = 0, drawn = 0;
        for (const std::string& s : samples) {
            int32_t x, y, dash;
            ASSERT_EQ(std::sscanf(s.c_str(), "%d %d %d", &x, &y, &dash), 3) << s;
            const uint32_t p = rgb[size_t(y * w + x)];
            const bool ink = (p & 0xFF) < 64, paper = (p & 0xFF) >= 192;
            drawn += dash;
            if (dash ? !ink : !paper)
                EXPECT_LT(wrong++, 5) << "at " << x << "," << y << ": 0x" << std::hex << p << (dash ? " not ink" : " not paper");
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(drawn, 100);
        EXPECT_LT(drawn, int32_t(samples.size()) - 100);
    }
}
