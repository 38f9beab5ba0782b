// The page curl: its row routines on small buffers (the pixel rule's worked
// values, the clamps and the counts), the block's geometry, timing and the
// settings it bounds, and whole main passes against the independent model
// at angles on both sides of the fold.
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "rklib2/RKGfxLib2/IRKPageCurlTransitionBlock.h"
#include "rklib2/RKGfxLib2/RKDibLockScope.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxUtil/RKGfxRegion.h"
#include "transitions/RKPageCurlTransitionBlock.h"
#include "transitions/RKPageCurlWarpSpans.h"
#include "transitions/tests/TransitionModelRunner.h"
#include "transitions/tests/TransitionTreeTest.h"

namespace PageCurlTest {

// w x h pixels of one depth (8: an alpha plane) in memory of their own.
struct Pixels {
    std::vector<uint8_t> memory;
    RKGfxPixelBuffer buffer;
    int32_t bytes;
    Pixels(int32_t depth, int32_t w, int32_t h, uint32_t fill = 0)
    {
        RKGfxPixelFormat format;
        if (depth == 8)
            format.bitsPerPixel = 8;
        else
            format.SetDepth(depth == 15 ? 16 : depth, depth == 16);
        bytes = depth == 15 ? 2 : depth / 8;
        const int32_t pitch = (w * bytes + 3) & ~3;
        memory.assign(size_t(pitch * h), 0);
        buffer = RKGfxPixelBuffer(format, RKRect(0, 0, w, h), pitch, memory.data());
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                Set(x, y, fill);
    }
    uint32_t Get(int32_t x, int32_t y) const
    {
        uint32_t v = 0;
        std::memcpy(&v, buffer.GetPixelAddress(x, y), size_t(bytes));
        return v;
    }
    void Set(int32_t x, int32_t y, uint32_t v) { std::memcpy(buffer.GetPixelAddress(x, y), &v, size_t(bytes)); }
};

RKPageCurlSpanContext Context(Pixels& picture, Pixels& target, Pixels* pictureAlpha, Pixels* targetAlpha,
                              uint8_t opacity)
{
    RKPageCurlSpanContext c;
    c.picture = &picture.buffer;
    c.target = &target.buffer;
    c.pictureAlpha = pictureAlpha ? &pictureAlpha->buffer : nullptr;
    c.targetAlpha = targetAlpha ? &targetAlpha->buffer : nullptr;
    c.opacity = opacity;
    c.clamp = picture.buffer.rect;
    c.targetClamp = target.buffer.rect;
    return c;
}

int32_t Index(bool translucent, bool pictureAlpha, bool targetAlpha, int32_t depth)
{
    return RKPageCurlSpanIndex(translucent, pictureAlpha, targetAlpha, depth);
}

RKPageCurlWalk StraightWalk(int32_t length, int32_t dx, int32_t dy, uint32_t shade)
{
    RKPageCurlWalk w;
    w.stepX.assign(size_t(length), dx);
    w.stepY.assign(size_t(length), dy);
    w.shades.assign(size_t(length), shade);
    w.length = length;
    return w;
}

} // namespace PageCurlTest

TEST(PageCurlSpans, TheWorkedValuesOfThePixelRule)
{
    using namespace PageCurlTest;
    const RKPageCurlSpanTables& t = RKGetPageCurlSpanTables();
    EXPECT_EQ(Index(false, false, false, 8), -1);
    EXPECT_EQ(Index(true, true, false, 32), 23);
    EXPECT_EQ(Index(false, false, true, 15), 8);
    // Opaque 16 bits, no planes: words copied unchanged.
    {
        Pixels p(16, 4, 1), d(16, 4, 1, 0x5555);
        for (int32_t x = 0; x < 4; ++x)
            p.Set(x, 0, 0xFFFFu - uint32_t(x) * 0x1111u);
        auto c = Context(p, d, nullptr, nullptr, 255);
        EXPECT_EQ(t.copy[Index(false, false, false, 16)](0, 0, 0, 0, 4, c), 0);
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(d.Get(x, 0), p.Get(x, 0));
    }
    // Opacity 128 at 15 bits: blue 31 over 0 gives 15, the spare bit cleared.
    {
        Pixels p(15, 1, 1, 0x801F), d(15, 1, 1, 0);
        auto c = Context(p, d, nullptr, nullptr, 128);
        t.copy[Index(true, false, false, 15)](0, 0, 0, 0, 1, c);
        EXPECT_EQ(d.Get(0, 0), 15u);
    }
    // A target plane holding 0 takes the picture unblended and the alpha;
    // one holding 128 under alpha 128 becomes 192.
    {
        Pixels p(32, 2, 1, 0x00C8C8C8), d(32, 2, 1, 0x00646464), plane(8, 2, 1);
        plane.Set(1, 0, 128);
        auto c = Context(p, d, nullptr, &plane, 128);
        t.copy[Index(true, false, true, 32)](0, 0, 0, 0, 2, c);
        EXPECT_EQ(d.Get(0, 0), 0x00C8C8C8u);
        EXPECT_EQ(plane.Get(0, 0), 128u);
        EXPECT_EQ(plane.Get(1, 0), 192u);
        // (200 x 128 + 127 x ((100 x 128) >> 8)) x (65536 / 192) >> 16 = 166
        // for the low channels; the top one shifts before it multiplies.
        EXPECT_EQ(d.Get(1, 0) & 0xFFFF, 0xA6A6u);
        EXPECT_EQ((d.Get(1, 0) >> 16) & 0xFF, (((200u * 128 + 127 * 50) << 16 >> 16) * 341) >> 16);
    }
    // A picture plane at opacity 255 blends by it; a 32-bit copy keeps the
    // fourth byte, a blend clears it.
    {
        Pixels p(32, 2, 1, 0xAB0000FF), d(32, 2, 1, 0x00000000), alpha(8, 2, 1, 255);
        alpha.Set(1, 0, 0);
        auto c = Context(p, d, &alpha, nullptr, 255);
        t.copy[Index(false, true, false, 32)](0, 0, 0, 0, 2, c);
        EXPECT_EQ(d.Get(0, 0), 0xAB0000FFu);
        EXPECT_EQ(d.Get(1, 0), (0xFFu * 256 + 255 * (0 - 0xFF)) >> 8);
    }
}

TEST(PageCurlSpans, CurlAndFlapClampTheirReadsAndCount)
{
    using namespace PageCurlTest;
    const RKPageCurlSpanTables& t = RKGetPageCurlSpanTables();
    // The curl reads through its map; a position mapped outside the clamp
    // leaves its pixel and is counted.
    {
        Pixels p(16, 4, 2), d(16, 4, 1, 0x7777);
        for (int32_t x = 0; x < 4; ++x)
            p.Set(x, 1, 0x100u + uint32_t(x));
        RKPageCurlMap map;
        map.xOffsets = {1, 1, 1, 5};
        map.yOffsets = {1, 1, 1, 1};
        map.count = 4;
        auto c = Context(p, d, nullptr, nullptr, 255);
        EXPECT_EQ(t.plainCurl[Index(false, false, false, 16)](map, 0, 0, 0, 0, c, 0, 4, 2), 1);
        EXPECT_EQ(d.Get(0, 0), 0x101u);
        EXPECT_EQ(d.Get(2, 0), 0x103u);
        EXPECT_EQ(d.Get(3, 0), 0x7777u);
        // Shaded: an eighth-strength shade... here a full quarter of black over
        // white gives 191, half of that strength of white over black 31.
        Pixels white(32, 1, 1, 0x00FFFFFF), black(32, 1, 1, 0), out(32, 2, 1);
        RKPageCurlMap one;
        one.xOffsets = {0, -1};
        one.yOffsets = {0, 0};
        one.shades = {0x40000000, 0x20FFFFFF};
        one.count = 2;
        auto cw = Context(white, out, nullptr, nullptr, 255);
        t.shadedCurl[Index(false, false, false, 32)](one, 0, 0, 0, 0, cw, 0, 1, 4);
        EXPECT_EQ(out.Get(0, 0), 0x00BFBFBFu);
        auto cb = Context(black, out, nullptr, nullptr, 255);
        t.shadedCurl[Index(false, false, false, 32)](one, 0, 0, 1, 0, cb, 1, 1, 4);
        EXPECT_EQ(out.Get(1, 0), 0x001F1F1Fu);
    }
    // A flap that starts outside the clamp and stays there draws nothing and
    // answers 0; counts of 0 and less answer 0 at once.
    {
        Pixels p(32, 4, 4, 0x123456), d(32, 4, 1, 0x00ABCDEF);
        auto c = Context(p, d, nullptr, nullptr, 255);
        const auto walk = StraightWalk(8, 0, -1, 0);
        EXPECT_EQ(t.plainFlap[Index(false, false, false, 32)](walk, 1, -1, 3, 0, c, 4, -4), 0);
        for (int32_t n : {0, -3})
            EXPECT_EQ(t.plainFlap[Index(false, false, false, 32)](walk, 1, 1, 3, 0, c, n, -4), 0);
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(d.Get(x, 0), 0x00ABCDEFu);
        // Walking up from row 3 leftwards from x 3: four pixels drawn, the
        // walk going on past the top; target pixels beyond the area are not
        // written.
        for (int32_t y = 0; y < 4; ++y)
            p.Set(1, y, 0x10u * uint32_t(y + 1));
        EXPECT_EQ(t.plainFlap[Index(false, false, false, 32)](walk, 1, 3, 3, 0, c, 4, -4), 4);
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(d.Get(x, 0), 0x10u * uint32_t(x + 1));
        Pixels wide(32, 4, 1, 0);
        auto cwide = Context(p, wide, nullptr, nullptr, 255);
        EXPECT_EQ(t.plainFlap[Index(false, false, false, 32)](walk, 1, 3, 5, 0, cwide, 4, -4), 2);
        EXPECT_EQ(wide.Get(3, 0), 0x20u);
        EXPECT_EQ(wide.Get(2, 0), 0x10u);
    }
    // Over a target plane the shaded flap is the plain one.
    {
        Pixels p(24, 3, 1, 0x8899AA), a(24, 3, 1, 0x112233), b(24, 3, 1, 0x112233), pa(8, 3, 1, 64),
            pb(8, 3, 1, 64);
        const auto walk = StraightWalk(3, 1, 0, 0x40FFFFFF);
        auto ca = Context(p, a, nullptr, &pa, 200), cb = Context(p, b, nullptr, &pb, 200);
        EXPECT_EQ(t.shadedFlap[Index(true, false, true, 24)](walk, 0, 0, 0, 0, ca, 3, 3), 3);
        EXPECT_EQ(t.plainFlap[Index(true, false, true, 24)](walk, 0, 0, 0, 0, cb, 3, 3), 3);
        EXPECT_EQ(a.memory, b.memory);
        EXPECT_EQ(pa.memory, pb.memory);
    }
}

namespace PageCurlTest {

class PageCurl : public TransitionTreeTest {
protected:
    RKInterfacePtr<RKPageCurlTransitionBlock> Make(float angle, float radius, bool relative, bool shading,
                                                  int32_t start = 0, int32_t end = 1000)
    {
        RKInterfacePtr<IRKPageCurlTransitionBlock> curl;
        EXPECT_TRUE(app.CreateInstance(CLSID_RKPageCurlTransitionBlock, IID_IRKPageCurlTransitionBlock, curl));
        if (!curl)
            return {};
        curl->SetStartRect(RKRect(0, 0, 1000, 1000));
        curl->SetArea(RKRect(0, 0, 1000, 1000));
        curl->SetStart(start);
        curl->SetEnd(end);
        curl->SetRadius(radius, relative);
        curl->SetAngle(angle);
        curl->SetShading(shading);
        return RKInterfacePtr<RKPageCurlTransitionBlock>(dynamic_cast<RKPageCurlTransitionBlock*>(curl.Get()));
    }
    RKInterfacePtr<IRKTransitionSession> Start(IRKTransitionBlock* b, const RKRect& area, int32_t kind = 1)
    {
        auto s = MakeSession();
        s->AddBlock(b);
        s->Start(nullptr, nullptr, 1000, kind, nullptr, -1, &area, true, false, 1);
        return s;
    }
    // Raw pixels: the picture's pattern or one value.
    RKInterfacePtr<RKDIBSurface> Raw(const RKRect& area, bool pattern, uint32_t value = 0)
    {
        auto s = Picture(area, 0, 32);
        RKDibLockScope lock(s.Get(), area, 0);
        for (int32_t y = area.top; y < area.bottom; ++y)
            for (int32_t x = area.left; x < area.right; ++x) {
                const uint32_t v = pattern ? (((uint32_t(x) * 37 + uint32_t(y) * 11) & 0xFF) << 16) |
                                                 (((uint32_t(x) * 5 + uint32_t(y) * 29) & 0xFF) << 8) |
                                                 ((uint32_t(x ^ y) * 3) & 0xFF)
                                           : value;
                std::memcpy(lock.GetBuffer()->GetPixelAddress(x, y), &v, 4);
            }
        return s;
    }
    static std::string Text(RKDIBSurface* s, const RKRect& area)
    {
        RKDibLockScope lock(s, area, 1);
        std::string out;
        char word[16];
        for (int32_t y = area.top; y < area.bottom; ++y) {
            if (y > area.top)
                out += "/";
            for (int32_t x = area.left; x < area.right; ++x) {
                uint32_t v;
                std::memcpy(&v, lock.GetBuffer()->GetPixelAddress(x, y), 4);
                std::snprintf(word, sizeof word, x > area.left ? " %x" : "%x", v);
                out += word;
            }
        }
        return out;
    }
};

std::vector<std::string> RunPageCurlModel(const std::vector<std::string>& commands)
{
    return RunTransitionModelScript("page_curl_model.py", commands);
}

} // namespace PageCurlTest

using PageCurlBlock = PageCurlTest::PageCurl;

TEST_F(PageCurlBlock, GeometryTimingAndBoundedSettings)
{
    const RKRect area(0, 0, 100, 60);
    // The defaults: a quarter turn's half, a fifth of the width.
    {
        RKInterfacePtr<IRKTransitionBlock> base;
        ASSERT_TRUE(app.CreateInstance(CLSID_RKPageCurlTransitionBlock, IID_IRKTransitionBlock, base));
        RKInterfacePtr<IRKSimpleTransitionBlock> simple;
        EXPECT_TRUE(base.QueryInto(IID_IRKSimpleTransitionBlock, simple));
        base->SetArea(RKRect(0, 0, 1000, 1000));
        base->SetEnd(1000);
        auto s = Start(base.Get(), area);
        auto* b = dynamic_cast<RKPageCurlTransitionBlock*>(base.Get());
        ASSERT_TRUE(b && b->IsReady());
        const double e = 20.0 / std::cos(0.7853982);
        EXPECT_NEAR(b->GetRadius(), 20.0, 1e-5);
        EXPECT_EQ(b->GetCurlWidth(), 28); // about 0.283 of the width
        EXPECT_NEAR(b->GetStartX(), -e - 60.0, 1e-3);
        EXPECT_NEAR(b->GetEndX(), 100.0 + e, 1e-3);
        EXPECT_EQ(b->GetFrontMap().count, 28);
        EXPECT_EQ(b->GetWalk().length, 160);
        // At 45 degrees the flap is walked straight up the picture.
        EXPECT_EQ(b->GetWalk().stepX[5], 0);
        EXPECT_EQ(b->GetWalk().stepY[5], -1);
        // Shades from the fold: n = 6, m = 15.
        EXPECT_EQ(b->GetWalk().shades[0], 0x00FFFFFFu);
        EXPECT_EQ(b->GetWalk().shades[3], (32u << 24) | 0xFFFFFF);
        EXPECT_EQ(b->GetWalk().shades[9], (32u << 24) | 0xFFFFFF);
        EXPECT_EQ(b->GetWalk().shades[12], 0u);
        EXPECT_EQ(b->GetWalk().shades[20], uint32_t(8 * 32 / 15) << 24);
        EXPECT_EQ(b->GetWalk().shades[40], 0x20000000u);
        s->End();
    }
    // Progress over the run, forwards, reversed and with kind 4; past the end
    // the block finishes.
    for (auto [kind, at250, last] : {std::tuple{1, 0.25f, 1.0f}, {2, 0.75f, 0.0f}, {4, 0.75f, 0.0f}}) {
        auto b = Make(0.7853982f, 0.2f, true, true);
        auto s = Start(b.Get(), area, kind);
        EXPECT_TRUE(b->Update(250));
        EXPECT_FLOAT_EQ(b->GetProgress(), at250) << kind;
        EXPECT_TRUE(b->Update(1000));
        EXPECT_FALSE(b->Update(1001));
        EXPECT_TRUE(b->IsFinished());
        EXPECT_EQ(b->GetProgress(), last);
        s->End();
    }
    // Shading off: no shades kept.
    {
        auto b = Make(0.5f, 0.2f, true, false);
        auto s = Start(b.Get(), area);
        EXPECT_TRUE(b->GetFrontMap().shades.empty());
        EXPECT_TRUE(b->GetWalk().shades.empty());
        s->End();
    }
    // A curl under a pixel (none, negative) is one pixel wide, a huge one is
    // bounded, an angle within a degree of a quarter turn takes 89 or 91
    // degrees, a zero-length block shows its end at once: each plays and
    // ends with the whole picture flat.
    auto picture = Raw(area, true);
    struct Odd {
        float angle, radius;
        bool relative;
        int32_t end, curlWidth;
        float effectiveAngle;
    } odd[] = {
        {0.7f, 0.0f, false, 1000, 1, 0.7f},
        {0.7f, -0.2f, true, 1000, 1, 0.7f},
        {0.7f, 1e9f, false, 1000, 65536, 0.7f},
        {1.5707964f, 0.2f, true, 1000, 1145, 1.5882496f},
        {-1.5707964f, 0.2f, true, 1000, 1145, -1.5882496f},
        {NAN, 0.2f, true, 1000, 20, 0.0f},
        {0.7f, 0.2f, true, 0, 26, 0.7f},
    };
    for (const Odd& o : odd) {
        auto b = Make(o.angle, o.radius, o.relative, true, 0, o.end);
        auto s = Start(b.Get(), area);
        EXPECT_TRUE(b->IsReady()) << o.angle << " " << o.radius;
        EXPECT_NEAR(b->GetCurlWidth(), o.curlWidth, 1) << o.angle << " " << o.radius;
        EXPECT_FLOAT_EQ(b->GetEffectiveAngle(), o.effectiveAngle);
        auto target = Raw(area, false, 0x00102030);
        b->Update(uint32_t(o.end / 2));
        b->Draw(picture.Get(), picture.Get(), target.Get(), RKGfxRegion(area), false);
        EXPECT_TRUE(std::isfinite(b->GetProgress()));
        b->Update(uint32_t(o.end));
        b->Draw(picture.Get(), picture.Get(), target.Get(), RKGfxRegion(area), false);
        EXPECT_EQ(Text(target.Get(), area), Text(picture.Get(), area)) << o.angle << " " << o.radius;
        s->End();
    }
}

TEST_F(PageCurlBlock, MainPassesEqualTheModel)
{
    const RKRect area(0, 0, 64, 48);
    struct Case {
        float angle, fraction;
        bool shading;
        uint32_t t;
    } cases[] = {
        {0.7853982f, 0.2f, true, 500}, {0.7853982f, 0.2f, false, 300}, {-0.7853982f, 0.2f, true, 500},
        {0.3f, 0.15f, true, 600},      {2.0f, 0.2f, true, 400},         {-2.5f, 0.25f, true, 700},
        {0.0f, 0.2f, true, 500},       {0.7853982f, 0.2f, true, 0},     {0.7853982f, 0.2f, true, 1000},
    };
    auto picture = Raw(area, true);
    std::vector<std::string> commands, frames;
    for (const Case& c : cases) {
        auto b = Make(c.angle, c.fraction, true, c.shading);
        auto s = Start(b.Get(), area);
        b->Update(c.t);
        ASSERT_TRUE(b->IsReady());
        auto target = Raw(area, false, 0x00102030);
        b->Draw(picture.Get(), picture.Get(), target.Get(), RKGfxRegion(area), false);
        frames.push_back(Text(target.Get(), area));
        char command[160];
        std::snprintf(command, sizeof command, "curl 64 48 %.9g %.9g %d %.9g 102030", double(c.angle),
                      double(c.fraction), c.shading ? 1 : 0, double(b->GetProgress()));
        commands.push_back(command);
        s->End();
    }
    const auto answers = PageCurlTest::RunPageCurlModel(commands);
    ASSERT_EQ(answers.size(), commands.size());
    for (size_t i = 0; i < commands.size(); ++i)
        EXPECT_EQ(frames[i], answers[i]) << commands[i];
    // At progress 0 nothing of the picture lies on the area, at 1 all of it.
    EXPECT_EQ(frames[7], Text(Raw(area, false, 0x00102030).Get(), area));
    EXPECT_EQ(frames[8], Text(picture.Get(), area));
}

TEST_F(PageCurlBlock, PassesKeepToTheRegionAndSwapPicturesForKind4)
{
    const RKRect area(0, 0, 64, 48);
    auto picture = Raw(area, true), other = Raw(area, false, 0x00445566);
    // Only the region's rows and columns are written.
    {
        auto b = Make(0.6f, 0.2f, true, true);
        auto s = Start(b.Get(), area);
        b->Update(500);
        auto target = Raw(area, false, 0x00102030);
        const RKRect part(10, 8, 40, 30);
        b->Draw(picture.Get(), other.Get(), target.Get(), RKGfxRegion(part), false);
        RKDibLockScope lock(target.Get(), area, 1);
        int32_t inside = 0;
        for (int32_t y = 0; y < 48; ++y)
            for (int32_t x = 0; x < 64; ++x) {
                uint32_t v;
                std::memcpy(&v, lock.GetBuffer()->GetPixelAddress(x, y), 4);
                if (x >= part.left && x < part.right && y >= part.top && y < part.bottom)
                    inside += v != 0x00102030;
                else
                    EXPECT_EQ(v, 0x00102030u) << x << "," << y;
            }
        EXPECT_GT(inside, 0);
        s->End();
    }
    // Behind: the chosen picture flat; kind 4 chooses the other one.
    for (int32_t kind : {1, 4}) {
        auto b = Make(0.6f, 0.2f, true, true);
        auto s = Start(b.Get(), area, kind);
        b->Update(500);
        auto target = Raw(area, false, 0);
        b->Draw(picture.Get(), other.Get(), target.Get(), RKGfxRegion(area), true);
        EXPECT_EQ(Text(target.Get(), area), Text(kind == 4 ? other.Get() : picture.Get(), area)) << kind;
        s->End();
    }
}

// Each of the 160 routines over a row of mixed pixels, alphas and shades
// equals the model's scalar pixel rule: the copy spans directly, the curl
// through a map of no offsets, the flap along a walk to the right.
TEST(PageCurlSpans, EveryRoutineFollowsThePixelRule)
{
    using namespace PageCurlTest;
    const RKPageCurlSpanTables& t = RKGetPageCurlSpanTables();
    constexpr int32_t n = 12;
    constexpr int32_t kDepths[4] = {15, 16, 24, 32};
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    std::vector<std::string> commands, got;
    for (int32_t table = 0; table < 5; ++table)
        for (int32_t index = 0; index < 32; ++index) {
            const int32_t depth = kDepths[index % 4];
            const bool pictureAlpha = (index / 4) & 1, targetAlpha = (index / 8) & 1, translucent = index / 16;
            const bool shaded = table == 2 || table == 4;
            const uint32_t mask = depth == 32 ? 0xFFFFFFFFu : depth == 24 ? 0xFFFFFFu : 0xFFFFu;
            Pixels p(depth, n, 1), d(depth, n, 1), pa(8, n, 1), da(8, n, 1);
            std::vector<RKPageCurlShade> shades;
            for (int32_t x = 0; x < n; ++x) {
                p.Set(x, 0, next() & mask);
                d.Set(x, 0, next() & mask);
                const uint32_t pictureAlphas[4] = {0, 255, 128, next() & 0xFF};
                const uint32_t targetAlphas[4] = {255, 0, 128, next() & 0xFF};
                pa.Set(x, 0, pictureAlphas[x % 4]);
                da.Set(x, 0, targetAlphas[(x / 4 + x) % 4]);
                shades.push_back(uint32_t(next() % 65) << 24 | (next() & 1 ? 0xFFFFFF : 0));
            }
            const uint8_t opacity = translucent ? uint8_t(100 + index) : 255;
            char head[64];
            std::snprintf(head, sizeof head, "rule %d %d %d %d %d %d", depth, int(translucent), int(pictureAlpha),
                          int(targetAlpha), int(shaded), int(opacity));
            std::string command = head;
            for (int32_t x = 0; x < n; ++x) {
                char item[64];
                std::snprintf(item, sizeof item, " %x:%x:%x:%x:%x", p.Get(x, 0), pictureAlpha ? pa.Get(x, 0) : 0,
                              d.Get(x, 0), targetAlpha ? da.Get(x, 0) : 0, shaded ? shades[size_t(x)] : 0);
                command += item;
            }
            commands.push_back(command);
            auto c = Context(p, d, pictureAlpha ? &pa : nullptr, targetAlpha ? &da : nullptr, opacity);
            const int32_t bytes = depth == 15 ? 2 : depth / 8;
            if (table == 0) {
                EXPECT_EQ(t.copy[index](0, 0, 0, 0, n, c), 0);
            } else if (table <= 2) {
                RKPageCurlMap map;
                map.xOffsets.assign(n, 0);
                map.yOffsets.assign(n, 0);
                map.shades = shades;
                map.count = n;
                EXPECT_EQ((table == 1 ? t.plainCurl : t.shadedCurl)[index](map, 0, 0, 0, 0, c, 0, n, bytes), 0);
            } else {
                RKPageCurlWalk walk = StraightWalk(n, 1, 0, 0);
                walk.shades = shades;
                EXPECT_EQ((table == 3 ? t.plainFlap : t.shadedFlap)[index](walk, 0, 0, 0, 0, c, n, bytes), n);
            }
            std::string answer;
            for (int32_t x = 0; x < n; ++x) {
                char item[32];
                std::snprintf(item, sizeof item, "%s%x:%x", x ? " " : "", d.Get(x, 0), targetAlpha ? da.Get(x, 0) : 0);
                answer += item;
            }
            got.push_back(answer);
        }
    const auto expected = RunPageCurlModel(commands);
    ASSERT_EQ(expected.size(), commands.size());
    for (size_t i = 0; i < commands.size(); ++i)
        EXPECT_EQ(got[i], expected[i]) << "table " << i / 32 << " entry " << i % 32;
}

// The flat part at a session opacity is pixman's OVER through a constant
// mask of that opacity at every depth: within one step of a 5- or 6-bit
// channel, two of an 8-bit one (the rule weighs by 1/256 and truncates,
// pixman by 1/255 and rounds).
TEST(PageCurlSpans, TranslucentCopiesMatchPixmanOver)
{
    using namespace PageCurlTest;
    const RKPageCurlSpanTables& t = RKGetPageCurlSpanTables();
    const struct {
        int32_t depth;
        pixman_format_code_t format;
        uint32_t masks[3];
    } formats[] = {{15, PIXMAN_x1r5g5b5, {0x7C00, 0x03E0, 0x001F}},
                   {16, PIXMAN_r5g6b5, {0xF800, 0x07E0, 0x001F}},
                   {24, PIXMAN_r8g8b8, {0xFF0000, 0x00FF00, 0x0000FF}},
                   {32, PIXMAN_x8r8g8b8, {0xFF0000, 0x00FF00, 0x0000FF}}};
    constexpr int32_t n = 256;
    uint32_t seed = 99;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (const auto& f : formats)
        for (uint8_t opacity : {uint8_t(64), uint8_t(128), uint8_t(200)}) {
            Pixels p(f.depth, n, 1), d(f.depth, n, 1);
            for (int32_t x = 0; x < n; ++x) {
                p.Set(x, 0, next() & (f.masks[0] | f.masks[1] | f.masks[2]));
                d.Set(x, 0, next() & (f.masks[0] | f.masks[1] | f.masks[2]));
            }
            Pixels peer = d;
            peer.buffer.bits = peer.memory.data();
            auto c = Context(p, d, nullptr, nullptr, opacity);
            t.copy[RKPageCurlSpanIndex(true, false, false, f.depth)](0, 0, 0, 0, n, c);
            pixman_image_t* source = pixman_image_create_bits(f.format, n, 1, reinterpret_cast<uint32_t*>(p.memory.data()),
                                                              p.buffer.pitch);
            pixman_image_t* target = pixman_image_create_bits(
                f.format, n, 1, reinterpret_cast<uint32_t*>(peer.memory.data()), peer.buffer.pitch);
            pixman_color_t grey = {0, 0, 0, uint16_t(opacity * 257)};
            pixman_image_t* mask = pixman_image_create_solid_fill(&grey);
            pixman_image_composite32(PIXMAN_OP_OVER, source, mask, target, 0, 0, 0, 0, 0, 0, n, 1);
            pixman_image_unref(source);
            pixman_image_unref(target);
            pixman_image_unref(mask);
            int32_t worst = 0;
            for (int32_t x = 0; x < n; ++x)
                for (uint32_t m : f.masks) {
                    const int32_t unit = int32_t(m & (~m + 1));
                    const int32_t ours = int32_t(d.Get(x, 0) & m) / unit, theirs = int32_t(peer.Get(x, 0) & m) / unit;
                    worst = std::max(worst, std::abs(ours - theirs));
                }
            EXPECT_LE(worst, f.depth >= 24 ? 2 : 1) << f.depth << " bits, opacity " << int(opacity);
        }
}

// A long opaque curl span at 32, 16 and 15 bits, taken in one call (where
// the routine may take groups of pixels at once), equals the same span
// taken one pixel a call:
// byte for byte, the clamped pixels left alone and counted alike. The map
// strays outside the clamp on every side, the clamp is a part of the
// picture, the shades are black and white of every strength, and the
// picture's rows run up as well as down, 41 pixels wide (rows of an odd
// number of 16-bit pixels end inside a word).
TEST(PageCurlSpans, LongCurlSpansEqualTheirPixelsTakenOneAtATime)
{
    using namespace PageCurlTest;
    const RKPageCurlSpanTables& t = RKGetPageCurlSpanTables();
    uint32_t seed = 777;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    // Spans where some pixels were clamped and some drawn.
    int32_t mixed = 0;
    for (int32_t depth : {32, 16, 15})
    for (bool shaded : {false, true})
        for (bool upwards : {false, true})
            for (int32_t count : {8, 9, 37, 100}) {
                SCOPED_TRACE(std::to_string(depth) + " bits, " + std::to_string(count) + (shaded ? " shaded" : "") +
                             (upwards ? " upwards" : ""));
                const uint32_t mask = depth == 32 ? 0xFFFFFFFFu : 0xFFFFu;
                const int32_t bytes = depth == 32 ? 4 : 2;
                Pixels p(depth, 41, 30);
                for (int32_t y = 0; y < 30; ++y)
                    for (int32_t x = 0; x < 41; ++x)
                        p.Set(x, y, (next() | (next() << 24)) & mask);
                if (upwards) {
                    // The last row first, as a bottom-up picture lies in memory.
                    p.buffer.bits = p.buffer.GetPixelAddress(0, 29);
                    p.buffer.pitch = -p.buffer.pitch;
                }
                RKPageCurlMap map;
                for (int32_t i = 0; i < count + 5; ++i) {
                    map.xOffsets.push_back(int32_t(next() % 61) - 30);
                    map.yOffsets.push_back(int32_t(next() % 45) - 10);
                    map.shades.push_back(uint32_t(next() % 65) << 24 | (next() & 1 ? 0xFFFFFF : 0));
                }
                map.count = count + 5;
                Pixels whole(depth, count + 8, 1, 0x00C0FFEE & mask), single(depth, count + 8, 1, 0x00C0FFEE & mask);
                auto c = Context(p, whole, nullptr, nullptr, 255);
                c.clamp = RKRect(3, 2, upwards ? 41 : 35, 27);
                auto one = Context(p, single, nullptr, nullptr, 255);
                one.clamp = c.clamp;
                const RKPageCurlCurlSpan curl =
                    (shaded ? t.shadedCurl : t.plainCurl)[Index(false, false, false, depth)];
                const int32_t skipped = curl(map, 2, 5, 1, 0, c, 3, count, bytes);
                int32_t skippedOne = 0;
                for (int32_t k = 0; k < count; ++k)
                    skippedOne += curl(map, 2, 5, 1 + k, 0, one, 3 + k, 1, bytes);
                EXPECT_EQ(skipped, skippedOne);
                mixed += skipped > 0 && skipped < count;
                for (int32_t x = 0; x < count + 8; ++x)
                    EXPECT_EQ(whole.Get(x, 0), single.Get(x, 0)) << x;
            }
    EXPECT_GE(mixed, 40);
}

// The front and back maps taken in one call equal the two calls one after
// the other, byte for byte (planes too): every table entry, long spans
// where the wide loops read each pixel once from the map whose pixel stays,
// maps straying outside the clamp on every side or holding one offset over
// runs, rows running up and down, odd counts and an odd picture width.
TEST(PageCurlSpans, PairedCurlSpansEqualTheFrontThenTheBack)
{
    using namespace PageCurlTest;
    const RKPageCurlSpanTables& t = RKGetPageCurlSpanTables();
    uint32_t seed = 4242;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    constexpr int32_t kDepths[4] = {15, 16, 24, 32};
    int32_t both = 0;
    for (int32_t index = 0; index < 32; ++index)
        for (bool shaded : {false, true})
            for (bool upwards : {false, true})
                for (int32_t count : {1, 8, 9, 37, 100}) {
                    const int32_t depth = kDepths[index % 4];
                    const bool pictureAlpha = (index / 4) & 1, targetAlpha = (index / 8) & 1;
                    SCOPED_TRACE("entry " + std::to_string(index) + ", " + std::to_string(count) +
                                 (shaded ? " shaded" : "") + (upwards ? " upwards" : ""));
                    const uint32_t mask = depth == 32 ? 0xFFFFFFFFu : depth == 24 ? 0xFFFFFFu : 0xFFFFu;
                    const int32_t bytes = depth == 15 ? 2 : depth / 8;
                    Pixels p(depth, 41, 30), pa(8, 41, 30);
                    for (int32_t y = 0; y < 30; ++y)
                        for (int32_t x = 0; x < 41; ++x) {
                            p.Set(x, y, (next() | (next() << 24)) & mask);
                            pa.Set(x, y, next() & 1 ? 255 : next() & 0xFF);
                        }
                    if (upwards)
                        for (Pixels* q : {&p, &pa}) {
                            q->buffer.bits = q->buffer.GetPixelAddress(0, 29);
                            q->buffer.pitch = -q->buffer.pitch;
                        }
                    // The front map holds one offset over runs of entries (a
                    // run of the picture side by side) in half the cases.
                    const bool runs = (index + count) % 2 == 0;
                    RKPageCurlMap maps[2];
                    for (RKPageCurlMap& map : maps) {
                        int32_t x = 0, y = 0;
                        for (int32_t i = 0; i < count + 5; ++i) {
                            if (!runs || &map != &maps[0] || next() % 11 == 0)
                                x = int32_t(next() % 61) - 30, y = int32_t(next() % 45) - 10;
                            map.xOffsets.push_back(x);
                            map.yOffsets.push_back(y);
                            map.shades.push_back(uint32_t(next() % 65) << 24 | (next() & 1 ? 0xFFFFFF : 0));
                        }
                        map.count = count + 5;
                    }
                    const uint32_t fill = next() & mask;
                    Pixels paired(depth, count + 8, 1, fill), apart(depth, count + 8, 1, fill);
                    Pixels pairedAlpha(8, count + 8, 1), apartAlpha(8, count + 8, 1);
                    for (int32_t x = 0; x < count + 8; ++x)
                        pairedAlpha.Set(x, 0, next() & 0xFF), apartAlpha.Set(x, 0, pairedAlpha.Get(x, 0));
                    const uint8_t opacity = index >= 16 ? uint8_t(90 + index) : 255;
                    auto c = Context(p, paired, pictureAlpha ? &pa : nullptr, targetAlpha ? &pairedAlpha : nullptr,
                                     opacity);
                    auto one = Context(p, apart, pictureAlpha ? &pa : nullptr, targetAlpha ? &apartAlpha : nullptr,
                                       opacity);
                    c.clamp = one.clamp = RKRect(3, 2, upwards ? 41 : 35, 27);
                    (shaded ? t.shadedCurlPair : t.plainCurlPair)[index](maps[0], maps[1], 2, 5, 1, 0, c, 3, count,
                                                                         bytes);
                    const RKPageCurlCurlSpan curl = (shaded ? t.shadedCurl : t.plainCurl)[index];
                    const int32_t frontSkipped = curl(maps[0], 2, 5, 1, 0, one, 3, count, bytes);
                    const int32_t backSkipped = curl(maps[1], 2, 5, 1, 0, one, 3, count, bytes);
                    both += frontSkipped < count && backSkipped < count;
                    EXPECT_EQ(paired.memory, apart.memory);
                    EXPECT_EQ(pairedAlpha.memory, apartAlpha.memory);
                }
    // Spans where both maps drew pixels.
    EXPECT_GE(both, 400);
}

// A flap whose walk says which way each axis goes stops once it is outside
// and heading away; it draws and answers what the same walk drawn to its
// end does: straight walks in all nine directions from inside and from
// every side outside, leftward and rightward, the target shorter than the
// walk.
TEST(PageCurlSpans, FlapsStoppedWhereTheirWalkLeavesEqualWholeWalks)
{
    using namespace PageCurlTest;
    const RKPageCurlSpanTables& t = RKGetPageCurlSpanTables();
    uint32_t seed = 31;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    Pixels p(32, 13, 11);
    for (int32_t y = 0; y < 11; ++y)
        for (int32_t x = 0; x < 13; ++x)
            p.Set(x, y, next());
    int32_t drawnSome = 0;
    for (int32_t dx = -1; dx <= 1; ++dx)
        for (int32_t dy = -1; dy <= 1; ++dy)
            for (int32_t startX : {-4, 0, 6, 12, 17})
                for (int32_t startY : {-3, 0, 5, 10, 14})
                    for (int32_t byteStep : {-4, 4}) {
                        RKPageCurlWalk known = StraightWalk(40, dx, dy, 0x18FFFFFF);
                        known.xRises = dx > 0, known.xFalls = dx < 0, known.yRises = dy > 0, known.yFalls = dy < 0;
                        const RKPageCurlWalk unknown = StraightWalk(40, dx, dy, 0x18FFFFFF);
                        Pixels a(32, 24, 1, 0x00ABCDEF), b(32, 24, 1, 0x00ABCDEF);
                        auto ca = Context(p, a, nullptr, nullptr, 255), cb = Context(p, b, nullptr, nullptr, 255);
                        ca.clamp = cb.clamp = RKRect(1, 1, 12, 10);
                        ca.targetClamp = cb.targetClamp = RKRect(2, 0, 21, 1);
                        const int32_t targetX = byteStep < 0 ? 23 : 0;
                        for (bool shaded : {false, true}) {
                            const RKPageCurlFlapSpan flap =
                                (shaded ? t.shadedFlap : t.plainFlap)[Index(false, false, false, 32)];
                            const int32_t drawn = flap(known, startX, startY, targetX, 0, ca, 40, byteStep);
                            EXPECT_EQ(drawn, flap(unknown, startX, startY, targetX, 0, cb, 40, byteStep))
                                << dx << "," << dy << " from " << startX << "," << startY;
                            drawnSome += drawn > 0;
                        }
                        EXPECT_EQ(a.memory, b.memory) << dx << "," << dy << " from " << startX << "," << startY;
                    }
    EXPECT_GE(drawnSome, 100);
}
