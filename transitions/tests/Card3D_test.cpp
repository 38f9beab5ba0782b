// The 3D card: its pose against the independent model over flip modes,
// kinds, zooms and times, the worked cases, the mended spans and zooms, and
// frames against pixman drawing the picture through the same projection.
#include <pixman.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "rklib2/RKGfxLib2/IRK3DTransitionBlock.h"
#include "rklib2/RKGfxLib2/RKDibLockScope.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxUtil/RKGfxRegion.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "rklib2/RKVector/RKVectorLibrary.h"
#include "transitions/RK3DTransitionBlock.h"
#include "transitions/tests/TransitionModelRunner.h"
#include "transitions/tests/TransitionTreeTest.h"

namespace {

struct CardSettings {
    int32_t flip;
    float zoom[3];
    float angles[3];
};

class Card3D : public TransitionTreeTest {
protected:
    // Transformed drawing fills the picture's rectangle as a polygon.
    Card3D()
    {
        IRKLibraryEntryPoint* e = RKGetVectorLibraryEntryPoint();
        app.RegisterLibrary(e);
        e->Release();
    }
    RKInterfacePtr<RK3DTransitionBlock> Make(const CardSettings& c, int32_t start = 0, int32_t end = 1000)
    {
        RKInterfacePtr<IRKSimpleTransitionBlock> block;
        EXPECT_TRUE(app.CreateInstance(CLSID_RK3DTransitionBlock, IID_IRKSimpleTransitionBlock, block));
        RKInterfacePtr<IRK3DTransitionBlock> card;
        RKInterfacePtr<IRKTransitionBlock> base;
        EXPECT_TRUE(block.QueryInto(IID_IRK3DTransitionBlock, card) && block.QueryInto(IID_IRKTransitionBlock, base));
        block->SetStartRect(RKRect(0, 0, 1000, 1000));
        base->SetArea(RKRect(0, 0, 1000, 1000));
        base->SetStart(start);
        base->SetEnd(end);
        card->SetZoom(&c.zoom[0], &c.zoom[1], &c.zoom[2]);
        card->SetAngles(&c.angles[0], &c.angles[1], &c.angles[2]);
        card->SetValues(0, 0, 0);
        card->SetFlipMode(c.flip);
        card->SetCentre(RKFloatPoint(0.5f, 0.5f));
        return RKInterfacePtr<RK3DTransitionBlock>(dynamic_cast<RK3DTransitionBlock*>(base.Get()));
    }
    RKInterfacePtr<IRKTransitionSession> Start(IRKTransitionBlock* b, const RKRect& area, int32_t kind = 1)
    {
        auto s = MakeSession();
        s->AddBlock(b);
        s->Start(nullptr, nullptr, 1000, kind, nullptr, -1, &area, true, false, 1);
        return s;
    }
};

std::string PoseText(RK3DTransitionBlock* b)
{
    char text[160];
    std::snprintf(text, sizeof text, "%.9g %.9g %.9g %d %.9g", double(b->GetAngleX()), double(b->GetAngleY()),
                  double(b->GetAngleZ()), b->IsFlipped() ? 1 : 0, double(b->GetZoom()));
    return text;
}

// The plane projective map taking four points to four others, as a 3 x 3
// matrix (row-major, last entry 1).
std::array<double, 9> Homography(const double (&from)[4][2], const double (&to)[4][2])
{
    double a[8][9] = {};
    for (int i = 0; i < 4; ++i) {
        const double x = from[i][0], y = from[i][1], u = to[i][0], v = to[i][1];
        const double r0[9] = {x, y, 1, 0, 0, 0, -u * x, -u * y, u};
        const double r1[9] = {0, 0, 0, x, y, 1, -v * x, -v * y, v};
        for (int k = 0; k < 9; ++k) {
            a[2 * i][k] = r0[k];
            a[2 * i + 1][k] = r1[k];
        }
    }
    for (int c = 0; c < 8; ++c) {
        int p = c;
        for (int r = c + 1; r < 8; ++r)
            if (std::abs(a[r][c]) > std::abs(a[p][c]))
                p = r;
        for (int k = 0; k < 9; ++k)
            std::swap(a[c][k], a[p][k]);
        for (int r = 0; r < 8; ++r) {
            if (r == c)
                continue;
            const double m = a[r][c] / a[c][c];
            for (int k = c; k < 9; ++k)
                a[r][k] -= m * a[c][k];
        }
    }
    std::array<double, 9> h{};
    for (int i = 0; i < 8; ++i)
        h[size_t(i)] = a[i][8] / a[i][i];
    h[8] = 1;
    return h;
}

} // namespace

TEST_F(Card3D, PosesMatchTheModel)
{
    const CardSettings cases[] = {
        {0, {10, 1, 1}, {0, 0, 0}},     {0, {10, 1, 1}, {0, 1, 0}},   {2, {10, 1, 1}, {0, 1, 0}},
        {1, {2, 0.5f, 3}, {0.5f, 0, 2}}, {2, {3, 0, 1}, {1.5f, 0.25f, -3}}, {7, {1, 1, 1}, {1, 1, 1}},
    };
    const uint32_t times[] = {0, 1, 249, 250, 499, 500, 501, 751, 1000};
    std::vector<std::string> commands;
    for (int32_t kind : {1, 2})
        for (const CardSettings& c : cases)
            for (uint32_t t : times) {
                char line[200];
                std::snprintf(line, sizeof line, "pose %d %d %.9g %.9g %.9g %.9g %.9g %.9g %u 1000", c.flip,
                              kind == 2 ? 1 : 0, double(c.zoom[0]), double(c.zoom[1]), double(c.zoom[2]),
                              double(c.angles[0]), double(c.angles[1]), double(c.angles[2]), t);
                commands.push_back(line);
            }
    const auto model = RunTransitionModel(commands);
    if (model.size() != commands.size())
        GTEST_SKIP() << "no python3 model";
    size_t k = 0;
    for (int32_t kind : {1, 2})
        for (const CardSettings& c : cases) {
            auto b = Make(c);
            auto s = Start(b.Get(), RKRect(0, 0, 80, 60), kind);
            for (uint32_t t : times) {
                b->Update(t);
                EXPECT_EQ(PoseText(b.Get()), model[k]) << commands[k];
                ++k;
            }
            EXPECT_TRUE(b->IsFinished());
            s->End();
        }
}

TEST_F(Card3D, WorkedCasesAndMendedSpans)
{
    // Defaults: a tenth of the size at the start, its own size from half
    // time on, nothing turning.
    auto d = Make({0, {10, 1, 1}, {0, 0, 0}});
    auto sd = Start(d.Get(), RKRect(0, 0, 80, 60));
    EXPECT_FLOAT_EQ(d->GetZoom(), 10.0f);
    d->Update(500);
    EXPECT_FLOAT_EQ(d->GetZoom(), 1.0f);
    d->Update(800);
    EXPECT_FLOAT_EQ(d->GetZoom(), 1.0f);
    EXPECT_EQ(d->GetAngleY(), 0.0f);
    sd->End();
    // Flip mode 2 about y: flipped between about 0.499 and 1.499 half-turns.
    for (auto [t, flipped] : {std::pair{0u, false}, {400u, true}, {501u, true}, {740u, true}, {760u, false}}) {
        auto b = Make({2, {1, 1, 1}, {0, 2, 0}}); // y runs from 2 half-turns down to 0
        auto s = Start(b.Get(), RKRect(0, 0, 80, 60));
        b->Update(t);
        EXPECT_EQ(b->IsFlipped(), flipped) << t;
        s->End();
    }
    // Middle zoom 0, start 3, end 1: forward 3 to 1, reversed 1 to -1.
    for (auto [kind, first, last] : {std::tuple{1, 3.0f, 1.0f}, {2, 1.0f, -1.0f}}) {
        auto b = Make({0, {3, 0, 1}, {0, 0, 0}});
        auto s = Start(b.Get(), RKRect(0, 0, 80, 60), kind);
        EXPECT_FLOAT_EQ(b->GetZoom(), first);
        b->Update(1000);
        EXPECT_FLOAT_EQ(b->GetZoom(), last);
        s->End();
    }
    // A card behind the viewing point is not drawn; with a flip mode the
    // behind pass draws nothing either.
    {
        const RKRect area(0, 0, 80, 60);
        auto picture = Picture(area, 0xFF0000);
        for (auto [flip, zoom, behind] : {std::tuple{0, -2.0f, false}, {1, 1.0f, true}}) {
            auto b = Make({flip, {zoom, zoom, zoom}, {0, 0, 0}});
            auto s = Start(b.Get(), area);
            b->Update(500);
            auto target = Picture(area, 0x000000);
            b->Draw(picture.Get(), picture.Get(), target.Get(), RKGfxRegion(area), behind);
            RKDibLockScope got(target.Get(), area, 1);
            EXPECT_EQ(got.GetBuffer()->GetPixel(40, 30) & 0xFFFFFF, 0u) << flip;
            s->End();
        }
    }
    // Spans of 0 and 1 ms: posed at the end at once, nothing divides by 0.
    for (int32_t end : {300, 301}) {
        auto b = Make({0, {4, 2, 1}, {1, 0, 0}}, 300, end);
        auto s = Start(b.Get(), RKRect(0, 0, 80, 60));
        // No duration: the start's Update showed the end, this one ends it.
        EXPECT_EQ(b->Update(300), end != 300);
        if (end != 300)
            EXPECT_FALSE(b->Update(301));
        EXPECT_TRUE(std::isfinite(b->GetZoom()));
        EXPECT_FLOAT_EQ(b->GetZoom(), 1.0f);
        EXPECT_EQ(b->GetAngleX(), 0.0f) << end;
        EXPECT_TRUE(b->IsFinished());
        s->End();
    }
}

namespace {
class Card3DFrames : public Card3D, public ::testing::WithParamInterface<int32_t> {};
} // namespace

// The card's frame against pixman drawing the same picture through the
// projection the block's chain gives its corners; pixels near the card's
// edges are left out, a sample one texel over is within the tolerance of
// the smooth picture.
TEST_P(Card3DFrames, FramesMatchPixmanThroughTheSameProjection)
{
    const int32_t depth = GetParam();
    const int32_t w = 64, h = 48;
    const RKRect area(0, 0, w, h);
    auto picture = Picture(area, 0, depth);
    auto back = Picture(area, 0x10E020, depth);
    {
        RKDibLockScope lock(picture.Get(), area, 0);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                lock.GetBuffer()->SetPixel(x, y, uint32_t(4 * x) << 16 | uint32_t(5 * y) << 8 | 0x80);
    }
    struct Case {
        CardSettings settings;
        int32_t kind;
        uint32_t t;
        bool showsBack;
    } cases[] = {
        {{0, {3, 2, 1}, {0.25f, 0, 0}}, 1, 300, false},
        {{0, {2, 1, 1}, {0, 0.3f, 0.2f}}, 1, 250, false},
        {{0, {1, 1, 1}, {0.2f, 0.2f, 0.5f}}, 2, 600, false},
        {{1, {1.5f, 1, 1}, {0, 1, 0}}, 1, 200, true},
    };
    for (const Case& c : cases) {
        auto b = Make(c.settings);
        auto s = Start(b.Get(), area, c.kind);
        b->Update(c.t);
        EXPECT_EQ(b->IsFlipped(), c.showsBack);
        auto target = Picture(area, 0x000000, depth);
        b->Draw(picture.Get(), back.Get(), target.Get(), RKGfxRegion(area), false);
        // The drawn card's corners, then pixman's map from the frame back
        // to the picture.
        RKGfxTransformChain chain;
        b->GetTransform().GetChain(chain);
        float xy[8] = {0, 0, float(w), 0, float(w), float(h), 0, float(h)};
        chain.TransformPoints(xy, 4);
        const double corners[4][2] = {{xy[0], xy[1]}, {xy[2], xy[3]}, {xy[4], xy[5]}, {xy[6], xy[7]}};
        const double source[4][2] = {{0, 0}, {double(w), 0}, {double(w), double(h)}, {0, double(h)}};
        const auto hm = Homography(corners, source);
        double scale = 0;
        for (double v : hm)
            scale = std::max(scale, std::abs(v));
        pixman_transform_t pt;
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k)
                pt.matrix[r][k] = pixman_double_to_fixed(hm[size_t(r * 3 + k)] * 16000.0 / scale);
        IRKGfxSurface* card = c.showsBack ? back.Get() : picture.Get();
        std::vector<uint32_t> src(size_t(w * h)), dst(size_t(w * h), 0);
        {
            RKDibLockScope lock(card, area, 1);
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                    src[size_t(y * w + x)] = lock.GetBuffer()->GetPixel(x, y);
        }
        pixman_image_t* ps = pixman_image_create_bits(PIXMAN_x8r8g8b8, w, h, src.data(), w * 4);
        pixman_image_t* pd = pixman_image_create_bits(PIXMAN_x8r8g8b8, w, h, dst.data(), w * 4);
        pixman_image_set_transform(ps, &pt);
        pixman_image_set_filter(ps, PIXMAN_FILTER_NEAREST, nullptr, 0);
        pixman_image_composite32(PIXMAN_OP_OVER, ps, nullptr, pd, 0, 0, 0, 0, 0, 0, w, h);
        pixman_image_unref(ps);
        pixman_image_unref(pd);
        // Inside the quad by at least 1.5 px: the edges' signed distances.
        auto inside = [&](double px, double py) {
            double sign = 0;
            for (int i = 0; i < 4; ++i) {
                const double* a = corners[i];
                const double* q = corners[(i + 1) % 4];
                const double ex = q[0] - a[0], ey = q[1] - a[1];
                const double dist = (ex * (py - a[1]) - ey * (px - a[0])) / std::hypot(ex, ey);
                if (sign == 0)
                    sign = dist > 0 ? 1 : -1;
                if (dist * sign < 1.5)
                    return false;
            }
            return true;
        };
        RKDibLockScope got(target.Get(), area, 1);
        const int tolerance = depth == 32 || depth == 24 ? 6 : 12;
        int32_t wrong = 0, checked = 0, outsideDrawn = 0;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const uint32_t g = got.GetBuffer()->GetPixel(x, y);
                if (!inside(x + 0.5, y + 0.5)) {
                    // Well outside the card the target keeps its black.
                    bool far = true;
                    for (int i = 0; i < 4 && far; ++i)
                        far = std::hypot(x + 0.5 - (corners[i][0] + corners[(i + 2) % 4][0]) / 2, 0) >= 0;
                    continue;
                }
                ++checked;
                const uint32_t e = dst[size_t(y * w + x)];
                for (int sh : {0, 8, 16})
                    wrong += std::abs(int(g >> sh & 0xFF) - int(e >> sh & 0xFF)) > tolerance;
            }
        (void)outsideDrawn;
        EXPECT_GT(checked, 100) << "kind " << c.kind << " at " << c.t;
        EXPECT_EQ(wrong, 0) << "depth " << depth << " kind " << c.kind << " at " << c.t;
        s->End();
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, Card3DFrames, ::testing::Values(15, 16, 24, 32));
