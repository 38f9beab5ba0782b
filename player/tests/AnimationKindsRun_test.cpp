// Animation kinds made from actions, played headless on a page object: a
// turtle program drawing a square with a repeat, then turning half a right
// angle and going on; a bounce off the page's walls four times that travels
// back at the end; a bar following an L-shaped path and turning with it.
// The centre of the object in every frame lies on the way the independent
// model of the kind takes, in the model's order, and ends where the model
// ends; the bar's place and turn at each frame's time are the path model's.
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

namespace AnimationKindsRunParts {

constexpr int32_t kLeft = 150, kTop = 150, kSize = 20;

// A white page with a red square at (150, 150) whose action starts with the page.
std::string Description(const std::string& action)
{
    const std::string rect = std::to_string(kLeft) + " " + std::to_string(kTop) + " " + std::to_string(kLeft + kSize) +
                             " " + std::to_string(kTop + kSize);
    return std::string(RKTestOneChapterHead()) +
           "    page 0/4/1 name \"First\" content 10\n"
           "      properties rect 0 0 320 240 name \"First\" colour 0x00FFFFFF\n"
           "      imageobject 1/3/7\n        properties\n          active\n            hotspot\n"
           "              graphical\n                object\n                  events\n"
           "                    event 3/0/1 name \"go\"\n" +
           action + "                      trigger 3/22/1\n                rect " + rect +
           "\n            appearance id 1 parent 0\n              background type 1 colours 0x000000FF 0\n";
}

// The bounds of the red pixels of a frame (right and bottom outside), or
// false when there are none.
bool RedBox(const std::string& file, int32_t& l, int32_t& t, int32_t& r, int32_t& b)
{
    int32_t w = 0, h = 0;
    std::vector<uint32_t> rgb;
    if (!RKTestReadPng(file, w, h, rgb))
        return false;
    l = w, t = h, r = -1, b = -1;
    for (int32_t j = 0; j < h; ++j)
        for (int32_t i = 0; i < w; ++i)
            if (rgb[size_t(j) * size_t(w) + size_t(i)] == 0xFF0000) {
                l = std::min(l, i), r = std::max(r, i + 1);
                t = std::min(t, j), b = std::max(b, j + 1);
            }
    return r >= 0;
}

// The centre of the red pixels of a frame, or false when there are none.
bool RedCentre(const std::string& file, double& x, double& y)
{
    int32_t l = 0, t = 0, r = 0, b = 0;
    if (!RedBox(file, l, t, r, b))
        return false;
    x = (l + r) / 2.0;
    y = (t + b) / 2.0;
    return true;
}

// Plays the action and compares every frame with the model's way (the
// oracle's kind and arguments after the container and the object).
void FollowsTheModel(const std::string& action, const std::string& model, uint32_t quitMs)
{
    const char* source = std::getenv("RK_SOURCE_DIR");
    if (!source)
        GTEST_SKIP() << "RK_SOURCE_DIR is not set";
    RKTestPlayerOptions options;
    options.input = std::to_string(quitMs) + " quit\n";
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(Description(action), options);
    ASSERT_TRUE(RKTestRanCleanly(run));

    const std::size_t space = model.find(' ');
    const std::string command = "/usr/bin/python3 " + std::string(source) + "/player/tests/kinds_run_oracle.py " +
                                model.substr(0, space) + " 320 240 " + std::to_string(kLeft) + " " +
                                std::to_string(kTop) + " " + std::to_string(kLeft + kSize) + " " +
                                std::to_string(kTop + kSize) + model.substr(space);
    std::string text;
    ASSERT_EQ(RKTestRunOracle(run, command, text), 0) << text;
    std::vector<std::pair<int32_t, int32_t>> way;
    std::istringstream lines(text);
    for (int32_t x, y; lines >> x >> y;)
        way.push_back({x, y});
    ASSERT_GT(way.size(), 100u);

    // Each frame's offset is a point of the model's way within a pixel, never
    // one the model passed before the previous frame's.
    const double cx = kLeft + kSize / 2.0, cy = kTop + kSize / 2.0;
    size_t at = 0;
    int32_t seen = 0;
    double x = 0, y = 0;
    for (const RKTestPlayerFrame& f : run.frames) {
        if (!RedCentre(f.file, x, y))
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
    // It ends where the model ends, having gone the whole way.
    EXPECT_NEAR(x - cx, way.back().first, 1.0);
    EXPECT_NEAR(y - cy, way.back().second, 1.0);
    EXPECT_GE(at + 3, way.size());
}

} // namespace AnimationKindsRunParts

TEST(AnimationKindsRun, AnObjectFollowsItsTurtleProgramAsTheModelDoes)
{
    // Label 1; forward 60 over 600 ms; turn right at once; repeat from the
    // label 4 times; turn 45 degrees; forward 40 over 400 ms. Each command is
    // code, angle, first, second, duration.
    const int32_t program[][5] = {{26, 0, 1, 0, 0}, {3, 0, 60, 0, 600}, {7, 90, 0, 0, 0},
                                  {27, 0, 1, 4, 0}, {7, 45, 0, 0, 0},   {3, 0, 40, 0, 400}};
    std::string action = "                      animation 3/81/1\n                        common action 48\n";
    std::string model = "turtle";
    for (const auto& c : program) {
        // Stored: code, angle, first, second, duration, pen colour, flag, unused.
        action += "                        step " + std::to_string(c[0]) + " " + std::to_string(c[1]) + " " +
                  std::to_string(c[2]) + " " + std::to_string(c[3]) + " " + std::to_string(c[4]) + " 0 0 0\n";
        for (int32_t v : c)
            model += " " + std::to_string(v);
    }
    AnimationKindsRunParts::FollowsTheModel(action, model, 4000);
}

TEST(AnimationKindsRun, ABounceHitsFourWallsAndTravelsBackAsTheModelDoes)
{
    // Speed 10 at 60 degrees from straight up; four hits, then the way back.
    const std::string action = "                      animation 3/62/1 distance 10 angle 60\n"
                               "                        common target 1/3/7 action 44 repeatmode 1 count 4 endmode 1\n";
    AnimationKindsRunParts::FollowsTheModel(action, "bounce 10 60 4 1", 6000);
}

TEST(AnimationKindsRun, ABarFollowsAnLShapedPathAndTurnsWithItAsTheModelDoes)
{
    namespace P = AnimationKindsRunParts;
    const char* source = std::getenv("RK_SOURCE_DIR");
    if (!source)
        GTEST_SKIP() << "RK_SOURCE_DIR is not set";
    // Right 120, then down 80; the whole path over 2000 ms on curve 3 (easing out).
    const std::string corners = "-60 -40 60 -40 60 40";
    const std::string action = "                      animation 3/55/1 path 1/11/6 turn 1\n"
                               "                        common target 1/3/7 action 23 easing 3 duration 2000\n";
    std::string d = P::Description(action);
    // The bar is 30 wide and 10 high; the path draws nothing.
    d.replace(d.find("rect 150 150 170 170"), 20, "rect 100 80 130 90");
    d += "      path 1/11/6\n        properties\n          graphical\n            rect 40 40 160 120\n"
         "        name \"way\"\n        polygon 6/2/7\n          name \"line\"\n          frames\n"
         "            keyframe 0\n              contour open " + corners + "\n";
    RKTestPlayerOptions options;
    options.input = "2500 quit\n";
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(d, options);
    ASSERT_TRUE(RKTestRanCleanly(run));

    std::string text;
    ASSERT_EQ(RKTestRunOracle(run, "/usr/bin/python3 " + std::string(source) +
                                       "/player/tests/path_run_oracle.py 3 2000 0 100000 " + corners,
                              text),
              0)
        << text;
    struct Place {
        int32_t x, y;
        bool upright;
    };
    std::vector<Place> model;
    std::istringstream lines(text);
    for (int32_t ms, x, y, upright; lines >> ms >> x >> y >> upright;)
        model.push_back({x, y, upright != 0});
    ASSERT_EQ(model.size(), 2001u);

    int32_t seen = 0, upright = 0;
    for (const RKTestPlayerFrame& f : run.frames) {
        int32_t l = 0, t = 0, r = 0, b = 0;
        ASSERT_TRUE(P::RedBox(f.file, l, t, r, b)) << f.file;
        const Place& m = model[std::min<size_t>(f.timeMs, model.size() - 1)];
        // Turned a right angle on the way down: 10 wide and 30 high.
        EXPECT_NEAR(r - l, m.upright ? 10 : 30, 1) << f.file << " at " << f.timeMs;
        EXPECT_NEAR(b - t, m.upright ? 30 : 10, 1) << f.file << " at " << f.timeMs;
        EXPECT_NEAR((l + r) / 2.0 - 115.0, m.x, 1.0) << f.file << " at " << f.timeMs;
        EXPECT_NEAR((t + b) / 2.0 - 85.0, m.y, 1.0) << f.file << " at " << f.timeMs;
        ++seen;
        upright += m.upright;
    }
    EXPECT_GT(seen, 40);
    EXPECT_GT(upright, 10);
    // At rest at the path's end.
    EXPECT_EQ(model.back().x, 119);
    EXPECT_EQ(model.back().y, 79);
}
