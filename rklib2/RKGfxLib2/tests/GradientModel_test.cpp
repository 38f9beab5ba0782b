// The graduated fill's set-up and the live gradient routines against the
// independent model's case file: random stops, shapes, angles, centres and
// rectangles, one scan line of spans over a random destination and alpha
// row, byte for byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "rklib2/RKGfxLib2/RKGfxFillGraduated.h"
#include "rklib2/RKGfxLib2/spans/RKGradientSpans.h"

namespace {

int GradientNibble(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

std::vector<uint8_t> GradientHex(const std::string& s)
{
    std::vector<uint8_t> out;
    if (s == "-")
        return out;
    for (size_t i = 0; i + 1 < s.size(); i += 2)
        out.push_back(uint8_t(GradientNibble(s[i]) << 4 | GradientNibble(s[i + 1])));
    return out;
}

float GradientFloat(const std::string& s)
{
    const uint32_t bits = uint32_t(std::stoul(s, nullptr, 16));
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

struct GradientCase {
    int depth = 0, alpha = 0, transparency = 0, shape = 0;
    std::vector<uint32_t> colours;
    std::vector<int32_t> positions;
    int angle = 0, arms = 0, reverse = 0, centreMode = 0;
    float frequency = 0, phase = 0, cx = 0, cy = 0;
    RKRect rect;
    int originX = 0;
    float u0 = 0, v0 = 0, du = 0, dv = 0;
    std::vector<RKGfxSpan> spans;
    std::vector<uint8_t> cov, dest, destAlpha, expectDest, expectAlpha;
};

bool ReadGradientCase(std::istream& in, GradientCase& c)
{
    std::string line, word, a, b, d, e;
    if (!std::getline(in, line))
        return false;
    std::istringstream head(line);
    head >> word >> c.depth >> c.alpha >> c.transparency >> c.shape;
    if (word != "gradient")
        return false;
    auto next = [&](const char* tag) {
        std::getline(in, line);
        auto s = std::make_unique<std::istringstream>(line);
        *s >> word;
        EXPECT_EQ(word, tag);
        return s;
    };
    auto s = next("stops");
    int n = 0;
    *s >> n;
    c.colours.assign(size_t(n), 0);
    c.positions.assign(size_t(n), 0);
    for (int i = 0; i < n; ++i)
        *s >> c.colours[size_t(i)] >> c.positions[size_t(i)];
    s = next("style");
    *s >> c.angle >> a >> c.arms >> b >> c.reverse >> c.centreMode >> d >> e;
    c.frequency = GradientFloat(a);
    c.phase = GradientFloat(b);
    c.cx = GradientFloat(d);
    c.cy = GradientFloat(e);
    s = next("rect");
    *s >> c.rect.left >> c.rect.top >> c.rect.right >> c.rect.bottom;
    s = next("coords");
    *s >> c.originX >> a >> b >> d >> e;
    c.u0 = GradientFloat(a);
    c.v0 = GradientFloat(b);
    c.du = GradientFloat(d);
    c.dv = GradientFloat(e);
    s = next("spans");
    *s >> n;
    c.spans.resize(size_t(n));
    for (auto& span : c.spans)
        *s >> span.x0 >> span.x1 >> span.kind;
    s = next("cov");
    *s >> a;
    c.cov = GradientHex(a);
    s = next("dest");
    *s >> a >> b;
    c.dest = GradientHex(a);
    c.destAlpha = GradientHex(b);
    s = next("expect");
    *s >> a >> b;
    c.expectDest = GradientHex(a);
    c.expectAlpha = GradientHex(b);
    return true;
}

TEST(GradientModel, LiveRoutinesMatchTheModel)
{
    const char* file = std::getenv("RK_GRADIENTMODEL_CASES");
    if (!file)
        GTEST_SKIP() << "run through CTest, which writes the model's cases";
    std::ifstream in(file);
    ASSERT_TRUE(in) << file;
    int cases = 0;
    GradientCase c;
    while (ReadGradientCase(in, c)) {
        ++cases;
        RKGfxFillGraduated fill;
        fill.SetColours(c.colours.data(), int32_t(c.colours.size()));
        fill.SetPositions(c.positions.data());
        fill.SetShape(c.shape);
        fill.SetAngle(uint16_t(c.angle));
        fill.SetFrequency(c.frequency);
        fill.SetArms(uint16_t(c.arms));
        fill.SetPhase(c.phase);
        fill.SetReverse(uint8_t(c.reverse));
        fill.SetCentre(RKFloatPoint(c.cx, c.cy));
        fill.SetCentreMode(c.centreMode);
        fill.Prepare(c.rect);
        RKGfxGradientParams params = fill.GetGradientParams();
        RKGfxSpanContext ctx{};
        ctx.params = &params;
        ctx.transparency = uint8_t(c.transparency);
        ctx.originX = c.originX;
        ctx.clamp = RKRect(c.rect.left, c.rect.top, c.rect.right - 1, c.rect.bottom - 1);
        ctx.destRow = c.dest.data();
        ctx.destAlphaRow = c.destAlpha.data();
        RKGfxSpanLine line{c.cov.data(), 0, c.spans.data(), int32_t(c.spans.size()), 0};
        RKGfxSpanRoutine r = RKGradientSpans::Routine(c.transparency != 0, c.shape, c.alpha, 0, c.depth);
        ASSERT_NE(r, nullptr);
        r(&ctx, &line, c.u0, c.v0, &c.du, &c.dv);
        EXPECT_EQ(c.dest, c.expectDest) << "case " << cases << " shape " << c.shape << " depth " << c.depth
                                        << " alpha " << c.alpha << " transparency " << c.transparency;
        EXPECT_EQ(c.destAlpha, c.expectAlpha) << "case " << cases;
    }
    EXPECT_GT(cases, 100);
}

} // namespace
