// The player run headless on a writer-made page of a vector of two filled,
// outlined polygons, a hotspot vector that draws nothing but takes a click,
// an animation path and a movie moving a keyframed vector: the frames show
// the shapes where their arithmetic puts them, the trace what the path's
// and the polygon's script methods answer and the movie's frame events.
// A second page, every frame against cairo: outlined boxes, a dash-stroked
// star from a whole polyline block, a vector drawn from a template resource
// and a movie's square moving over ten frames; clicks on drawn pixels only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "testsupport/RKTestPlayerRun.h"
#include "testsupport/RKTestTempDir.h"

namespace {

// Anti-aliased edges may differ from cairo's by this much; no more than
// kFarPixels pixels of a frame by more (the dashed star's first and last
// dashes meet in a join where cairo ends them flat).
constexpr int32_t kEdgeTolerance = 96;
constexpr int32_t kFarPixels = 8;

std::string Active(const std::string& rect, int depth, const std::string& events = "")
{
    const std::string pad(size_t(depth), ' ');
    return pad + "active\n" + pad + "  hotspot\n" + pad + "    graphical\n" + events + pad + "      rect " + rect +
           "\n" + pad + "    passthrough 0\n";
}

// The events of an object whose click traces a line; its clicks count only
// on its drawn pixels.
std::string Clicked(int depth, int unique, const std::string& line)
{
    const std::string pad(size_t(depth), ' ');
    const std::string u = std::to_string(unique);
    return pad + "object\n" + pad + "  events\n" + pad + "    event 3/0/" + u + " name \"click\"\n" + pad +
           "      scriptaction 3/48/" + u + " text \"" + RKTestDescriptionText("Debug.trace('" + line + "\\n');") +
           "\"\n" + pad + "      trigger 3/14/" + u + " event 2\n";
}

std::string OnDrawnPixels(const std::string& active, int depth)
{
    return active + std::string(size_t(depth) + 2, ' ') + "hitpixels 1\n";
}

std::string Polygon(const std::string& code, const std::string& name, const std::string& frames, int depth)
{
    const std::string pad(size_t(depth), ' ');
    return pad + "polygon " + code + "\n" + pad + "  name \"" + name + "\"\n" + pad + "  frames\n" + frames;
}

// A vector (1/10/1) of two boxes, red on the left half and blue on the
// right, both outlined 2 wide in black, 102 x 52 with the outlines.
std::string Boxes(const std::string& rect, const std::string& name)
{
    return "      vectorobject 1/10/1\n        properties\n" + Active(rect, 10) +
           "          bounds -51 -26 51 26\n        name \"" + name + "\"\n" +
           Polygon("6/2/2", "left",
                   "            keyframe 0 pen 2 0x000000 fill 0x0000FF\n"
                   "              contour closed -50 -25 0 -25 0 25 -50 25\n",
                   8) +
           Polygon("6/2/3", "right",
                   "            keyframe 0 pen 2 0x000000 fill 0x00FF0000\n"
                   "              contour closed 0 -25 50 -25 50 25 0 25\n",
                   8);
}

// A movie (1/35/unique, rect 0 100 320 240) at 10 frames a second moving a
// green 20 x 20 square (vector unique + 1) from (x, y) to (x + 100, y) of
// the movie over frames 0 to 10, played once.
std::string SquareMovie(int unique, int x, int y, const std::string& events)
{
    const std::string vector = std::to_string(unique + 1);
    return "      movie 1/35/" + std::to_string(unique) + "\n        properties\n" + Active("0 100 320 240", 10, events) +
           "          rate 10\n          timeline\n            instance code 1/10/" + vector + "\n"
           "              placement kind 0 frame 0\n                display x " + std::to_string(x) + " y " +
           std::to_string(y) + " flags 0x60\n              placement kind 0 frame 10\n                display x " +
           std::to_string(x + 100) + " y " + std::to_string(y) + " flags 0x60\n          loop 0\n        name \"movie\"\n"
           "        vectorobject 1/10/" + vector + "\n          properties\n" + Active("0 0 20 20", 12) +
           "            bounds -10 -10 10 10\n          name \"mover\"\n" +
           Polygon("6/2/" + std::to_string(unique + 2), "square",
                   "              keyframe 0 fill 0x00008000\n"
                   "                contour closed -10 -10 10 -10 10 10 -10 10\n",
                   10);
}

std::string VectorRunDescription()
{
    const std::string script =
        "var path = FindChild('route');"
        "var at = path.GetPositionFromPercent(50);"
        "Debug.trace('length ' + path.GetTotalLength() + ' at ' + at.x + ',' + at.y + ' angle ' + at.angle + '\\n');"
        "var none = path.GetPosition();"
        "Debug.trace('no distance ' + (none === undefined) + '\\n');"
        "var red = FindChild('shapes').FindChild('left');"
        "Debug.trace(red.GetType() + ' ' + FindChild('hot').GetType() + '\\n');"
        "function later() { wait(0.5); red.SetFillColour('green'); Debug.trace('green\\n'); } fork(later);";
    const std::string clicked = "                object\n                  events\n                    event 3/0/1 name \"hit\"\n"
                                "                      scriptaction 3/48/1 text \"" +
                                RKTestDescriptionText("Debug.trace('hotspot clicked\\n');") +
                                "\"\n                      trigger 3/14/1 event 2\n";
    const std::string frameEvent = "                object\n                  events\n                    event 3/0/2 name \"f\"\n"
                                   "                      scriptaction 3/48/2 text \"" +
                                   RKTestDescriptionText("Debug.trace('frame\\n');") +
                                   "\"\n                      trigger 3/17/1 event 705 value 10\n"
                                   "                    event 3/0/3 name \"first\"\n"
                                   "                      scriptaction 3/48/3 text \"" +
                                   RKTestDescriptionText("Debug.trace('first frame\\n');") +
                                   "\"\n                      trigger 3/17/2 event 705 value 1\n";
    std::string d = "container plain version 0x05000110\ntranslations\n  text 161 \"Vectors\"\n"
                    "publication\n  properties\n    title \"Vectors\"\n    size 320 240\n    window 0x4E\n"
                    "    behaviour 0x10\n"
                    "  chapter 0/2/1\n    properties\n      window 320 240\n      pagesize 320 240\n"
                    "      minimum 320 240\n      title \"Vectors\"\n"
                    "    page 0/4/1 name \"First\" content 10\n"
                    "      properties rect 0 0 320 240 name \"First\" colour 0x00FFFFFF\n";
    // Red on the left half, blue on the right, both outlined in black.
    d += Boxes("20 20 120 70", "shapes");
    // A hotspot: drawn fully transparent, clicked all the same.
    d += "      vectorobject 1/10/4\n        properties\n" + Active("150 20 200 70", 10, clicked) +
         "          bounds -25 -25 25 25\n          hotspot 1\n        name \"hot\"\n" +
         Polygon("6/2/5", "spot", "            keyframe 0 fill 0x00000000\n"
                                  "              contour closed -25 -25 25 -25 25 25 -25 25\n",
                 8);
    // A straight path 200 long.
    d += "      path 1/11/6\n        properties\n          graphical\n            rect 20 150 220 151\n"
         "        name \"route\"\n" +
         Polygon("6/2/7", "line", "            keyframe 0\n              contour open -100 0 100 0\n", 8);
    // A movie at 10 frames a second moving a square from x 0 to x 100 over
    // frames 0 to 10 of its timeline.
    d += SquareMovie(8, 0, 0, frameEvent);
    d += "      definition 0/13/20\n        properties\n          text \"" + RKTestDescriptionText(script) +
         "\"\n        name \"Logic\"\n";
    return d;
}

} // namespace

TEST(VectorRun, ShapesHotspotsPathsAndAMovieOnThePage)
{
    RKTestPlayerOptions options;
    options.input = "300 click left 175 45\n2000 quit\n";
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(VectorRunDescription(), options);
    ASSERT_TRUE(RKTestRanCleanly(run));
    // The movie shows its first frame as the page starts, before the script.
    EXPECT_EQ(run.trace, "first frame\n"
                         "length 200 at 0,0 angle 0\n"
                         "no distance true\n"
                         "Polygon Hotspot\n"
                         "hotspot clicked\n"
                         "green\n"
                         "frame\n");

    struct Point {
        uint64_t before;
        int32_t x, y;
        uint32_t rgb;
        const char* what;
    } points[] = {
        {250, 45, 45, 0xFF0000, "the left polygon's fill"},
        {250, 95, 45, 0x0000FF, "the right polygon's fill"},
        {250, 70, 20, 0x000000, "the outline along the top"},
        {250, 175, 45, 0xFFFFFF, "the hotspot draws nothing"},
        {1900, 45, 45, 0x00FF00, "the left polygon after SetFillColour"},
    };
    for (const Point& p : points) {
        SCOPED_TRACE(p.what);
        const RKTestPlayerFrame* f = RKTestLastFrameBefore(run, p.before);
        ASSERT_NE(f, nullptr);
        uint32_t rgb = 0;
        ASSERT_TRUE(RKTestReadPngPixel(f->file, p.x, p.y, rgb)) << f->file;
        EXPECT_EQ(rgb, p.rgb) << std::hex << rgb << " in " << f->file;
    }
}

namespace {

std::string FramesRunDescription()
{
    std::string d = "container plain version 0x05000110\ntranslations\n  text 161 \"Frames\"\n";
    // A two-shape template, its shapes placed from its top-left corner.
    d += "pold 30 version 258\n  fill 0x00C000\n  fill 0xFF0000\n"
         "  shape -1 0\n    contour closed 0 0 60 0 60 40 0 40\n"
         "  shape -1 1\n    contour closed 10 30 30 5 50 30\n";
    d += "publication\n  properties\n    title \"Frames\"\n    size 320 240\n    window 0x4E\n"
         "  chapter 0/2/1\n    properties\n      window 320 240\n      pagesize 320 240\n"
         "      minimum 320 240\n      title \"Frames\"\n"
         "    page 0/4/1 name \"First\" content 10\n"
         "      properties rect 0 0 320 240 name \"First\" colour 0x00FFFFFF\n";
    d += Boxes("19 19 121 71", "boxes");
    // A star filled and stroked by the trailer's dashed pen.
    d += "      vectorobject 1/10/4\n        properties\n" +
         OnDrawnPixels(Active("150 20 210 80", 10, Clicked(16, 1, "star clicked")), 10) +
         "          bounds -30 -30 30 30\n        name \"star\"\n" +
         Polygon("6/2/5", "points",
                 "            keyframe 0\n              pold version 258\n                pen 1 0\n"
                 "                fill 0\n                shape 0 0\n"
                 "                  contour closed 0 -25 5.88 -8.09 23.78 -7.73 9.51 3.09 14.69 20.23 0 10"
                 " -14.69 20.23 -9.51 3.09 -23.78 -7.73 -5.88 -8.09\n"
                 "                trailer\n                  fill 0x00FFFF\n"
                 "                  pen 3 colour 0x800000 join 2 dashes 6 -3\n",
                 8);
    // A vector whose two polygons take the template's shapes.
    d += "      vectorobject 1/10/6\n        properties\n          template number 30 name \"t.plv\" part 0\n" +
         Active("230 20 290 60", 10) + "          bounds -30 -20 30 20\n        name \"templated\"\n" +
         Polygon("6/2/7", "a", "            keyframe 0\n              contour closed 0 0 1 0 1 1\n", 8) +
         Polygon("6/2/8", "b", "            keyframe 0\n              contour closed 0 0 1 0 1 1\n", 8);
    // An outline without a fill: its inside takes no click, its line does.
    d += "      vectorobject 1/10/12\n        properties\n" +
         OnDrawnPixels(Active("243 63 297 97", 10, Clicked(16, 2, "outline clicked")), 10) +
         "          bounds -27 -17 27 17\n        name \"outline\"\n" +
         Polygon("6/2/13", "frame", "            keyframe 0 pen 3 0x000000\n"
                                   "              contour closed -25 -15 25 -15 25 15 -25 15\n",
                 8);
    // A movie at 10 frames a second moving a square 100 to the right over
    // frames 0 to 10.
    d += SquareMovie(9, 20, 30, "");
    return d;
}

} // namespace

// Every frame of the run against cairo's drawing of the same shapes at the
// movie's frame for that time: the outlines, the dashes and the template's
// shapes within anti-aliasing, the moving square exactly where it goes.
TEST(VectorRun, FramesEqualCairoDrawingsOfTheSameShapes)
{
    RKTestPlayerOptions options;
    // Clicks inside the filled star, inside the outline and on its line.
    options.input = "200 click left 180 50\n400 click left 270 80\n600 click left 245 80\n1300 quit\n";
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(FramesRunDescription(), options);
    ASSERT_TRUE(RKTestRanCleanly(run));
    EXPECT_EQ(run.trace, "star clicked\noutline clicked\n");
    std::string args;
    for (int f = 0; f <= 10; ++f)
        args += " " + std::to_string(f);
    std::string printed;
    ASSERT_EQ(RKTestRunOracle(run, std::string(RK_VECTOR_MODEL_PYTHON3) + " " + RKTestSourceDir() +
                                       "/player/tests/vector_frames_model.py " + run.folder + args,
                              printed),
              0)
        << printed;
    std::set<int> seen;
    for (const RKTestPlayerFrame& frame : run.frames) {
        const int f = int(std::min<uint64_t>(frame.timeMs / 100, 10));
        seen.insert(f);
        SCOPED_TRACE(frame.file + " at " + std::to_string(frame.timeMs) + " ms");
        int32_t w = 0, h = 0, ww = 0, wh = 0;
        std::vector<uint32_t> got, want;
        ASSERT_TRUE(RKTestReadPng(frame.file, w, h, got));
        ASSERT_TRUE(RKTestReadPng(run.folder + "/want-" + std::to_string(f) + ".png", ww, wh, want));
        ASSERT_EQ(w, ww);
        ASSERT_EQ(h, wh);
        int32_t far = 0, firstX = -1, firstY = -1;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const uint32_t a = got[size_t(y * w + x)], b = want[size_t(y * w + x)];
                int32_t d = 0;
                for (int s = 0; s < 24; s += 8)
                    d = std::max(d, std::abs(int32_t((a >> s) & 0xFF) - int32_t((b >> s) & 0xFF)));
                if (d > kEdgeTolerance && far++ == 0)
                    firstX = x, firstY = y;
            }
        EXPECT_LE(far, kFarPixels) << "first at " << firstX << ", " << firstY;
        // The square's centre lies at x 20 + 10 f on the movie, y 130.
        uint32_t rgb = 0;
        ASSERT_TRUE(RKTestReadPngPixel(frame.file, 20 + 10 * f, 130, rgb));
        EXPECT_EQ(rgb, 0x008000u);
        ASSERT_TRUE(RKTestReadPngPixel(frame.file, 20 + 10 * f - 11, 130, rgb));
        EXPECT_EQ(rgb, 0xFFFFFFu);
        ASSERT_TRUE(RKTestReadPngPixel(frame.file, 20 + 10 * f + 10, 130, rgb));
        EXPECT_EQ(rgb, 0xFFFFFFu);
    }
    EXPECT_EQ(seen.size(), 11u) << "the movie's frames 0 to 10 are all shown";
}
