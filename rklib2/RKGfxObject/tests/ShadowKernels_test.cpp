// The destination-over kernels and the blurred-mask builder: worked values
// on both forms, and random planes against the independent Python model.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxObject/RKShadowComposite.h"
#include "rklib2/RKGfxObject/tests/LaneForm.h"
#include "rklib2/RKUtil2/RKCpuFeatures.h"

namespace {

RKGfxPixelFormat Format(int32_t depth)
{
    RKGfxPixelFormat f;
    f.SetDepth(depth == 15 ? 16 : depth, depth == 16);
    if (depth == 8)
        f.SetDepth(8, false);
    return f;
}

int32_t BytesOf(int32_t depth)
{
    return depth == 15 || depth == 16 ? 2 : depth / 8;
}

struct Planes {
    Planes(int32_t depth, int32_t w, int32_t h)
        : pixelBytes(size_t(w) * h * BytesOf(depth)), alphaBytes(size_t(w) * h), maskBytes(size_t(w) * h)
    {
        const RKRect r(0, 0, w, h);
        pixels = RKGfxPixelBuffer(Format(depth), r, w * BytesOf(depth), pixelBytes.data());
        alpha = RKGfxPixelBuffer(Format(8), r, w, alphaBytes.data());
        mask = RKGfxPixelBuffer(Format(8), r, w, maskBytes.data());
    }
    std::vector<uint8_t> pixelBytes, alphaBytes, maskBytes;
    RKGfxPixelBuffer pixels, alpha, mask;
};

// Both forms: the lane form when the feature word has MMX.
class Forms : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { form.emplace(GetParam()); }
    void TearDown() override { form.reset(); }
    std::optional<LaneFormScope> form;
};

uint32_t Pixel32(const Planes& p, int32_t x)
{
    uint32_t v;
    std::memcpy(&v, p.pixelBytes.data() + x * 4, 4);
    return v;
}

} // namespace

TEST_P(Forms, WorkedBlendsAndUntouchedPixels)
{
    // White at alpha 128 with black fully behind it: half grey, opaque.
    Planes p(32, 1, 1);
    std::memset(p.pixelBytes.data(), 0xFF, 4);
    p.alphaBytes[0] = 128;
    p.maskBytes[0] = 255;
    RKShadowComposite::SoftOpaque(&p.mask, &p.pixels, &p.alpha, RKRect(0, 0, 1, 1), 0, RKPoint(0, 0));
    EXPECT_EQ(Pixel32(p, 0) & 0xFFFFFF, 0x7F7F7Fu);
    EXPECT_EQ(p.alphaBytes[0], 255);

    // Coverage 0 or alpha 255: nothing moves. Alpha 0: the colour and the
    // coverage (scaled by the opacity when translucent).
    struct Case {
        uint8_t coverage, alpha;
        int32_t opacity;
        uint32_t pixel;
        uint8_t outAlpha;
    } cases[] = {
        {0, 77, 255, 0x11223344, 77},   {200, 255, 255, 0x11223344, 255}, {200, 0, 255, 0x00563412, 199},
        {200, 0, 128, 0x00563412, 100}, {0, 0, 128, 0x11223344, 0},
    };
    for (const Case& c : cases) {
        Planes q(32, 1, 1);
        const uint32_t before = 0x11223344;
        std::memcpy(q.pixelBytes.data(), &before, 4);
        q.alphaBytes[0] = c.alpha;
        q.maskBytes[0] = c.coverage;
        RKShadowComposite::SoftTranslucent(&q.mask, &q.pixels, &q.alpha, RKRect(0, 0, 1, 1), 0x123456,
                                           RKPoint(0, 0), c.opacity);
        uint32_t expect = c.pixel;
        if (GetParam() && c.pixel == 0x00563412)
            expect = 0x11563412; // the lane form writes the three colour bytes only
        EXPECT_EQ(Pixel32(q, 0), expect) << int(c.coverage) << " " << int(c.alpha) << " " << c.opacity;
        EXPECT_EQ(q.alphaBytes[0], c.outAlpha);
    }

    // Opacity 1 at full coverage adds nothing to the alpha.
    Planes t(32, 1, 1);
    const uint32_t grey = 0x00808080;
    std::memcpy(t.pixelBytes.data(), &grey, 4);
    t.alphaBytes[0] = 100;
    t.maskBytes[0] = 255;
    RKShadowComposite::SoftTranslucent(&t.mask, &t.pixels, &t.alpha, RKRect(0, 0, 1, 1), 0, RKPoint(0, 0), 1);
    // The lane form's own alpha formula rounds the other way here.
    EXPECT_EQ(t.alphaBytes[0], GetParam() ? 101 : 100);

    // Four transparent 24-bit pixels take 12 bytes of colour.
    Planes f(24, 6, 1);
    std::memset(f.maskBytes.data(), 90, 6);
    RKShadowComposite::SoftOpaque(&f.mask, &f.pixels, &f.alpha, RKRect(0, 0, 6, 1), 0x0000FF, RKPoint(0, 0));
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(f.pixelBytes[i * 3 + 2], 0xFF) << i;
        EXPECT_EQ(f.alphaBytes[i], 90);
    }

    // An 8-bit target receives nothing.
    Planes e(8, 4, 1);
    std::memset(e.maskBytes.data(), 255, 4);
    RKShadowComposite::SoftOpaque(&e.mask, &e.pixels, &e.alpha, RKRect(0, 0, 4, 1), 0xFFFFFF, RKPoint(0, 0));
    EXPECT_EQ(e.pixelBytes, std::vector<uint8_t>(4, 0));
    EXPECT_EQ(e.alphaBytes, std::vector<uint8_t>(4, 0));
}

TEST_P(Forms, HardShadowsDoNotSmearAlongTheirOwnRow)
{
    // A dot at x = 1 with a hole to its right: moved right by 1 and 3 (and
    // down by 0) the shadow is one pixel wide, not a trail.
    for (int32_t dx : {1, 3}) {
        Planes p(32, 12, 1);
        p.alphaBytes[1] = 255;
        RKShadowComposite::HardOpaque(&p.pixels, &p.alpha, RKRect(0, 0, 12, 1), RKPoint(dx, 0), 0x0000FF,
                                      RKRect(0, 0, 12, 1));
        for (int32_t x = 0; x < 12; ++x)
            EXPECT_EQ(p.alphaBytes[x], x == 1 || x == 1 + dx ? 255 : 0) << dx << " " << x;
    }
}

TEST_P(Forms, SoftestKernelOnADot)
{
    Planes p(8, 9, 9);
    p.alphaBytes[4 * 9 + 4] = 255;
    std::vector<uint8_t> out(81, 0);
    RKGfxPixelBuffer dst(Format(8), RKRect(0, 0, 9, 9), 9, out.data());
    // The dot is tested too: offset it so its own opaque pixel is not under itself.
    RKShadowBlur(&p.alpha, &p.alpha, &dst, RKRect(0, 0, 9, 9), RKRect(0, 0, 9, 9), RKShadowKernelFor(5),
                 RKPoint(9, 9));
    EXPECT_EQ(out[4 * 9 + 4], 12);
    EXPECT_EQ(out[1 * 9 + 1], 0);
    EXPECT_EQ(out[1 * 9 + 4], 6); // weight 15
    EXPECT_EQ(RKShadowKernelFor(5).total, 630);
    EXPECT_EQ(RKShadowKernelFor(1).total, 22);
    EXPECT_EQ(RKShadowKernelFor(2).total, 21);
    EXPECT_EQ(RKShadowKernelFor(3).total, 67);
    EXPECT_EQ(RKShadowKernelFor(4).total, 105);
    EXPECT_EQ(&RKShadowKernelFor(9), &RKShadowKernelFor(5));
    EXPECT_EQ(&RKShadowKernelFor(-2), &RKShadowKernelFor(1));
}

INSTANTIATE_TEST_SUITE_P(Paths, Forms, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? std::string("Lanes") : std::string("Plain"); });

namespace {

std::vector<uint8_t> FromHex(const std::string& s)
{
    std::vector<uint8_t> out;
    if (s == "-")
        return out;
    for (size_t i = 0; i + 1 < s.size(); i += 2)
        out.push_back(uint8_t(std::stoi(s.substr(i, 2), nullptr, 16)));
    return out;
}

} // namespace

TEST(ShadowModel, KernelsMatchTheModelOnRandomPlanes)
{
    const char* file = std::getenv("RK_SHADOWMODEL_CASES");
    if (!file)
        GTEST_SKIP() << "run through CTest, which writes the model's cases";
    std::ifstream in(file);
    ASSERT_TRUE(in) << file;
    LaneFormScope restore(true);
    std::string line;
    int comps = 0, blurs = 0;
    while (std::getline(in, line)) {
        std::istringstream head(line);
        std::string what;
        head >> what;
        auto next = [&in] {
            std::string s;
            std::getline(in, s);
            return FromHex(s);
        };
        if (what == "comp") {
            std::string kind;
            int32_t depth, lanes, w, h, ox, oy, opacity, l, t, r, b;
            uint32_t colour;
            head >> kind >> depth >> lanes >> w >> h >> ox >> oy >> opacity >> colour >> l >> t >> r >> b;
            Planes p(depth, w, h);
            p.pixelBytes = next();
            p.alphaBytes = next();
            p.maskBytes = next();
            const auto epx = next(), eal = next();
            Planes q(depth, w, h); // buffers over the case's bytes
            q.pixelBytes = p.pixelBytes, q.alphaBytes = p.alphaBytes, q.maskBytes = p.maskBytes;
            q.pixels.bits = q.pixelBytes.data(), q.alpha.bits = q.alphaBytes.data(), q.mask.bits = q.maskBytes.data();
            if (lanes)
                RKCpuSetFeatures(RK_CPU_MMX);
            else
                RKCpuClearFeatures(RK_CPU_MMX);
            const RKRect rect(l, t, r, b), whole(0, 0, w, h);
            const RKPoint off(ox, oy);
            if (kind == "HO")
                RKShadowComposite::HardOpaque(&q.pixels, &q.alpha, rect, off, colour, whole);
            else if (kind == "HT")
                RKShadowComposite::HardTranslucent(&q.pixels, &q.alpha, rect, off, colour, whole, opacity);
            else if (kind == "SO")
                RKShadowComposite::SoftOpaque(&q.mask, &q.pixels, &q.alpha, rect, colour, off);
            else
                RKShadowComposite::SoftTranslucent(&q.mask, &q.pixels, &q.alpha, rect, colour, off, opacity);
            EXPECT_EQ(q.pixelBytes, epx) << line;
            EXPECT_EQ(q.alphaBytes, eal) << line;
            ++comps;
        } else if (what == "blur") {
            int32_t softness, lanes, w, h, ox, oy, sl, st, sr, sb, dl, dt, dr, db;
            head >> softness >> lanes >> w >> h >> ox >> oy >> sl >> st >> sr >> sb >> dl >> dt >> dr >> db;
            auto src = next(), tst = next(), dst = next();
            const auto expect = next();
            const RKRect r(0, 0, w, h);
            RKGfxPixelBuffer s(Format(8), r, w, src.data()), t(Format(8), r, w, tst.data()),
                d(Format(8), r, w, dst.data());
            RKShadowBlur(&s, &t, &d, RKRect(sl, st, sr, sb), RKRect(dl, dt, dr, db), RKShadowKernelFor(softness),
                         RKPoint(ox, oy), lanes != 0);
            EXPECT_EQ(dst, expect) << line;
            ++blurs;
        }
        if (HasFailure())
            break;
    }
    EXPECT_GT(comps, 100);
    EXPECT_GT(blurs, 100);
}
