// Page changes through authored transitions, played headless: each frame
// of the run is compared with the picture the independent model of the
// transitions gives for the frame's time, from the two page colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "testsupport/RKTestPlayerRun.h"
#include "testsupport/RKTestTempDir.h"
#include "transitions/tests/TransitionModelRunner.h"

namespace {

constexpr int32_t kW = 320, kH = 240;
constexpr uint32_t kOld = 0xFF0000, kNew = 0x00FF00;
constexpr uint32_t kSeed = 4242;

// Two pages, red then green; a click goes to the second, whose show
// transition is BLOCK (written with the writer's transition records).
std::string TransitionRunPublication(const std::string& block, int32_t curve, int32_t durationMs = 1000)
{
    return R"(container plain version 0x05000110
translations
  text 161 "T"
publication
  properties
    title "T"
    size 320 240
    window 0x4E
  seed value )" +
           std::to_string(kSeed) + R"(
  chapter 0/2/1
    properties
      window 320 240
      pagesize 320 240
      minimum 320 240
      title "T"
    page 0/4/1 name "First" content 10
      properties rect 0 0 320 240 name "First" colour 0x000000FF
)" + RKTestClickGoesToSecondPage() + R"(    page 0/4/2 name "Second" content 11
      properties rect 0 0 320 240 name "Second" colour 0x0000FF00
        transitions
          transition 0
            duration )" +
           std::to_string(durationMs) + R"(
            curve )" +
           std::to_string(curve) + "\n" + block;
}

struct Frame {
    uint64_t time;
    std::vector<uint32_t> rgb;
};

std::vector<Frame> RunFrames(const std::string& description)
{
    RKTestPlayerOptions options;
    options.input = "1000 click left 100 100\n3000 quit\n";
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(description, options);
    EXPECT_TRUE(RKTestRanCleanly(run));
    std::vector<Frame> frames;
    for (const RKTestPlayerFrame& f : run.frames) {
        Frame frame{f.timeMs, {}};
        int32_t w = 0, h = 0;
        if (RKTestReadPng(f.file, w, h, frame.rgb) && w == kW && h == kH)
            frames.push_back(std::move(frame));
    }
    return frames;
}

// Where the new page shows, a pixel a byte; kOpen where the model does not
// say (within a pixel or two of a curved or projected edge).
using Mask = std::vector<uint8_t>;
constexpr uint8_t kOpen = 2;

Mask RectMask(int32_t l, int32_t t, int32_t r, int32_t b)
{
    Mask m(size_t(kW * kH), 0);
    for (int32_t y = std::max(t, 0); y < std::min(b, kH); ++y)
        for (int32_t x = std::max(l, 0); x < std::min(r, kW); ++x)
            m[size_t(y * kW + x)] = 1;
    return m;
}

// The model's pictures for the blocks' times (the eased clock's answers).
using Picture = std::function<std::vector<Mask>(const std::vector<int32_t>& times)>;

// The model's picture for each time: one command a time (clamped to the
// duration), each answer line read into masks by read (none for a line it
// cannot read).
Picture ModelPicture(std::function<std::string(int32_t t)> command,
                     std::function<void(const std::string& line, std::vector<Mask>& masks)> read)
{
    return [command, read](const std::vector<int32_t>& times) {
        std::vector<std::string> commands;
        for (int32_t t : times)
            commands.push_back(command(std::min(t, 1000)));
        std::vector<Mask> masks;
        for (const std::string& line : RunTransitionModel(commands))
            read(line, masks);
        return masks;
    };
}

// A mask the model spells a pixel a character ('1' in, rows split by '/'),
// '?' open when the model may answer so.
void ReadPixelMask(const std::string& line, std::vector<Mask>& masks, bool open)
{
    Mask m;
    for (char ch : line)
        if (ch != '/')
            m.push_back(open && ch == '?' ? kOpen : ch == '1');
    masks.push_back(std::move(m));
}

// A simple block of the whole page from START (per mille) to the whole page.
Picture Moving(const std::string& start)
{
    return ModelPicture(
        [start](int32_t t) {
            return "place " + start + " 0 0 1000 1000 0 0 320 240 " + std::to_string(t) + " 1000";
        },
        [](const std::string& line, std::vector<Mask>& masks) {
            int32_t l, t, r, b;
            if (std::sscanf(line.c_str(), "%d %d %d %d", &l, &t, &r, &b) == 4)
                masks.push_back(RectMask(l, t, r, b));
        });
}

// The cells of a 4 x 3 grid in the model's order: "c,r" pairs or indices.
std::vector<int32_t> ModelCells(const std::string& command, bool pairs)
{
    std::vector<int32_t> cells;
    const std::vector<std::string> answer = RunTransitionModel({command});
    if (answer.size() != 1)
        return cells;
    int32_t c, r, n = 0;
    for (const char* p = answer[0].c_str(); *p;) {
        if (pairs ? std::sscanf(p, "%d,%d%n", &c, &r, &n) == 2 : std::sscanf(p, "%d%n", &c, &n) == 1)
            cells.push_back(pairs ? r * 4 + c : c);
        else
            break;
        p += n;
        while (*p == ' ')
            ++p;
    }
    return cells;
}

// A 4 x 3 grid of the page: the cells the model's order switches by then.
Picture Grid(int32_t pattern)
{
    return [pattern](const std::vector<int32_t>& times) {
        const std::vector<int32_t> cells = pattern == 10 ? ModelCells("shuffle " + std::to_string(kSeed) + " 12", false)
                                                         : ModelCells("order 4 3 " + std::to_string(pattern), true);
        std::vector<Mask> masks;
        for (int32_t t : times) {
            const int64_t due = int64_t(std::min(t, 1000)) * 12 / 1000;
            Mask m(size_t(kW * kH), 0);
            for (int64_t i = 0; i < due && i < int64_t(cells.size()); ++i) {
                const int32_t cell = cells[size_t(i)], col = cell % 4, row = cell / 4;
                const Mask part = RectMask(kW * col / 4, kH * row / 3, kW * (col + 1) / 4, kH * (row + 1) / 3);
                for (size_t k = 0; k < m.size(); ++k)
                    m[k] |= part[k];
            }
            masks.push_back(std::move(m));
        }
        return masks;
    };
}

// Blind slats across the page: the incoming parts the model gives.
Picture Blinds(int32_t count, int32_t style)
{
    return ModelPicture(
        [count, style](int32_t t) {
            return "blind " + std::to_string(style) + " 1 1 " + std::to_string(count) + " 0 320 " +
                   std::to_string(t) + " 1000";
        },
        [](const std::string& line, std::vector<Mask>& masks) {
            Mask m(size_t(kW * kH), 0);
            int32_t in0, in1, out0, out1, shift, n = 0;
            for (const char* p = line.c_str(); std::sscanf(p, "%d %d %d %d %d%n", &in0, &in1, &out0, &out1, &shift, &n) == 5;) {
                const Mask part = RectMask(in0, 0, in1, kH);
                for (size_t k = 0; k < m.size(); ++k)
                    m[k] |= part[k];
                p += n;
                if (*p == ';')
                    ++p;
            }
            masks.push_back(std::move(m));
        });
}

// The new page sliding in from the right: where the model's offset puts it.
Picture SlideLeft()
{
    return ModelPicture([](int32_t t) { return "slide 0 320 240 " + std::to_string(t) + " 1000"; },
                        [](const std::string& line, std::vector<Mask>& masks) {
                            int32_t ix, iy, ox, oy;
                            if (std::sscanf(line.c_str(), "%d %d %d %d", &ix, &iy, &ox, &oy) == 4)
                                masks.push_back(RectMask(ix, iy, ix + kW, iy + kH));
                        });
}

// The pixel dissolve: the mask the model sets, its cells seeded as the
// publication seeds the generator.
Picture Dissolve()
{
    return ModelPicture(
        [](int32_t t) {
            return "pixel 0 320 240 " + std::to_string(kSeed) + " " + std::to_string(int64_t(t) * 256 / 1000);
        },
        [](const std::string& line, std::vector<Mask>& masks) { ReadPixelMask(line, masks, false); });
}

// The angled scroll at 90 degrees: the page flies in from beyond the right
// edge of the screen grown by half the page, to its place.
Picture FlyFromTheRight()
{
    return [](const std::vector<int32_t>& times) {
        std::vector<std::string> commands;
        const std::vector<std::string> exit = RunTransitionModel({"exit 90 160 120 -160 -120 480 360"});
        int32_t ex = 0, ey = 0;
        if (exit.size() != 1 || std::sscanf(exit[0].c_str(), "%d %d", &ex, &ey) != 2)
            return std::vector<Mask>{};
        for (int32_t t : times)
            commands.push_back("angled " + std::to_string(ex - 160) + " " + std::to_string(ey - 120) + " " +
                               std::to_string(std::min(t, 1000)) + " 1000 0 0 0 0 0 0");
        std::vector<Mask> masks;
        for (const std::string& line : RunTransitionModel(commands)) {
            int32_t sx, sy, bx, by, fade;
            if (std::sscanf(line.c_str(), "%d %d %d %d %d", &sx, &sy, &bx, &by, &fade) == 5)
                masks.push_back(RectMask(sx, sy, sx + kW, sy + kH));
        }
        return masks;
    };
}

// A growing circle without a border: the model's mask of the page, its
// edge left open.
Picture Circle()
{
    return ModelPicture(
        [](int32_t t) { return "shapemask 0 0 256 0 0 0 320 240 " + std::to_string(t) + " 1000 0"; },
        [](const std::string& line, std::vector<Mask>& masks) { ReadPixelMask(line, masks, true); });
}

// A 4 x 3 jigsaw in order 7: the model's mask of the pieces in by then,
// with their tabs and notches (the tab words drawn from the generator as the
// publication seeds it), open within a pixel of a tab curve.
Picture Jigsaw()
{
    return ModelPicture(
        [](int32_t t) {
            return "jigsawmask " + std::to_string(kSeed) + " 4 3 7 0 0 320 240 " + std::to_string(int64_t(t) * 12 / 1000);
        },
        [](const std::string& line, std::vector<Mask>& masks) { ReadPixelMask(line, masks, true); });
}

// A card coming from twice the distance, not turning: the new page
// centred, scaled by the perspective of the model's zoom; edges open.
Picture CardFromAfar()
{
    return ModelPicture(
        [](int32_t t) { return "pose 0 0 2 1 1 0 0 0 " + std::to_string(t) + " 1000"; },
        [](const std::string& line, std::vector<Mask>& masks) {
            double ax, ay, az, zoom;
            int32_t flipped;
            if (std::sscanf(line.c_str(), "%lf %lf %lf %d %lf", &ax, &ay, &az, &flipped, &zoom) != 5)
                return;
            const double s = 1000.0 / (zoom * 1000.0 + 1.0);
            const double l = 160 - 160 * s, t = 120 - 120 * s, r = 160 + 160 * s, b = 120 + 120 * s;
            Mask m(size_t(kW * kH), 0);
            for (int32_t y = 0; y < kH; ++y)
                for (int32_t x = 0; x < kW; ++x) {
                    const double px = x + 0.5, py = y + 0.5;
                    const double inside = std::min({px - l, r - px, py - t, b - py});
                    m[size_t(y * kW + x)] = inside > 1.5 ? 1 : inside < -1.5 ? 0 : kOpen;
                }
            masks.push_back(std::move(m));
        });
}

// Runs the page change and checks the frames: each shows only the two page
// colours; the last frame of each step equals the model's picture for the
// step's eased time; the run ends on the new page.
void CheckRun(const std::string& block, int32_t curve, const Picture& picture)
{
    auto frames = RunFrames(TransitionRunPublication(block, curve));
    ASSERT_FALSE(frames.empty());
    // The click lands at 1000 (down) and 1001 (up); the page changes at once
    // and the transition's clock starts at its first step, on the virtual
    // clock at 1001. A step may show in several frames, as the old and new
    // parts are drawn one after the other; the step's last frame shows the
    // whole step. A block transition presents only when a cell switches.
    constexpr int64_t start = 1001;
    std::vector<size_t> checked;
    std::vector<int32_t> elapsed;
    for (size_t i = 0; i < frames.size(); ++i) {
        const Frame& f = frames[i];
        if (f.time < 1001) {
            EXPECT_EQ(f.rgb[120 * kW + 160], kOld) << f.time;
            continue;
        }
        const bool lastOfStep = i + 1 == frames.size() || frames[i + 1].time != f.time;
        if (lastOfStep) {
            checked.push_back(i);
            elapsed.push_back(int32_t(f.time - uint64_t(start)));
        }
    }
    ASSERT_GE(checked.size(), 10u) << "the transition took too few frames";
    // The blocks get the eased time.
    std::vector<std::string> ease;
    for (int32_t e : elapsed)
        ease.push_back("ease " + std::to_string(curve) + " 1000 " + std::to_string(std::min(e, 1000)));
    const std::vector<std::string> eased = RunTransitionModel(ease);
    if (eased.size() != ease.size())
        GTEST_SKIP() << "no python3 model";
    std::vector<int32_t> times;
    for (const std::string& e : eased)
        times.push_back(std::stoi(e));
    const std::vector<Mask> masks = picture(times);
    ASSERT_EQ(masks.size(), times.size());
    // Only the two page colours, but where the model leaves a pixel open
    // (an edge drawn smooth).
    for (size_t k = 0; k < checked.size(); ++k) {
        const Frame& f = frames[checked[k]];
        int32_t other = 0;
        for (size_t p = 0; p < f.rgb.size(); ++p)
            other += f.rgb[p] != kOld && f.rgb[p] != kNew && masks[k][p] != kOpen;
        EXPECT_EQ(other, 0) << "frame at " << f.time << " shows other colours";
    }
    int32_t partial = 0;
    for (size_t k = 0; k < checked.size(); ++k) {
        const Frame& f = frames[checked[k]];
        int32_t wrong = 0, first = -1, shown = 0;
        for (size_t p = 0; p < f.rgb.size(); ++p) {
            const bool isNew = f.rgb[p] == kNew;
            shown += isNew;
            if (masks[k][p] == kOpen)
                continue;
            if (isNew != (masks[k][p] != 0) && wrong++ == 0)
                first = int32_t(p);
        }
        int64_t expected = 0;
        for (uint8_t v : masks[k])
            expected += v == 1;
        EXPECT_EQ(wrong, 0) << "frame at " << f.time << " (block time " << times[k] << "): first wrong pixel at "
                            << first % kW << "," << first / kW << "; new page pixels " << shown << ", model "
                            << expected;
        partial += shown > 0 && shown < kW * kH;
    }
    EXPECT_GE(partial, 5) << "too few frames show the change under way";
    for (uint32_t p : frames.back().rgb)
        ASSERT_EQ(p, kNew) << "the last frame is not the new page";
}

} // namespace

TEST(TransitionRun, ARevealFromTheLeftUncoversTheNextPageColumnByColumn)
{
    const std::string block = R"(            revealblock
              startrect 0 0 0 1000
              times 0 1000
)";
    CheckRun(block, 1, Moving("0 0 0 1000"));
    // Easing 2 (slow start): the same reveal on the squared clock.
    CheckRun(block, 2, Moving("0 0 0 1000"));
}

TEST(TransitionRun, AScrollFromTheLeftPushesTheNextPageIn)
{
    CheckRun(R"(            scrollblock
              startrect -1000 0 0 1000
              times 0 1000
)",
             1, Moving("-1000 0 0 1000"));
}

TEST(TransitionRun, AZoomFromTheCentreGrowsTheNextPage)
{
    CheckRun(R"(            zoomblock
              startrect 500 500 500 500
              times 0 1000
)",
             1, Moving("500 500 500 500"));
}

TEST(TransitionRun, BlocksOfAFourByThreeGridSwitchInTheirOrder)
{
    for (int32_t pattern : {0, 10}) {
        SCOPED_TRACE(pattern);
        CheckRun(R"(            gridblock
              columns 4
              rows 3
              piece )" + std::to_string(pattern) +
                     R"(
              times 0 1000
)",
                 1, Grid(pattern));
    }
}

TEST(TransitionRun, BlindsOpenEverySlatAtOnce)
{
    CheckRun(R"(            blindblock
              count 5
              mode 1
              times 0 1000
)",
             1, Blinds(5, 1));
}

TEST(TransitionRun, ASlidePushesTheOldPageOutToTheLeft)
{
    CheckRun(R"(            slideblock
              option 0
              times 0 1000
)",
             3, SlideLeft());
}

TEST(TransitionRun, ADissolveRevealsThePixelsTheGeneratorChooses)
{
    CheckRun(R"(            pixelblock
              option 0
              times 0 1000
)",
             1, Dissolve());
}

TEST(TransitionRun, AnAngledScrollFliesTheNextPageInFromTheRight)
{
    CheckRun(R"(            angleblock
              angle 90
              times 0 1000
)",
             1, FlyFromTheRight());
}

TEST(TransitionRun, ACircleGrowsFromTheCentre)
{
    CheckRun(R"(            shapeblock
              shape 0
              sizes 256 0
              values 0 0 0x00FF0000
              times 0 1000
)",
             1, Circle());
}

TEST(TransitionRun, JigsawPiecesComeInDiagonally)
{
    CheckRun(R"(            jigsawblock
              columns 4
              rows 3
              piece 7
              times 0 1000
)",
             1, Jigsaw());
}

TEST(TransitionRun, ACardComesInFromAfar)
{
    CheckRun(R"(            turnblock
              view 2.0 1.0 1.0
              times 0 1000
)",
             1, CardFromAfar());
}

namespace {

// A page whose hide transition is a reveal from the left, with a green
// object on its red background; a click goes to a white page. Hiding the
// page's objects plays the reveal backwards: the objects' picture shrinks
// back into the reveal's start rectangle, the background showing where it
// has gone.
std::string HidingPage(int32_t curve)
{
    return std::string(RKTestOneChapterHead()) + R"(    page 0/4/1 name "First" content 10
      properties rect 0 0 320 240 name "First" colour 0x000000FF
)" + RKTestClickGoesToSecondPage() + R"(        transitions
          transition 1
            duration 1000
            curve )" +
           std::to_string(curve) + R"(
            revealblock
              startrect 0 0 0 1000
              times 0 1000
      imageobject 1/3/7
        properties
          active
            hotspot
              graphical
                rect 40 40 280 200
            appearance id 1 parent 0
              background type 1 colours 0x0000FF00 0
    page 0/4/2 name "Second" content 11
      properties rect 0 0 320 240 name "Second" colour 0x00FFFFFF
)";
}

void CheckHide(int32_t curve)
{
    constexpr uint32_t kObject = 0x00FF00, kBackground = 0xFF0000, kNext = 0xFFFFFF;
    const std::vector<Frame> frames = RunFrames(HidingPage(curve));
    ASSERT_FALSE(frames.empty());
    // The hide starts with the click (up at 1001) on the virtual clock; the
    // last frame of each step shows the whole step, until the next page.
    constexpr int64_t start = 1001;
    std::vector<size_t> checked;
    std::vector<std::string> ease;
    for (size_t i = 0; i < frames.size(); ++i) {
        const Frame& f = frames[i];
        if (f.time < uint64_t(start)) {
            EXPECT_EQ(f.rgb[120 * kW + 160], kObject) << f.time;
            continue;
        }
        if (f.rgb[0] == kNext)
            continue;
        if (i + 1 == frames.size() || frames[i + 1].time != f.time) {
            checked.push_back(i);
            ease.push_back("ease " + std::to_string(curve) + " 1000 " +
                           std::to_string(std::min<int64_t>(int64_t(f.time) - start, 1000)));
        }
    }
    ASSERT_GE(checked.size(), 10u) << "the hide took too few frames";
    const std::vector<std::string> eased = RunTransitionModel(ease);
    if (eased.size() != ease.size())
        GTEST_SKIP() << "no python3 model";
    // Backwards: from the whole page to the start rectangle.
    std::vector<std::string> commands;
    for (const std::string& e : eased)
        commands.push_back("place 0 0 1000 1000 0 0 0 1000 0 0 320 240 " + e + " 1000");
    const std::vector<std::string> placed = RunTransitionModel(commands);
    ASSERT_EQ(placed.size(), checked.size());
    const Mask object = RectMask(40, 40, 280, 200);
    int32_t partial = 0;
    for (size_t k = 0; k < checked.size(); ++k) {
        const Frame& f = frames[checked[k]];
        int32_t l, t, r, b;
        ASSERT_EQ(std::sscanf(placed[k].c_str(), "%d %d %d %d", &l, &t, &r, &b), 4) << placed[k];
        const Mask shown = RectMask(l, t, r, b);
        int32_t wrong = 0, first = -1, green = 0;
        for (size_t p = 0; p < f.rgb.size(); ++p) {
            const uint32_t want = object[p] && shown[p] ? kObject : kBackground;
            green += f.rgb[p] == kObject;
            if (f.rgb[p] != want && wrong++ == 0)
                first = int32_t(p);
        }
        EXPECT_EQ(wrong, 0) << "frame at " << f.time << " (" << placed[k] << "): first wrong pixel at "
                            << first % kW << "," << first / kW;
        partial += green > 0 && green < 240 * 160;
    }
    EXPECT_GE(partial, 5) << "too few frames show the hide under way";
    for (uint32_t p : frames.back().rgb)
        ASSERT_EQ(p, kNext) << "the last frame is not the next page";
}

} // namespace

TEST(TransitionRun, APageHideShrinksItsObjectsBackIntoTheRevealsStart)
{
    CheckHide(1);
    // Slow start: the backward reveal on the squared clock.
    CheckHide(2);
}

// A page show curls the old page up and away off the new one (the session
// shows pages with the pictures swapped and the run backwards): each step's
// frame equals the model's main pass of the red page, shaded, over the
// green one at the block's progress for the step's eased time.
TEST(TransitionRun, APageCurlRollsTheOldPageAwayOffTheNextOne)
{
    auto frames = RunFrames(TransitionRunPublication("            curlblock\n", 1));
    ASSERT_FALSE(frames.empty());
    std::vector<size_t> checked;
    std::vector<std::string> ease;
    for (size_t i = 0; i < frames.size(); ++i) {
        const bool lastOfStep = i + 1 == frames.size() || frames[i + 1].time != frames[i].time;
        if (frames[i].time >= 1001 && lastOfStep && frames[i].time <= 2001) {
            checked.push_back(i);
            ease.push_back("ease 1 1000 " + std::to_string(frames[i].time - 1001));
        }
    }
    ASSERT_GE(checked.size(), 10u);
    const std::vector<std::string> eased = RunTransitionModel(ease);
    ASSERT_EQ(eased.size(), ease.size());
    // The writer's defaults: a fifth of the width, 45 degrees.
    const float angle = 45.0f * 0.017453292f;
    std::vector<std::string> commands;
    for (const std::string& e : eased) {
        const uint32_t t = uint32_t(std::stoi(e));
        const float progress = float(uint32_t(1000) - t) / float(1000);
        char command[128];
        std::snprintf(command, sizeof command, "curl %d %d %.9g 0.2 1 %.9g %x %x", kW, kH, double(angle),
                       double(progress), kNew, kOld);
        commands.push_back(command);
    }
    const std::vector<std::string> expected = RunTransitionModelScript("page_curl_model.py", commands);
    ASSERT_EQ(expected.size(), commands.size());
    int32_t partial = 0;
    for (size_t k = 0; k < checked.size(); ++k) {
        const Frame& f = frames[checked[k]];
        std::string got;
        char word[16];
        for (int32_t y = 0; y < kH; ++y) {
            if (y)
                got += "/";
            for (int32_t x = 0; x < kW; ++x) {
                std::snprintf(word, sizeof word, x ? " %x" : "%x", f.rgb[size_t(y * kW + x)]);
                got += word;
            }
        }
        EXPECT_EQ(got == expected[k], true) << "frame at " << f.time << ": " << commands[k];
        partial += got.find("ff00") != std::string::npos && got.find("ff0000") != std::string::npos;
    }
    EXPECT_GE(partial, 5) << "too few frames show the change under way";
    for (uint32_t p : frames.back().rgb)
        ASSERT_EQ(p, kNew) << "the last frame is not the new page";
}

// A gradient-mask reveal through a grey ramp picture beside the
// publication, dark on the left, light on the right: darker greys go
// first, so each frame shows the new page on whole columns from the left
// edge, the edge moving right as the run goes on.
TEST(TransitionRun, AGradientMaskRevealsTheDarkestColumnsFirst)
{
    RKTestTempDir dir;
    const std::string ramp = dir.Path() + "/ramp.png";
    const std::string script = dir.Write("ramp.py", R"(import struct, sys, zlib
w, h = 320, 240
raw = b"".join(b"\0" + bytes(x * 255 // (w - 1) for x in range(w)) for _ in range(h))
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
with open(sys.argv[1], "wb") as f:
    f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 0, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))
)");
    ASSERT_EQ(std::system(("/usr/bin/python3 " + script + " " + ramp).c_str()), 0);
    std::string description = TransitionRunPublication(R"(            maskblock
              mask type 2 name "ramp.png" part -2
              times 0 1000
)",
                                                       1);
    description.insert(description.find("publication\n"), "beside \"ramp.png\" file \"" + ramp + "\"\n");
    auto frames = RunFrames(description);
    ASSERT_FALSE(frames.empty());
    int32_t last = 0, partial = 0;
    for (const Frame& f : frames) {
        if (f.time < 1001)
            continue;
        // The first column of the old page: every column before it is new,
        // every one from it old, on every row.
        int32_t edge = kW;
        for (int32_t x = 0; x < kW; ++x)
            if (f.rgb[size_t(x)] != kNew) {
                edge = x;
                break;
            }
        int32_t wrong = 0;
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x)
                wrong += f.rgb[size_t(y * kW + x)] != (x < edge ? kNew : kOld);
        EXPECT_EQ(wrong, 0) << "frame at " << f.time << ", edge " << edge;
        EXPECT_GE(edge, last) << "frame at " << f.time;
        last = edge;
        partial += edge > 0 && edge < kW;
    }
    EXPECT_GE(partial, 5) << "too few frames show the change under way";
    EXPECT_EQ(last, kW) << "the last frame is not the new page";
}

// Page changes a damaged file makes long or costly: a transition of an hour
// ends at the scripted quit, one whose block would end after days stops on
// its own (10 s after its duration), and pieces of 900 million pixels
// reveal the page in little memory. Each run ends on its own (the real-time guard only bounds a run
// that does not), with a normal quit's status.
TEST(TransitionRun, LongOrHugeTransitionsEndAtTheQuitOrTheirBoundInLittleMemory)
{
    struct Case {
        const char* what;
        std::string block;
        int32_t curve, durationMs;
        uint64_t quitMs;
        bool endsFirst; // ends before the quit, the new page shown whole
    } cases[] = {
        // A first block done in 3.6 s shows the change going on.
        {"an hour",
         "            revealblock\n              startrect 0 0 0 1000\n              times 0 1\n"
         "            revealblock\n              startrect 0 0 0 1000\n              times 0 1000\n",
         1, 3600000, 1500, false},
        // The first block shows the new page in a second; the second, on
        // the real clock, would end after 11 days.
        {"a block ending after 11 days",
         "            revealblock\n              startrect 0 0 0 1000\n              times 0 1000\n"
         "            revealblock\n              startrect 0 0 0 1000\n              times 0 1000000000\n",
         1, 1000, 15000, true},
        // Four cells of 30,000 x 30,000 pixels meeting at the page centre.
        {"pieces of 900 million pixels",
         "            jigsawblock\n              rect -93250 -124500 94250 125500\n              columns 2\n"
         "              rows 2\n              piece 0\n              times 0 1000\n",
         1, 1000, 3000, true},
    };
    for (const Case& c : cases) {
        RKTestPlayerOptions options;
        options.input = "1000 click left 100 100\n" + std::to_string(c.quitMs) + " quit\n";
        RKTestPlayerResult run =
            RKTestRunPlayerOnDescription(TransitionRunPublication(c.block, c.curve, c.durationMs), options);
        EXPECT_TRUE(RKTestRanCleanly(run)) << c.what;
        // Within a frame or two of the quit on the virtual clock.
        EXPECT_GE(run.endTimeMs, c.quitMs) << c.what;
        EXPECT_LT(run.endTimeMs, c.quitMs + 1000) << c.what;
        EXPECT_LT(run.peakMemoryKb, 600L * 1024) << c.what;
        ASSERT_FALSE(run.frames.empty()) << c.what;
        int32_t changing = 0;
        int64_t lastFresh = 0, lastSize = 0;
        for (const RKTestPlayerFrame& f : run.frames) {
            int32_t w = 0, h = 0;
            std::vector<uint32_t> rgb;
            ASSERT_TRUE(RKTestReadPng(f.file, w, h, rgb)) << f.file;
            lastFresh = std::count(rgb.begin(), rgb.end(), kNew);
            lastSize = int64_t(rgb.size());
            changing += f.timeMs > 1001 && lastFresh > 0 && lastFresh < lastSize;
        }
        EXPECT_GT(changing, 0) << c.what << ": no frame shows the change under way";
        if (c.endsFirst) {
            EXPECT_LT(run.frames.back().timeMs, c.quitMs) << c.what;
            EXPECT_EQ(lastFresh, lastSize) << c.what << ": the last frame is not the new page";
        }
    }
}
