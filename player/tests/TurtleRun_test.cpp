// A turtle program played headless: a page object draws a square with a
// repeat, turns half a right angle and goes on. The centre of the object in
// every frame lies on the way the independent turtle model takes, in the
// model's order, and ends where the model ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "testsupport/RKTestPlayerRun.h"

namespace TurtleRunParts {

// Label 1; forward 60 over 600 ms; turn right at once; repeat from the
// label 4 times; turn 45 degrees; forward 40 over 400 ms. Each command is
// code, angle, first, second, duration.
const int32_t kProgram[][5] = {{26, 0, 1, 0, 0}, {3, 0, 60, 0, 600}, {7, 90, 0, 0, 0},
                               {27, 0, 1, 4, 0}, {7, 45, 0, 0, 0},   {3, 0, 40, 0, 400}};
constexpr int32_t kLeft = 150, kTop = 150, kSize = 20;

std::string Description()
{
    std::string steps;
    for (const auto& c : kProgram)
        // Stored: code, angle, first, second, duration, pen colour, flag, unused.
        steps += "                        step " + std::to_string(c[0]) + " " + std::to_string(c[1]) + " " +
                 std::to_string(c[2]) + " " + std::to_string(c[3]) + " " + std::to_string(c[4]) + " 0 0 0\n";
    const std::string rect = std::to_string(kLeft) + " " + std::to_string(kTop) + " " + std::to_string(kLeft + kSize) +
                             " " + std::to_string(kTop + kSize);
    return std::string(RKTestOneChapterHead()) +
           "    page 0/4/1 name \"First\" content 10\n"
           "      properties rect 0 0 320 240 name \"First\" colour 0x00FFFFFF\n"
           "      imageobject 1/3/7\n        properties\n          active\n            hotspot\n"
           "              graphical\n                object\n                  events\n"
           "                    event 3/0/1 name \"turtle\"\n"
           "                      animation 3/81/1\n                        common action 48\n" +
           steps + "                      trigger 3/22/1\n                rect " + rect +
           "\n            appearance id 1 parent 0\n              background type 1 colours 0x000000FF 0\n";
}

// The centre of the red pixels of a frame, or false when there are none.
bool RedCentre(const std::string& file, double& x, double& y)
{
    int32_t w = 0, h = 0;
    std::vector<uint32_t> rgb;
    if (!RKTestReadPng(file, w, h, rgb))
        return false;
    int32_t l = w, t = h, r = -1, b = -1;
    for (int32_t j = 0; j < h; ++j)
        for (int32_t i = 0; i < w; ++i)
            if (rgb[size_t(j) * size_t(w) + size_t(i)] == 0xFF0000) {
                l = std::min(l, i), r = std::max(r, i);
                t = std::min(t, j), b = std::max(b, j);
            }
    if (r < 0)
        return false;
    x = (l + r + 1) / 2.0;
    y = (t + b + 1) / 2.0;
    return true;
}

} // namespace TurtleRunParts

TEST(TurtleRun, AnObjectFollowsItsTurtleProgramAsTheModelDoes)
{
    namespace P = TurtleRunParts;
    const char* source = std::getenv("RK_SOURCE_DIR");
    if (!source)
        GTEST_SKIP() << "RK_SOURCE_DIR is not set";
    RKTestPlayerOptions options;
    options.input = "4000 quit\n";
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(P::Description(), options);
    ASSERT_FALSE(run.timedOut);
    ASSERT_EQ(run.status, 0) << run.err;

    std::string command = "/usr/bin/python3 " + std::string(source) + "/player/tests/turtle_run_oracle.py 320 240 " +
                          std::to_string(P::kLeft) + " " + std::to_string(P::kTop) + " " +
                          std::to_string(P::kLeft + P::kSize) + " " + std::to_string(P::kTop + P::kSize);
    for (const auto& c : P::kProgram)
        for (int32_t v : c)
            command += " " + std::to_string(v);
    std::string text;
    ASSERT_EQ(RKTestRunOracle(run, command, text), 0) << text;
    std::vector<std::pair<int32_t, int32_t>> way;
    std::istringstream lines(text);
    for (int32_t x, y; lines >> x >> y;)
        way.push_back({x, y});
    ASSERT_GT(way.size(), 100u);

    // Each frame's offset is a point of the model's way within a pixel, never
    // one the model passed before the previous frame's.
    const double cx = P::kLeft + P::kSize / 2.0, cy = P::kTop + P::kSize / 2.0;
    size_t at = 0;
    int32_t seen = 0;
    double x = 0, y = 0;
    for (const RKTestPlayerFrame& f : run.frames) {
        if (!P::RedCentre(f.file, x, y))
            continue;
        const double dx = x - cx, dy = y - cy;
        size_t k = at;
        while (k < way.size() && (std::abs(way[k].first - dx) > 1.0 || std::abs(way[k].second - dy) > 1.0))
            ++k;
        ASSERT_LT(k, way.size()) << f.file << " at " << f.timeMs << " ms: " << dx << ", " << dy;
        at = k;
        ++seen;
    }
    EXPECT_GT(seen, 20);
    // It ends where the model ends, at the last turn's end, after the four sides.
    EXPECT_NEAR(x - cx, way.back().first, 1.0);
    EXPECT_NEAR(y - cy, way.back().second, 1.0);
    EXPECT_GE(at + 1, way.size() - 2);
}
