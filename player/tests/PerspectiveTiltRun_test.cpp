// A look's perspective tilt, played headless: an object whose picture is a
// left-to-right gradient, tilted by the look's deform values, shows that
// picture through the projection of its rectangle turned about an axis
// through its centre and seen from the viewing distance of 1000. The
// expected frame is found here another way: the four corners are turned and
// projected one by one, the plane's mapping is solved from them (a
// homography, eight equations), and each pixel is taken back through it to
// the point of the picture it shows.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "testsupport/RKTestPlayerRun.h"

namespace PerspectiveTiltRunTest {

constexpr int32_t kLeft = 80, kTop = 60, kRight = 240, kBottom = 180;
constexpr double kDistance = 1000.0;

std::string TiltPublication(int32_t horizontal, int32_t vertical)
{
    // Red at the left edge to blue at the right, over a white page.
    return std::string(RKTestOneChapterHead()) +
           "    page 0/4/1 name \"First\" content 10\n"
           "      properties rect 0 0 320 240 name \"First\" colour 0x00FFFFFF\n"
           "      imageobject 1/3/1\n        properties\n          active\n            hotspot\n"
           "              graphical\n                rect 80 60 240 180\n"
           "            appearance id 1 parent 0\n"
           "              background type 3 shape 0 colours 255 16711680 angle 90\n"
           "              deform values " +
           std::to_string(horizontal) + " " + std::to_string(vertical) + "\n";
}

struct Point {
    double x, y;
};

// A corner of the picture (relative to the object's centre) where the tilt
// puts it on the page: turned about the vertical axis by the horizontal
// value, then about the horizontal axis by the vertical one (thousandths of
// a quarter turn), then seen in perspective.
Point Project(double x, double y, int32_t horizontal, int32_t vertical)
{
    const double a = horizontal / 1000.0 * M_PI / 2, b = vertical / 1000.0 * M_PI / 2;
    // About the vertical axis: x goes into the depth (a positive turn sends
    // the right side away).
    double px = x * std::cos(a), py = y, pz = x * std::sin(a);
    // About the horizontal axis: the top (negative y) goes away.
    const double qy = py * std::cos(b) + pz * std::sin(b), qz = -py * std::sin(b) + pz * std::cos(b);
    py = qy;
    pz = qz;
    const double f = kDistance / (pz + kDistance);
    const double cx = (kLeft + kRight) / 2.0, cy = (kTop + kBottom) / 2.0;
    return {cx + px * f, cy + py * f};
}

// The mapping from page points back to the picture's (u, v) in 0..1, from
// four correspondences: h maps (u, v, 1) to the page; its inverse is kept.
struct Homography {
    std::array<double, 9> inverse{};

    static Homography From(const std::array<Point, 4>& page)
    {
        // Picture corners (0,0), (1,0), (1,1), (0,1) to the page corners:
        // solve the eight unknowns of h (h8 = 1) by elimination.
        const double u[4] = {0, 1, 1, 0}, v[4] = {0, 0, 1, 1};
        double m[8][9] = {};
        for (int i = 0; i < 4; ++i) {
            const double X = page[size_t(i)].x, Y = page[size_t(i)].y;
            double* r = m[2 * i];
            r[0] = u[i], r[1] = v[i], r[2] = 1, r[6] = -u[i] * X, r[7] = -v[i] * X, r[8] = X;
            r = m[2 * i + 1];
            r[3] = u[i], r[4] = v[i], r[5] = 1, r[6] = -u[i] * Y, r[7] = -v[i] * Y, r[8] = Y;
        }
        for (int c = 0; c < 8; ++c) {
            int pivot = c;
            for (int r = c + 1; r < 8; ++r)
                if (std::fabs(m[r][c]) > std::fabs(m[pivot][c]))
                    pivot = r;
            for (int k = 0; k < 9; ++k)
                std::swap(m[c][k], m[pivot][k]);
            for (int r = 0; r < 8; ++r) {
                if (r == c)
                    continue;
                const double q = m[r][c] / m[c][c];
                for (int k = c; k < 9; ++k)
                    m[r][k] -= q * m[c][k];
            }
        }
        double h[9];
        for (int i = 0; i < 8; ++i)
            h[i] = m[i][8] / m[i][i];
        h[8] = 1;
        // The adjugate serves as the inverse (the scale cancels).
        Homography out;
        auto& n = out.inverse;
        n[0] = h[4] * h[8] - h[5] * h[7], n[1] = h[2] * h[7] - h[1] * h[8], n[2] = h[1] * h[5] - h[2] * h[4];
        n[3] = h[5] * h[6] - h[3] * h[8], n[4] = h[0] * h[8] - h[2] * h[6], n[5] = h[2] * h[3] - h[0] * h[5];
        n[6] = h[3] * h[7] - h[4] * h[6], n[7] = h[1] * h[6] - h[0] * h[7], n[8] = h[0] * h[4] - h[1] * h[3];
        return out;
    }

    Point Back(double x, double y) const
    {
        const auto& n = inverse;
        const double w = n[6] * x + n[7] * y + n[8];
        return {(n[0] * x + n[1] * y + n[2]) / w, (n[3] * x + n[4] * y + n[5]) / w};
    }
};

TEST(PerspectiveTiltRun, ATiltedLookShowsItsPictureThroughTheProjectionOfItsTurnedRectangle)
{
    struct Case {
        const char* name;
        int32_t horizontal, vertical;
    } cases[] = {
        {"horizontal 600: the right edge goes away", 600, 0},
        {"horizontal -450: the left edge goes away", -450, 0},
        {"vertical 600: the top goes away", 0, 600},
        {"both", 400, -300},
    };
    const double hw = (kRight - kLeft) / 2.0, hh = (kBottom - kTop) / 2.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RKTestPlayerOptions options;
        options.input = "400 quit\n";
        RKTestPlayerResult run = RKTestRunPlayerOnDescription(TiltPublication(c.horizontal, c.vertical), options);
        ASSERT_TRUE(RKTestRanCleanly(run));
        const RKTestPlayerFrame* last = RKTestLastFrameBefore(run, 400);
        int32_t w = 0, h = 0;
        std::vector<uint32_t> frame;
        ASSERT_TRUE(last && RKTestReadPng(last->file, w, h, frame) && w == 320 && h == 240);
        const std::array<Point, 4> corners = {Project(-hw, -hh, c.horizontal, c.vertical),
                                              Project(hw, -hh, c.horizontal, c.vertical),
                                              Project(hw, hh, c.horizontal, c.vertical),
                                              Project(-hw, hh, c.horizontal, c.vertical)};
        const Homography back = Homography::From(corners);
        int32_t inside = 0, outside = 0, wrongPlace = 0, wrongColour = 0;
        double worstU = 0;
        for (int32_t y = 0; y < h; y += 2)
            for (int32_t x = 0; x < w; x += 2) {
                const Point p = back.Back(x + 0.5, y + 0.5);
                const uint32_t px = frame[size_t(y) * size_t(w) + size_t(x)] & 0xFFFFFF;
                const int32_t r = int32_t(px >> 16), g = int32_t(px >> 8 & 0xFF), b = int32_t(px & 0xFF);
                // In picture pixels, how far inside the rectangle the point is.
                const double edge = std::min({p.x * 2 * hw, (1 - p.x) * 2 * hw, p.y * 2 * hh, (1 - p.y) * 2 * hh});
                if (edge < -1.5) {
                    ++outside;
                    wrongPlace += px != 0xFFFFFF;
                    continue;
                }
                if (edge < 1.5)
                    continue; // the edge itself, smoothed
                ++inside;
                // The gradient runs red to blue with no green: red falls as
                // u grows. Where along it the shown pixel lies, in pixels.
                if (g > 8 || std::abs(r + b - 255) > 8) {
                    ++wrongColour;
                    continue;
                }
                const double shownU = (255 - r) / 255.0;
                worstU = std::max(worstU, std::fabs(shownU - p.x) * 2 * hw);
            }
        EXPECT_GT(inside, 2000);
        EXPECT_GT(outside, 8000);
        EXPECT_EQ(wrongPlace, 0);
        EXPECT_EQ(wrongColour, 0);
        // Within a pixel and a half of the point of the picture the
        // projection shows (a straight, not projective, mapping of the
        // quadrilateral is off by several pixels in its middle).
        EXPECT_LE(worstU, 1.5);
    }
}

} // namespace PerspectiveTiltRunTest

namespace PerspectiveTiltRunTest {

// Clicks go where the tilted object is drawn: inside its authored rectangle
// but beside the projection nothing is hit; inside the projection it is.
TEST(PerspectiveTiltRun, AClickHitsTheTiltedObjectWhereItIsDrawn)
{
    // Seen at 70 % of a quarter turn the 160 wide box spans about 121 to 194
    // across the page (126 to 199 turned the other way), 60 to 180 down at
    // its centre.
    struct Case {
        int32_t horizontal, x, y;
        bool hits;
    } cases[] = {{700, 90, 120, false},  {700, 160, 120, true},  {700, 230, 120, false}, {700, 190, 70, true},
                 {-700, 90, 120, false}, {-700, 160, 120, true}, {-700, 230, 120, false}, {-700, 124, 120, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.horizontal) + " at " + std::to_string(c.x) + "," + std::to_string(c.y));
        const std::string events = "                object\n                  events\n"
                                   "                    event 3/0/1 name \"click\"\n"
                                   "                      scriptaction 3/48/1 text \"" +
                                   RKTestDescriptionText("Debug.trace('hit;');") +
                                   "\"\n"
                                   "                      trigger 3/14/1\n                        data u16 2\n";
        std::string d = TiltPublication(c.horizontal, 0);
        const std::string rect = "                rect 80 60 240 180\n";
        d.replace(d.find(rect), rect.size(), events + rect);
        RKTestPlayerOptions options;
        options.input = "300 click left " + std::to_string(c.x) + " " + std::to_string(c.y) + "\n600 quit\n";
        RKTestPlayerResult run = RKTestRunPlayerOnDescription(d, options);
        ASSERT_TRUE(RKTestRanCleanly(run));
        EXPECT_EQ(run.trace, c.hits ? "hit;" : "");
    }
}

} // namespace PerspectiveTiltRunTest
