#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "draw/tests/RenderTestSupport.h"
#include "testsupport/RKTestTempDir.h"

namespace {

// Random star-shaped polygons (simple, so either fill rule gives the same
// area) with wide spikes: no two edges share a pixel of one row.
std::vector<std::pair<float, float>> Star(uint32_t& seed, float cx, float cy)
{
    auto next = [&seed]() {
        seed = seed * 214013u + 2531011u;
        return float((seed >> 16) & 0x7FFF) / 32767.0f;
    };
    int n = 5 + int(next() * 6);
    std::vector<std::pair<float, float>> pts;
    for (int i = 0; i < n; ++i) {
        double a = (i + 0.2 + 0.6 * next()) * 2 * M_PI / n;
        float r = 12.0f + 16.0f * next();
        pts.emplace_back(cx + r * float(std::cos(a)), cy + r * float(std::sin(a)));
    }
    return pts;
}

// Renders each polygon and writes it with its coverage for coverage_oracle.py;
// returns the oracle's summary line.
std::string RenderedAgainstOracle(const std::vector<std::vector<std::pair<float, float>>>& polygons, int tolerance)
{
    RKTestTempDir dir;
    std::string data = dir.Path() + "/coverage.txt";
    std::ofstream out(data);
    RKInterfacePtr<IRKPolygonRenderer> renderer;
    renderer.Attach(new RKPolygonRenderer());
    RKGfxRegion clip(RKRect(-10, -10, 400, 400));
    RKGfxDrawRequest request(clip, 255);
    int k = 0;
    for (const auto& pts : polygons) {
        // The renderer snaps every y to a quarter pixel; so does the oracle.
        out << "P";
        for (auto& [x, y] : pts)
            out << ' ' << x << ' ' << std::nearbyint(4.0f * y) * 0.25f;
        out << '\n';
        auto polygon = PolygonOf({pts});
        Recorder rec;
        renderer->RenderPolygon(Recorder::Callback, &rec, polygon.Get(), nullptr, &request, k++ % 2, 0, 0, nullptr,
                                nullptr);
        for (const RecordedRow& row : rec.rows)
            for (auto& [x, v] : row.value)
                if (v > 0)
                    out << "C " << x << ' ' << row.y << ' ' << v << '\n';
    }
    out.close();
    std::string command = "/usr/bin/python3 " + std::string(std::getenv("RK_SOURCE_DIR")) +
                          "/draw/tests/coverage_oracle.py " + data + " " + std::to_string(tolerance) + " > " +
                          dir.Path() + "/result.txt";
    if (std::system(command.c_str()) != 0)
        return "the oracle failed";
    std::ifstream result(dir.Path() + "/result.txt");
    std::string line;
    std::getline(result, line);
    return line;
}

// The oracle's summary: enough pixels compared and none past the tolerance.
void ExpectNoPixelOver(const std::string& line, int leastPixels)
{
    int pixels = 0, over = 0;
    double worst = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "pixels %d worst %lf over %d", &pixels, &worst, &over), 3) << line;
    EXPECT_GT(pixels, leastPixels);
    EXPECT_EQ(over, 0) << line;
}

} // namespace

TEST(RendererOracle, CoverageMatchesExactAreasWithinTwo)
{
    if (!std::getenv("RK_SOURCE_DIR"))
        GTEST_SKIP() << "RK_SOURCE_DIR is not set";
    std::vector<std::vector<std::pair<float, float>>> polygons;
    uint32_t seed = 12345;
    for (int k = 0; k < 12; ++k) {
        float cx = 40.0f + 30.0f * (k % 4) + 0.37f * k;
        float cy = 40.0f + 40.0f * (k / 4) + 0.21f * k;
        polygons.push_back(Star(seed, cx, cy));
    }
    ExpectNoPixelOver(RenderedAgainstOracle(polygons, 2), 1000);
}

// Thin triangles whose edges share pixels near their sharp corners: the
// shared bytes must not wrap to nearly full coverage outside the shape.
TEST(RendererOracle, SharpCornersLeaveNothingOutsideTheShape)
{
    if (!std::getenv("RK_SOURCE_DIR"))
        GTEST_SKIP() << "RK_SOURCE_DIR is not set";
    std::vector<std::vector<std::pair<float, float>>> polygons = {
        {{264.397f, 80.75f}, {239.015f, 70.25f}, {284.122f, 89.75f}},
        {{55.366f, 33.75f}, {78.513f, 53.0f}, {46.98f, 32.0f}},
        {{10.2f, 300.1f}, {90.7f, 302.3f}, {10.9f, 303.0f}},
        {{300.5f, 10.0f}, {301.3f, 90.0f}, {302.0f, 12.5f}},
    };
    uint32_t seed = 777;
    auto next = [&seed]() {
        seed = seed * 214013u + 2531011u;
        return float((seed >> 16) & 0x7FFF) / 32767.0f;
    };
    for (int k = 0; k < 60; ++k) {
        const float cx = 60.0f + 100.0f * float(k % 3), cy = 60.0f + 100.0f * float((k / 3) % 3);
        std::vector<std::pair<float, float>> t;
        for (int i = 0; i < 3; ++i)
            t.emplace_back(cx - 30.0f + 60.0f * next(), cy - 30.0f + 60.0f * next());
        polygons.push_back(t);
    }
    // Each rounded piece of a row may fall short by up to one step.
    ExpectNoPixelOver(RenderedAgainstOracle(polygons, 3), 10000);
}
