// A mask look on a page object, played headless: an image object whose look
// is a red background under a horizontal alpha gradient shows the page's
// white through it in the proportion the generated mask gives (the mask
// computed by the Python model of its fixed-point steps).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "testsupport/RKTestPlayerRun.h"
#include "testsupport/RKTestTempDir.h"

namespace {

// The model's mask of a rectangle of the given size, row by row.
std::vector<int> ModelMask(int shape, int start, int end, int w, int h)
{
    const char* source = std::getenv("RK_SOURCE_DIR");
    const std::string command = std::string(RK_EFFECTS_PYTHON3) + " " + (source ? source : ".") +
                                "/testsupport/alpha_gradients.py " + std::to_string(shape) + " " +
                                std::to_string(start) + " " + std::to_string(end) + " 0 0 " + std::to_string(w) +
                                " " + std::to_string(h);
    std::vector<int> out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    unsigned v;
    char pair[3] = {0, 0, 0};
    int c;
    while ((c = std::fgetc(pipe)) != EOF) {
        if (c == '\n')
            continue;
        pair[0] = char(c);
        pair[1] = char(std::fgetc(pipe));
        std::sscanf(pair, "%2x", &v);
        out.push_back(int(v));
    }
    pclose(pipe);
    return out;
}

} // namespace

TEST(EffectsRun, AGradientMaskShowsThePageThroughTheObject)
{
    const std::string d =
        "container plain version 0x05000110\ntranslations\n  text 161 \"Effects\"\n"
        "publication\n  properties\n    title \"Effects\"\n    size 320 240\n    window 0x4E\n    behaviour 0x10\n"
        "  chapter 0/2/1\n    properties\n      window 320 240\n      pagesize 320 240\n      minimum 320 240\n"
        "      title \"Effects\"\n"
        "    page 0/4/1 name \"First\" content 10\n"
        "      properties rect 0 0 320 240 name \"First\" colour 0x00FFFFFF\n"
        "      imageobject 1/3/1\n        properties\n          active\n            hotspot\n"
        "              graphical\n                rect 40 40 200 120\n"
        "            appearance id 1 parent 0\n"
        "              background type 1 colours 0x000000FF 0\n"
        "              alpha kind 2 levels 0 255\n";
    RKTestPlayerOptions options;
    options.input = "600 quit\n";
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(d, options);
    ASSERT_TRUE(RKTestRanCleanly(run));
    ASSERT_FALSE(run.frames.empty());
    int32_t w = 0, h = 0;
    std::vector<uint32_t> frame;
    ASSERT_TRUE(RKTestReadPng(run.frames.back().file, w, h, frame));
    ASSERT_EQ(w, 320);
    const std::vector<int> mask = ModelMask(2, 0, 255, 160, 80);
    ASSERT_EQ(mask.size(), size_t(160 * 80));
    int worst = 0, checked = 0;
    for (int y = 40; y < 120; y += 7)
        for (int x = 40; x < 200; x += 3) {
            const int m = mask[size_t((y - 40) * 160 + (x - 40))];
            const uint32_t p = frame[size_t(y) * size_t(w) + size_t(x)];
            // Red over white: the brush leaves alpha (255 m) >> 8 and the
            // blit weighs by it over 256, so red stays 255 and green and blue
            // fall with the mask.
            const int a = (255 * m) >> 8;
            const int want = (255 * (256 - a)) >> 8;
            worst = std::max({worst, std::abs(int((p >> 16) & 255) - 255), std::abs(int((p >> 8) & 255) - want),
                              std::abs(int(p & 255) - want)});
            ++checked;
        }
    EXPECT_EQ(worst, 0) << "of " << checked << " points";
    // Outside the object the page is untouched.
    EXPECT_EQ(frame[size_t(20) * size_t(w) + 20] & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(frame[size_t(130) * size_t(w) + 100] & 0xFFFFFF, 0xFFFFFFu);
}


namespace {

// One object per look element over a patterned page; the last is a button
// whose over look adds a soft shadow and a flare. effects_page_model.py
// holds the same page. The relief's height map is as big as its box.
std::string EffectsPageDescription(const std::string& page, const std::string& relief)
{
    struct Object {
        const char* rect;
        const char* colour;
        const char* elements;
    };
    const Object objects[] = {
        {"20 20 80 60", "0x000000FF", "shadow kind 1 colour 0x00800000 distance 6 direction 2"},
        {"120 20 180 60", "0x0000FF00",
         "shadow kind 2 colour 0x00000040 distance 5 direction 3 transparency 40 softness 3"},
        {"220 20 280 60", "0x00FF0000", "flare colour 0x0000FFFF size 4 transparency 30 softness 2"},
        {"20 100 80 140", "0x0000FFFF", "blur amounts 5 3 passes 2"},
        {"120 100 180 140", "0x000000FF", "alpha kind 2 levels 0 255"},
        {"220 100 280 140", "0x00FF00FF", "alpha kind 4 levels 40 230"},
        {"220 170 280 210", "0x00808080",
         "texture imageflag 0 depth 15\n                image type 2 name \"relief.png\" part -2"},
    };
    std::string d = "container plain version 0x05000110\ntranslations\n  text 161 \"Effects\"\n"
                    "beside \"page.png\" file \"" +
                    RKTestDescriptionText(page) + "\"\nbeside \"relief.png\" file \"" +
                    RKTestDescriptionText(relief) +
                    "\"\npublication\n  properties\n    title \"Effects\"\n    size 320 240\n    window 0x4E\n"
                    "    behaviour 0x10\n  chapter 0/2/1\n    properties\n      window 320 240\n"
                    "      pagesize 320 240\n      minimum 320 240\n      title \"Effects\"\n"
                    "    page 0/4/1 name \"First\" content 10\n"
                    "      properties rect 0 0 320 240 name \"First\" colour 0x00FFFFFF\n"
                    "        image placement 0\n          image type 2 name \"page.png\" part -2\n";
    int n = 0;
    for (const Object& o : objects)
        d += "      imageobject 1/3/" + std::to_string(++n) +
             "\n        properties\n          active\n            hotspot\n              graphical\n"
             "                rect " +
             o.rect + "\n            appearance id 1 parent 0\n              background type 1 colours " + o.colour +
             " 0\n              " + o.elements + "\n";
    d += "      button 1/2/1\n        properties\n          kind 0\n          active\n            hotspot\n"
         "              graphical\n                rect 120 170 180 210\n              passthrough 0\n"
         "            appearance id 1 parent 0\n              background type 1 colours 0x00808000 0\n"
         "            appearance id 2 parent 0\n              background type 1 colours 0x00808000 0\n"
         "              shadow kind 2 colour 0x00000000 distance 4 direction 2 transparency 20 softness 5\n"
         "              flare colour 0x0000FF80 size 3 transparency 0 softness 1\n"
         "        name \"over\"\n";
    return d;
}

// The largest channel difference of a frame from the model's picture over
// a rectangle, with where it is.
struct Difference {
    int worst = 0, x = -1, y = -1;
};

Difference Compare(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int w, int l, int t, int r, int bt)
{
    Difference d;
    for (int y = t; y < bt; ++y)
        for (int x = l; x < r; ++x) {
            const uint32_t p = a[size_t(y * w + x)], q = b[size_t(y * w + x)];
            for (int shift : {0, 8, 16}) {
                const int e = std::abs(int((p >> shift) & 255) - int((q >> shift) & 255));
                if (e > d.worst)
                    d = {e, x, y};
            }
        }
    return d;
}

} // namespace

TEST(EffectsRun, EachLookElementEqualsItsModelOverAPatternedPage)
{
    RKTestTempDir dir;
    const std::string page = dir / "page.png";
    ASSERT_EQ(std::system(("convert -size 320x240 pattern:checkerboard -fill '#3060c0' -draw 'rectangle 0,0 40,240' "
                           "PNG24:" + page).c_str()),
              0);
    // Heights rising from 0 at the left to 255 at the right.
    const std::string relief = dir / "relief.png";
    ASSERT_EQ(std::system(("convert -size 40x60 gradient:white-black -rotate 90 -depth 8 -define png:color-type=0 " +
                           relief).c_str()),
              0);
    RKTestPlayerOptions options;
    // The move over the button shows its over look.
    options.input = "300 move 150 190\n900 quit\n";
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(EffectsPageDescription(page, relief), options);
    ASSERT_TRUE(RKTestRanCleanly(run));
    const RKTestPlayerFrame* up = RKTestLastFrameBefore(run, 300);
    ASSERT_TRUE(up);
    ASSERT_GE(run.frames.back().timeMs, 300u);
    const std::string model = RKTestSourceDir() + "/testsupport/effects_page_model.py";
    for (bool over : {false, true}) {
        const std::string expected = dir / (over ? "over.png" : "up.png");
        RKTestCommandOutput(std::string(RK_EFFECTS_PYTHON3) + " " + model + " " + page + " " + expected +
                            (over ? " over" : ""));
        int32_t w = 0, h = 0, mw = 0, mh = 0;
        std::vector<uint32_t> frame, want;
        ASSERT_TRUE(RKTestReadPng(over ? run.frames.back().file : up->file, w, h, frame));
        ASSERT_TRUE(RKTestReadPng(expected, mw, mh, want)) << "the model wrote no picture";
        ASSERT_EQ(w, mw);
        ASSERT_EQ(h, mh);
        // Each object's box and everything its elements reach around it.
        const struct {
            const char* what;
            int l, t, r, b;
        } areas[] = {{"hard shadow", 6, 6, 94, 74},     {"soft shadow", 106, 6, 194, 74},
                     {"flare", 206, 6, 294, 74},        {"blur", 6, 86, 94, 154},
                     {"horizontal mask", 106, 86, 194, 154}, {"radial mask", 206, 86, 294, 154},
                     {"button", 106, 156, 194, 226},    {"relief", 206, 156, 294, 224}};
        for (const auto& a : areas) {
            const Difference d = Compare(frame, want, w, a.l, a.t, a.r, a.b);
            EXPECT_EQ(d.worst, 0) << a.what << (over ? " (over look)" : "") << " at " << d.x << ", " << d.y;
        }
        EXPECT_EQ(Compare(frame, want, w, 0, 0, w, h).worst, 0);
    }
    // The looks are there: the hard shadow's colour beside the box, and the
    // over look's shadow below the button.
    int32_t w = 0, h = 0;
    std::vector<uint32_t> first, last;
    ASSERT_TRUE(RKTestReadPng(up->file, w, h, first));
    ASSERT_TRUE(RKTestReadPng(run.frames.back().file, w, h, last));
    EXPECT_EQ(first[size_t(50 * w + 83)] & 0xFFFFFF, 0x000080u);
    EXPECT_EQ(first[size_t(190 * w + 220)] & 0xFFFFFF, 0u);
    EXPECT_EQ(first[size_t(190 * w + 279)] & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_NE(first[size_t(212 * w + 150)], last[size_t(212 * w + 150)]);
}
