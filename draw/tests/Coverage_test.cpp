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

} // namespace

TEST(RendererOracle, CoverageMatchesExactAreasWithinTwo)
{
    const char* source = std::getenv("RK_SOURCE_DIR");
    if (!source)
        GTEST_SKIP() << "RK_SOURCE_DIR is not set";
    RKTestTempDir dir;
    std::string data = dir.Path() + "/coverage.txt";
    std::ofstream out(data);
    RKInterfacePtr<IRKPolygonRenderer> renderer;
    renderer.Attach(new RKPolygonRenderer());
    RKGfxRegion clip(RKRect(-10, -10, 200, 200));
    RKGfxDrawRequest request(clip, 255);
    uint32_t seed = 12345;
    for (int k = 0; k < 12; ++k) {
        float cx = 40.0f + 30.0f * (k % 4) + 0.37f * k;
        float cy = 40.0f + 40.0f * (k / 4) + 0.21f * k;
        auto pts = Star(seed, cx, cy);
        // The renderer snaps every y to a quarter pixel; so does the oracle.
        out << "P";
        for (auto& [x, y] : pts)
            out << ' ' << x << ' ' << std::nearbyint(4.0f * y) * 0.25f;
        out << '\n';
        auto polygon = PolygonOf({pts});
        Recorder rec;
        renderer->RenderPolygon(Recorder::Callback, &rec, polygon.Get(), nullptr, &request, k % 2, 0, 0, nullptr,
                                nullptr);
        for (const RecordedRow& row : rec.rows)
            for (auto& [x, v] : row.value)
                if (v > 0)
                    out << "C " << x << ' ' << row.y << ' ' << v << '\n';
    }
    out.close();
    std::string command = "/usr/bin/python3 " + std::string(source) + "/draw/tests/coverage_oracle.py " + data +
                          " 2 > " + dir.Path() + "/result.txt";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream result(dir.Path() + "/result.txt");
    std::string line;
    std::getline(result, line);
    int pixels = 0, over = 0;
    double worst = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "pixels %d worst %lf over %d", &pixels, &worst, &over), 3) << line;
    EXPECT_GT(pixels, 1000);
    EXPECT_EQ(over, 0) << line;
}
