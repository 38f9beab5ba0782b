// Fade actions run headless on a white page: an image faded to nothing, a
// text object faded part of the way, and an image faded by an amount. Each
// frame shows each object's colour over the page at the opacity the fade's
// linear course gives at the frame's time, within a level or two; on a page
// that comes in through a transition the fades start when it has played.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "testsupport/RKTestPlayerRun.h"

namespace FadeRunParts {

struct Fade {
    const char* object; // "imageobject" or "textobject"
    const char* code;
    const char* rect;
    uint32_t colour;    // 0x00BBGGRR
    int32_t value;      // the action's level, in thousandths
    int32_t direction;
    int32_t absolute;
    int32_t duration;
    int32_t x, y;       // a point of the object's background
    int32_t change;     // the transparency it moves by, signed
};

const Fade kFades[] = {
    // Level 0 with the direction clear: to fully transparent.
    {"imageobject", "1/3/5", "20 20 120 100", 0x000000FF, 0, 0, 1, 1000, 70, 60, 255},
    // Level 155: to a transparency of 100.
    {"textobject", "1/4/6", "160 20 300 100", 0x00FF0000, 155000, 1, 1, 800, 290, 92, 100},
    // By 255 - 205 = 50, upwards.
    {"imageobject", "1/3/7", "20 140 120 220", 0x0000FF00, 205000, 1, 0, 500, 70, 180, 50},
};

std::string Events(const Fade& f, const std::string& pad)
{
    return pad + "object\n" + pad + "  events\n" + pad + "    event 3/0/1 name \"fade\"\n" + pad +
           "      animation 3/61/2 value " + std::to_string(f.value) + " direction " + std::to_string(f.direction) +
           "\n" + pad + "        common target " + f.code + " action 43 absolute " + std::to_string(f.absolute) +
           " easing 1 duration " + std::to_string(f.duration) + "\n" + pad + "      trigger 3/22/1\n";
}

std::string Description(bool pageTransition)
{
    std::string d = std::string(RKTestOneChapterHead()) +
                    "    page 0/4/1 name \"First\" content 10\n"
                    "      properties rect 0 0 320 240 name \"First\" colour 0x00FFFFFF\n";
    if (pageTransition)
        d += "        transitions\n          transition 0\n            duration 800\n            curve 1\n"
             "            revealblock\n              startrect 0 0 0 1000\n              times 0 1000\n";
    for (const Fade& f : kFades) {
        char colour[16];
        std::snprintf(colour, sizeof colour, "0x%08X", f.colour);
        const bool text = std::string(f.object) == "textobject";
        // A text object's active part sits one level deeper, under its own properties.
        const std::string pad(text ? 14 : 12, ' ');
        d += std::string("      ") + f.object + " " + f.code + "\n        properties\n" +
             (text ? "          properties\n" : "") + pad.substr(2) + "active\n" + pad + "hotspot\n" + pad +
             "  graphical\n" + Events(f, pad + "    ") + pad + "    rect " + f.rect + "\n" + pad +
             "appearance id 1 parent 0\n" + pad + "  background type 1 colours " + colour + " 0\n";
        if (text)
            d += "            text\n              content \"" +
                 RKTestDescriptionText("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs20 Ab\\par}") +
                 "\"\n";
    }
    return d;
}

// The transparency the linear course gives t ms into the fade.
int32_t TransparencyAt(const Fade& f, int64_t t)
{
    const double x = std::clamp(double(t) / double(f.duration), 0.0, 1.0);
    const int32_t moved = int32_t(std::floor(std::abs(f.change) * x + 0.5));
    return f.change < 0 ? -moved : moved;
}

// The colour channel c over the white page at a transparency.
double Blend(int32_t c, int32_t transparency)
{
    const double opacity = transparency <= 0 ? 1.0 : transparency >= 255 ? 0.0 : double(256 - transparency) / 255.0;
    return c * opacity + 255.0 * (1.0 - opacity);
}

} // namespace FadeRunParts

TEST(FadeRun, EachFrameShowsTheObjectsAtTheFadesOpacity)
{
    namespace P = FadeRunParts;
    const struct {
        bool pageTransition;
        // When the fades start: at once, or once the page's 800 ms reveal
        // has played and the page has started.
        int64_t earliest, latest;
    } runs[] = {{false, 0, 0}, {true, 800, 860}};
    for (const auto& r : runs) {
        SCOPED_TRACE(r.pageTransition ? "after the page's transition" : "on a plain page");
        RKTestPlayerOptions options;
        options.input = "2300 quit\n";
        RKTestPlayerResult run = RKTestRunPlayerOnDescription(P::Description(r.pageTransition), options);
        ASSERT_TRUE(RKTestRanCleanly(run));
        ASSERT_FALSE(run.frames.empty());
        std::vector<int> midway(std::size(P::kFades), 0);
        for (const RKTestPlayerFrame& f : run.frames) {
            if (int64_t(f.timeMs) < r.latest)
                continue; // the page's transition
            int32_t w = 0, h = 0;
            std::vector<uint32_t> rgb;
            ASSERT_TRUE(RKTestReadPng(f.file, w, h, rgb)) << f.file;
            ASSERT_EQ(w, 320);
            for (size_t i = 0; i < std::size(P::kFades); ++i) {
                const P::Fade& fade = P::kFades[i];
                SCOPED_TRACE(std::string(fade.code) + " in " + f.file + " at " + std::to_string(f.timeMs));
                const uint32_t p = rgb[size_t(fade.y) * size_t(w) + size_t(fade.x)];
                // The frame shows the fade as its last step left it: up to a
                // few ms before the frame's time.
                const int32_t late = P::TransparencyAt(fade, int64_t(f.timeMs) - r.earliest);
                const int32_t early = P::TransparencyAt(fade, int64_t(f.timeMs) - r.latest - 6);
                const int32_t channels[3] = {int32_t(fade.colour & 0xFF), int32_t(fade.colour >> 8 & 0xFF),
                                             int32_t(fade.colour >> 16 & 0xFF)};
                const int32_t shown[3] = {int32_t(p >> 16 & 0xFF), int32_t(p >> 8 & 0xFF), int32_t(p & 0xFF)};
                for (int c = 0; c < 3; ++c) {
                    const double a = P::Blend(channels[c], early), b = P::Blend(channels[c], late);
                    EXPECT_GE(shown[c], std::min(a, b) - 2.5) << "channel " << c;
                    EXPECT_LE(shown[c], std::max(a, b) + 2.5) << "channel " << c;
                }
                midway[i] += std::abs(late) > std::abs(fade.change) / 4 && std::abs(late) < std::abs(fade.change) * 3 / 4;
            }
        }
        // Many frames of each fade's course, not only its ends.
        for (size_t i = 0; i < midway.size(); ++i)
            EXPECT_GT(midway[i], 10) << P::kFades[i].code;
        // The last frame shows every fade at its end: the checks above held
        // the levels they end at too.
        for (const P::Fade& fade : P::kFades)
            EXPECT_EQ(P::TransparencyAt(fade, int64_t(run.frames.back().timeMs) - r.earliest), fade.change)
                << fade.code;
    }
}
