// A mask look on a page object, played headless: an image object whose look
// is a red background under a horizontal alpha gradient shows the page's
// white through it in the proportion the generated mask gives (the mask
// computed by the Python model of its fixed-point steps).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "testsupport/RKTestPlayerRun.h"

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
    ASSERT_FALSE(run.timedOut);
    ASSERT_EQ(run.status, 0) << run.err;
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
            // Red over white: red stays 255, green and blue fall with the mask.
            const int want = 255 - m;
            worst = std::max({worst, std::abs(int((p >> 16) & 255) - 255), std::abs(int((p >> 8) & 255) - want),
                              std::abs(int(p & 255) - want)});
            ++checked;
        }
    EXPECT_LE(worst, 3) << "of " << checked << " points";
    // Outside the object the page is untouched.
    EXPECT_EQ(frame[size_t(20) * size_t(w) + 20] & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(frame[size_t(130) * size_t(w) + 100] & 0xFFFFFF, 0xFFFFFFu);
}
