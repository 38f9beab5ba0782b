// The player run headless on a page with a panorama object showing the
// movie of the tests' QuickTime VR writer (two nodes of eight coloured
// bands, 768 pixels around; pan grows to the left and band k covers pans
// 360 - 45 (k + 1) to 360 - 45 k degrees). The page's starting action
// pans it, a script pans and tilts it through the object's methods and
// prints what they answer, and a scripted click on a hot spot reaches the
// script's hot-spot handler and follows the link to the second node, at
// the pan the link gives. The frames show, under the view's centre, the
// band worked out here for each pan. The writer's object movie shows the
// view of its grid nearest the angles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "testsupport/RKTestPlayerRun.h"

namespace {

constexpr uint32_t kBands[8] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x804000, 0xFFFFFF};

uint32_t BandAt(double degrees, int32_t node = 1)
{
    double left = std::fmod(360.0 - degrees, 360.0);
    if (left < 0)
        left += 360.0;
    const int32_t k = int32_t(left / 45.0) % 8;
    return kBands[node == 1 ? k : 7 - k];
}

std::string Panorama()
{
    const char* dir = std::getenv("RK_MOVIE_FIXTURES");
    return std::string(dir ? dir : ".") + "/panorama.mov";
}

std::string Description(const std::string& movie, const std::string& flags, const std::string& script)
{
    std::string d = RKTestOneChapterHead();
    d += "    page 0/4/1 name \"First\" content 10\n"
         "      properties rect 0 0 320 240 name \"First\" colour 0x00808080\n"
         "        events\n"
         "          event 3/0/1 name \"go\"\n"
         "            panoramaaction 3/74/1 target 1/12/1 action 340 value 292.5 absolute 1\n"
         "            trigger 3/22/1\n"
         "      panorama 1/12/1\n        properties\n          flags " + flags + "\n"
         "          file\n            name \"" + RKTestDescriptionText(movie) + "\"\n            type 11\n"
         "          graphical\n            rect 0 0 320 240\n"
         "        name \"Pano\"\n"
         "      definition 0/13/20\n        properties\n          text \"" + RKTestDescriptionText(script) +
         "\"\n        name \"Logic\"\n";
    return d;
}

uint32_t PixelAt(const RKTestPlayerResult& run, uint64_t ms, int32_t x, int32_t y)
{
    const RKTestPlayerFrame* f = RKTestLastFrameBefore(run, ms);
    if (!f)
        return 0xDEADBEEF;
    int32_t w = 0, h = 0;
    std::vector<uint32_t> rgb;
    if (!RKTestReadPng(f->file, w, h, rgb) || x >= w || y >= h)
        return 0xDEADBEEF;
    return rgb[size_t(y) * size_t(w) + size_t(x)];
}

const char* kScript =
    "var p = FindChild('Pano');"
    "function r(x) { return Math.round(x * 10) / 10; }"
    "p.SetHotspotCallback(function (o) { Debug.trace('hot ' + o.nID + ' ' + o.nNodeID + '\\n'); });"
    "function steps() {"
    "  wait(0.1); Debug.trace('start ' + r(p.GetPanAngle()) + ' ' + p.GetCurrentNode() + '\\n');"
    "  wait(0.4); p.SetPanAngle(22.5); Debug.trace('pan ' + r(p.GetPanAngle()) + '\\n');"
    "  wait(0.5); p.SetPanAngle(110);"
    "  Debug.trace('visible ' + p.GetVisibleHotspots().length + ' ' + p.GetHotspotType(5) + '\\n');"
    "  wait(1.0); Debug.trace('node ' + p.GetCurrentNode() + ' ' + r(p.GetPanAngle()) + '\\n');"
    "  var t = p.GetViewingLimits(1); Debug.trace('tilt ' + r(t.fMin) + ' ' + r(t.fMax) + '\\n');"
    "  p.SetTiltAngle(80); Debug.trace('tilted ' + r(p.GetTiltAngle()) + '\\n');"
    "  p.SetPanAngle(-10); Debug.trace('wrapped ' + r(p.GetPanAngle()) + '\\n');"
    "}"
    "fork(steps);";

} // namespace

TEST(PanoramaRun, ActionsScriptsAndAClickTurnThePanoramaAndFollowItsLink)
{
    RKTestPlayerOptions options;
    options.input = "1500 click left 160 120\n3000 quit\n";
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(Description(Panorama(), "0x00AC", kScript), options);
    ASSERT_EQ(run.status, 0) << run.err;
    // The maximum tilt is the cylinder's half height over its radius,
    // atan(96 / (768 / 2 pi)); tilted up at 60 degrees of view, 30 less.
    EXPECT_EQ(run.trace, "start 292.5 1\npan 22.5\nvisible 1 1\nhot 5 1\nnode 2 67.5\ntilt -38.1 38.1\ntilted 8.1\n"
                         "wrapped 350\n") << run.err;
    struct Shot {
        uint64_t ms;
        int32_t x;
        uint32_t colour;
    } shots[] = {
        {400, 160, BandAt(292.5)},  {900, 160, BandAt(22.5)},  {1400, 160, BandAt(110)},
        // Node 2 at the pan the link gives, 67.5.
        {1900, 160, BandAt(67.5, 2)}, {2900, 160, BandAt(350, 2)},
    };
    for (const Shot& s : shots)
        EXPECT_EQ(PixelAt(run, s.ms, s.x, 120), s.colour) << "at " << s.ms << " ms, x " << s.x;
}

TEST(PanoramaRun, WithoutMousePanningADragLeavesTheViewButTheScriptStillTurnsIt)
{
    // Flag bit 5 clear: the reader cannot drag; with it set, a drag of 180
    // pixels to the right, at 60 degrees over 240 rows, turns the view 45
    // degrees to the left.
    const char* script = "var p = FindChild('Pano');"
                         "function steps() { wait(1.0); Debug.trace('pan ' + Math.round(p.GetPanAngle()) + '\\n');"
                         "  p.SetPanAngle(200); Debug.trace('set ' + Math.round(p.GetPanAngle()) + '\\n'); }"
                         "fork(steps);";
    for (const char* flags : {"0x008C", "0x00AC"}) {
        SCOPED_TRACE(flags);
        const bool locked = std::string(flags) == "0x008C";
        RKTestPlayerOptions options;
        options.input = "300 down left 100 120\n350 move 190 120\n400 move 280 120\n450 up left 280 120\n"
                        "1500 quit\n";
        RKTestPlayerResult run = RKTestRunPlayerOnDescription(Description(Panorama(), flags, script), options);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.trace, locked ? "pan 293\nset 200\n" : "pan 338\nset 200\n");
        EXPECT_EQ(PixelAt(run, 900, 160, 120), BandAt(locked ? 292.5 : 337.5));
        EXPECT_EQ(PixelAt(run, 1400, 160, 120), BandAt(200));
    }
}

TEST(PanoramaRun, AnObjectMovieShowsTheViewOfItsGridNearestThePanAndTilt)
{
    // The writer's object movie: 8 columns 45 degrees of pan apart, 3 rows
    // 30 degrees of tilt apart (row 0 at tilt 30), each view one colour
    // (32 column, 100 row + 20, 200 - 20 column), 160 x 120, centred in the
    // object's rectangle. The page's action pans to 292.5 (column 6.5, the
    // nearest 7); the script then turns it.
    auto colour = [](int32_t row, int32_t column) {
        return uint32_t(32 * column) << 16 | uint32_t(100 * row + 20) << 8 | uint32_t(200 - 20 * column);
    };
    const char* movies = std::getenv("RK_MOVIE_FIXTURES");
    const std::string object = std::string(movies ? movies : ".") + "/object.mov";
    const char* script = "var p = FindChild('Pano');"
                         "function steps() { wait(0.5); p.SetPanAngle(90); wait(0.5); p.SetTiltAngle(30);"
                         "  Debug.trace('at ' + Math.round(p.GetPanAngle()) + ' ' + Math.round(p.GetTiltAngle()) + '\\n');"
                         "  var l = p.GetViewingLimits(0); Debug.trace('pans ' + l.fMin + ' ' + l.fMax + '\\n'); }"
                         "fork(steps);";
    RKTestPlayerOptions options;
    options.input = "1500 quit\n";
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(Description(object, "0x00AC", script), options);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.trace, "at 90 30\npans 0 360\n");
    EXPECT_EQ(PixelAt(run, 400, 160, 120), colour(1, 7));
    EXPECT_EQ(PixelAt(run, 900, 160, 120), colour(1, 2));
    EXPECT_EQ(PixelAt(run, 1400, 160, 120), colour(0, 2));
    // Centred at its own size: the page shows around it.
    EXPECT_EQ(PixelAt(run, 1400, 70, 120), 0x808080u);
    EXPECT_EQ(PixelAt(run, 1400, 85, 65), colour(0, 2));
}
