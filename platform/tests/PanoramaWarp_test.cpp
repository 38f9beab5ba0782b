// The panorama warp: the view drawn span by span against the exact point
// each pixel's ray meets the cylinder, level and tilted, on a full circle
// and a partial one; the geometry of the view's centre and edges worked out
// here from the pan and field of view; and the QuickTime VR atom reader on
// damaged atom containers.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "platform/RKSysPanoramaWarp.h"
#include "platform/RKSysQtvrFile.h"

namespace PanoramaWarpTest {

constexpr double kPi = 3.14159265358979323846;

RKSysCylinder Noise(int32_t w, int32_t h, double panRange)
{
    RKSysCylinder c;
    std::mt19937 rng(11);
    c.width = w;
    c.height = h;
    c.pixels.resize(size_t(w) * size_t(h));
    for (uint32_t& p : c.pixels)
        p = rng() & 0xFFFFFF;
    c.minPan = 0;
    c.maxPan = panRange;
    c.maxTilt = std::atan((h / 2.0) / c.Radius());
    c.minTilt = -c.maxTilt;
    return c;
}

} // namespace PanoramaWarpTest

using PanoramaWarpTest::kPi;

TEST(PanoramaWarp, EveryPixelAtTheNearestTexelIsTheOneItsExactRayMeets)
{
    struct Case {
        const char* name;
        double panRange, pan, tilt, fov;
    } cases[] = {
        {"level", 2 * kPi, 1.0, 0.0, 0.9},
        {"tilted up", 2 * kPi, 0.2, 0.3, 0.6},
        {"tilted down across the seam", 2 * kPi, 0.05, -0.3, 0.6},
        {"partial", kPi, kPi / 2, 0.1, 0.8},
        {"partial, past its edge", kPi, 0.1, 0.0, 0.8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RKSysCylinder cyl = PanoramaWarpTest::Noise(1024, 300, c.panRange);
        RKSysPanoramaView v;
        v.pan = c.pan;
        v.tilt = c.tilt;
        v.fov = c.fov;
        v.width = 203; // not a whole number of spans
        v.height = 150;
        std::vector<uint32_t> out(size_t(v.width) * size_t(v.height), 0xDEAD);
        RKSysPanoramaWarp::Render(cyl, v, false, out.data(), v.width);
        int32_t compared = 0, outside = 0;
        for (int32_t y = 0; y < v.height; ++y)
            for (int32_t x = 0; x < v.width; ++x) {
                double px = 0, py = 0;
                const uint32_t got = out[size_t(y) * size_t(v.width) + size_t(x)];
                if (!RKSysPanoramaWarp::Project(cyl, v, x, y, px, py)) {
                    // Off the picture: black, give or take the texel at its edge.
                    outside += got == 0;
                    continue;
                }
                // Points a hair from a texel's edge may fall either side.
                const double fx = px - std::floor(px), fy = py - std::floor(py);
                if (fx < 0.02 || fx > 0.98 || fy < 0.02 || fy > 0.98)
                    continue;
                ASSERT_EQ(got, cyl.pixels[size_t(py) * size_t(cyl.width) + size_t(px)]) << x << ", " << y;
                ++compared;
            }
        EXPECT_GT(compared, v.width * v.height / 2);
        if (std::string(c.name) == "partial, past its edge")
            EXPECT_GT(outside, v.height * 10) << "the left of the view lies beyond the picture's edge";
    }
}

TEST(PanoramaWarp, TheCentreLooksAtThePanAndTheEdgesAtHalfTheFieldOfViewEitherSide)
{
    // A cylinder 3600 texels around: pan p degrees is column (360 - p) * 10.
    const RKSysCylinder cyl = PanoramaWarpTest::Noise(3600, 600, 2 * kPi);
    RKSysPanoramaView v;
    v.pan = 100 * kPi / 180;
    v.fov = 40 * kPi / 180;
    v.width = 400;
    v.height = 300;
    double x = 0, y = 0;
    // The centre's pixel lies half a pixel off the axis.
    ASSERT_TRUE(RKSysPanoramaWarp::Project(cyl, v, v.width / 2.0 - 0.5, v.height / 2.0 - 0.5, x, y));
    EXPECT_NEAR(x, 2600.0, 1e-6);
    EXPECT_NEAR(y, 300.0, 1e-6);
    const double half = RKSysPanoramaWarp::HorizontalFov(v) / 2;
    EXPECT_NEAR(std::tan(half), std::tan(v.fov / 2) * 400 / 300, 1e-12);
    // The left edge looks further left: a greater pan, a smaller column.
    ASSERT_TRUE(RKSysPanoramaWarp::Project(cyl, v, -0.5, v.height / 2.0 - 0.5, x, y));
    EXPECT_NEAR(x, 2600.0 - half * 180 / kPi * 10, 1e-6);
    // Looking up, the top row meets the cylinder above the horizon.
    v.tilt = 0.2;
    ASSERT_TRUE(RKSysPanoramaWarp::Project(cyl, v, v.width / 2.0 - 0.5, v.height / 2.0 - 0.5, x, y));
    EXPECT_NEAR(y, 300.0 - std::tan(0.2) * cyl.Radius(), 1e-6);
    // Bilinear at rest mixes neighbours; nearest copies texels.
    RKSysCylinder two = cyl;
    for (int32_t r = 0; r < two.height; ++r)
        for (int32_t c = 0; c < two.width; ++c)
            two.pixels[size_t(r) * size_t(two.width) + size_t(c)] = c % 2 ? 0xFFFFFF : 0;
    v.tilt = 0;
    std::vector<uint32_t> out(size_t(v.width) * size_t(v.height));
    RKSysPanoramaWarp::Render(two, v, true, out.data(), v.width);
    int32_t between = 0;
    for (uint32_t p : out)
        between += p != 0 && p != 0xFFFFFF;
    EXPECT_GT(between, int32_t(out.size()) / 2);
}

TEST(QtvrAtoms, DamagedContainersAreRefusedWithAReason)
{
    // The root atom: size, type, id, reserved, child count, reserved.
    auto atom = [](uint32_t size, const char* type, uint16_t children) {
        std::vector<uint8_t> a = {uint8_t(size >> 24), uint8_t(size >> 16), uint8_t(size >> 8), uint8_t(size),
                                  uint8_t(type[0]),    uint8_t(type[1]),    uint8_t(type[2]),   uint8_t(type[3]),
                                  0, 0, 0, 1, 0, 0, uint8_t(children >> 8), uint8_t(children), 0, 0, 0, 0};
        return a;
    };
    auto container = [](std::vector<uint8_t> body) {
        std::vector<uint8_t> c(12, 0);
        c.insert(c.end(), body.begin(), body.end());
        return c;
    };
    std::vector<uint8_t> nested = container(atom(40, "sean", 1));
    const std::vector<uint8_t> child = atom(20, "pdat", 0);
    nested.insert(nested.end(), child.begin(), child.end());
    std::vector<uint8_t> deep = container({});
    // Seventeen atoms each holding the next.
    for (int i = 0; i < 18; ++i) {
        const std::vector<uint8_t> a = atom(uint32_t(20 * (18 - i)), "sean", i < 17 ? 1 : 0);
        deep.insert(deep.end(), a.begin(), a.end());
    }
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool ok;
        const char* why;
    } cases[] = {
        {"empty", {}, false, "too short"},
        {"root past the end", container(atom(400, "sean", 0)), false, "runs past"},
        {"child past its parent", container(atom(30, "sean", 1)), false, "runs past"},
        {"size below the head", container(atom(8, "sean", 0)), false, "runs past"},
        {"too deep", deep, false, "nest too deeply"},
        {"a root with one child", nested, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RKSysQtvr::Atom root;
        std::string error;
        const bool ok = RKSysQtvr::ParseAtomContainer(c.bytes.data(), c.bytes.size(), root, error);
        EXPECT_EQ(ok, c.ok) << error;
        if (!c.ok)
            EXPECT_NE(error.find(c.why), std::string::npos) << error;
        else
            EXPECT_NE(root.Child(RKSysQtvr::Code("pdat")), nullptr);
    }
}
