// The player run headless on a writer-made page of a vector of two filled,
// outlined polygons, a hotspot vector that draws nothing but takes a click,
// an animation path and a movie moving a keyframed vector: the frames show
// the shapes where their arithmetic puts them, the trace what the path's
// and the polygon's script methods answer and the movie's frame events.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "testsupport/RKTestPlayerRun.h"

namespace {

std::string Active(const std::string& rect, int depth, const std::string& events = "")
{
    const std::string pad(size_t(depth), ' ');
    return pad + "active\n" + pad + "  hotspot\n" + pad + "    graphical\n" + events + pad + "      rect " + rect +
           "\n" + pad + "    passthrough 0\n";
}

std::string Polygon(const std::string& code, const std::string& name, const std::string& frames, int depth)
{
    const std::string pad(size_t(depth), ' ');
    return pad + "polygon " + code + "\n" + pad + "  name \"" + name + "\"\n" + pad + "  frames\n" + frames;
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
    d += "      vectorobject 1/10/1\n        properties\n" + Active("20 20 120 70", 10) +
         "          bounds -51 -26 51 26\n        name \"shapes\"\n" +
         Polygon("6/2/2", "left",
                 "            keyframe 0 pen 2 0x000000 fill 0x0000FF\n"
                 "              contour closed -50 -25 0 -25 0 25 -50 25\n",
                 8) +
         Polygon("6/2/3", "right",
                 "            keyframe 0 pen 2 0x000000 fill 0x00FF0000\n"
                 "              contour closed 0 -25 50 -25 50 25 0 25\n",
                 8);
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
    d += "      movie 1/35/8\n        properties\n" + Active("0 100 320 240", 10, frameEvent) +
         "          rate 10\n          timeline\n            instance code 1/10/9\n"
         "              placement kind 0 frame 0\n                display x 0 y 0 flags 0x60\n"
         "              placement kind 0 frame 10\n                display x 100 y 0 flags 0x60\n"
         "          loop 0\n        name \"movie\"\n"
         "        vectorobject 1/10/9\n          properties\n" +
         Active("0 0 20 20", 12) + "            bounds -10 -10 10 10\n          name \"mover\"\n" +
         Polygon("6/2/10", "square", "              keyframe 0 fill 0x00008000\n"
                                     "                contour closed -10 -10 10 -10 10 10 -10 10\n",
                 10);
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
    ASSERT_FALSE(run.timedOut);
    ASSERT_EQ(run.status, 0) << run.err;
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
