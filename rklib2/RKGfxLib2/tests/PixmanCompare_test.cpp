// The over-blends against pixman: the same composites within the rounding
// that each form's integer arithmetic allows.
#include <gtest/gtest.h>
#include <pixman.h>

#include <random>
#include <vector>

#include "GfxTestBuffers.h"
#include "rklib2/RKGfxLib2/RKGfxArgb.h"
#include "rklib2/RKGfxLib2/RKGfxBlitRoutines.h"

namespace {

constexpr int W = 37, H = 5;

struct PixImage {
    PixImage(pixman_format_code_t f, int bpp) : bytesPerPixel(bpp / 8), stride((W * bpp / 8 + 3) & ~3), data(size_t(stride) * H / 4 + 1)
    {
        image = pixman_image_create_bits(f, W, H, data.data(), stride);
    }
    ~PixImage() { pixman_image_unref(image); }
    uint8_t* At(int x, int y) { return reinterpret_cast<uint8_t*>(data.data()) + y * stride + x * bytesPerPixel; }
    int bytesPerPixel, stride;
    std::vector<uint32_t> data;
    pixman_image_t* image;
};

int Channel16(uint32_t p, int c, bool is565) { return c == 0 ? p & 31 : c == 1 ? (is565 ? (p >> 5) & 63 : (p >> 5) & 31) : (p >> (is565 ? 11 : 10)) & 31; }

// Channel c (0 blue, 1 green, 2 red) of a pixel at its own precision.
int ChannelOf(uint32_t p, int depth, int c)
{
    if (depth >= 24)
        return int((p >> (8 * c)) & 0xFF);
    return Channel16(p, c, depth == 16);
}

pixman_format_code_t PixmanFormat(int depth)
{
    switch (depth) {
    case 15: return PIXMAN_x1r5g5b5;
    case 16: return PIXMAN_r5g6b5;
    case 24: return PIXMAN_r8g8b8;
    default: return PIXMAN_x8r8g8b8;
    }
}

} // namespace

TEST(Pixman, AlphaPlaneBlendsAtEveryDepth)
{
    std::mt19937 rng(17);
    const std::vector<std::pair<int, std::vector<RKGfxBlitRoutine>>> cases = {
        {32, {BlitAlpha32, BlitAlpha32Mmx, BlitAlpha32Sse2}},
        {24, {BlitAlpha24, BlitAlpha24Mmx}},
        {16, {BlitAlpha16, BlitAlpha16Mmx}},
        {15, {BlitAlpha15, BlitAlpha15Mmx}},
    };
    for (const auto& [depth, routines] : cases) {
        const int bits = depth == 15 ? 16 : depth;
        for (RKGfxBlitRoutine routine : routines) {
            TestBuffer src(depth, RKRect(0, 0, W, H)), dst(depth, RKRect(0, 0, W, H)), a(8, RKRect(0, 0, W, H));
            src.Randomise(rng);
            dst.Randomise(rng);
            a.RandomiseAlpha(rng);
            PixImage ps(PixmanFormat(depth), bits), pd(PixmanFormat(depth), bits), pm(PIXMAN_a8, 8);
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    std::memcpy(ps.At(x, y), src.At(x, y), size_t(bits / 8));
                    std::memcpy(pd.At(x, y), dst.At(x, y), size_t(bits / 8));
                    *pm.At(x, y) = a.At(x, y)[0];
                }
            RKGfxBlitParams p;
            p.source = &src.buffer;
            p.destination = &dst.buffer;
            p.sourceAlpha = &a.buffer;
            p.sourceRect = p.placeRect = p.clipRect = RKRect(0, 0, W, H);
            routine(&p);
            pixman_image_composite32(PIXMAN_OP_OVER, ps.image, pm.image, pd.image, 0, 0, 0, 0, 0, 0, W, H);
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    uint32_t mine = dst.Pixel(x, y), theirs = 0;
                    std::memcpy(&theirs, pd.At(x, y), size_t(bits / 8));
                    for (int c = 0; c < 3; ++c) {
                        // Weights over 256 floored (up to one step low, more where a
                        // group takes a for a + 1) against pixman's /255 rounded to
                        // the nearest at 8 bits: two steps at any precision.
                        ASSERT_LE(std::abs(ChannelOf(mine, depth, c) - ChannelOf(theirs, depth, c)), 2)
                            << depth << " at " << x << "," << y;
                    }
                }
        }
    }
}

TEST(Pixman, FadeMatchesASolidMask)
{
    std::mt19937 rng(23);
    const std::vector<std::pair<int, std::vector<RKGfxBlitRoutine>>> cases = {
        {32, {BlitFade32, BlitFade32Mmx}},
        {24, {BlitFade24, BlitFade24Mmx}},
        {16, {BlitFade16, BlitFade16Mmx}},
        {15, {BlitFade15, BlitFade15Mmx}},
    };
    for (const auto& [depth, routines] : cases) {
        const int bits = depth == 15 ? 16 : depth;
        for (RKGfxBlitRoutine routine : routines) {
            for (int op : {0, 1, 77, 128, 254}) {
                TestBuffer src(depth, RKRect(0, 0, W, H)), dst(depth, RKRect(0, 0, W, H));
                src.Randomise(rng);
                dst.Randomise(rng);
                PixImage ps(PixmanFormat(depth), bits), pd(PixmanFormat(depth), bits);
                for (int y = 0; y < H; ++y)
                    for (int x = 0; x < W; ++x) {
                        std::memcpy(ps.At(x, y), src.At(x, y), size_t(bits / 8));
                        std::memcpy(pd.At(x, y), dst.At(x, y), size_t(bits / 8));
                    }
                pixman_color_t c{0, 0, 0, uint16_t(op * 257)};
                pixman_image_t* mask = pixman_image_create_solid_fill(&c);
                RKGfxBlitParams p;
                p.source = &src.buffer;
                p.destination = &dst.buffer;
                p.sourceRect = p.placeRect = p.clipRect = RKRect(0, 0, W, H);
                p.transparency = 255 - op;
                routine(&p);
                pixman_image_composite32(PIXMAN_OP_OVER, ps.image, mask, pd.image, 0, 0, 0, 0, 0, 0, W, H);
                pixman_image_unref(mask);
                for (int y = 0; y < H; ++y)
                    for (int x = 0; x < W; ++x) {
                        uint32_t mine = dst.Pixel(x, y), theirs = 0;
                        std::memcpy(&theirs, pd.At(x, y), size_t(bits / 8));
                        for (int k = 0; k < 3; ++k)
                            ASSERT_LE(std::abs(ChannelOf(mine, depth, k) - ChannelOf(theirs, depth, k)), 2)
                                << depth << " op " << op;
                    }
            }
        }
    }
}

// Over a destination with its own alpha: pixman composites premultiplied
// colours; taking its result back out of premultiplied form gives the same
// composite that the non-premultiplied over steps compute.
TEST(Pixman, OverOntoAlphaMatchesPremultipliedOver)
{
    std::mt19937 rng(29);
    const std::pair<int, RKGfxBlitRoutine> cases[] = {
        {32, BlitAlphaOnAlpha32}, {32, BlitAlphaOnAlpha32Mmx}, {24, BlitAlphaOnAlpha24}, {24, BlitAlphaOnAlpha24Mmx}};
    for (auto [depth, routine] : cases) {
        const bool plain = routine == BlitAlphaOnAlpha32 || routine == BlitAlphaOnAlpha24;
        TestBuffer src(depth, RKRect(0, 0, W, H)), dst(depth, RKRect(0, 0, W, H)), sa(8, RKRect(0, 0, W, H)),
            da(8, RKRect(0, 0, W, H));
        src.Randomise(rng);
        dst.Randomise(rng);
        sa.Randomise(rng);
        da.Randomise(rng);
        PixImage ps(PIXMAN_a8r8g8b8, 32), pd(PIXMAN_a8r8g8b8, 32);
        auto premultiply = [](const uint8_t* colour, uint8_t alpha, uint8_t* out) {
            for (int k = 0; k < 3; ++k)
                out[k] = uint8_t((colour[k] * alpha + 127) / 255);
            out[3] = alpha;
        };
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                premultiply(src.At(x, y), sa.At(x, y)[0], ps.At(x, y));
                premultiply(dst.At(x, y), da.At(x, y)[0], pd.At(x, y));
            }
        RKGfxBlitParams p;
        p.source = &src.buffer;
        p.destination = &dst.buffer;
        p.sourceAlpha = &sa.buffer;
        p.destinationAlpha = &da.buffer;
        p.sourceRect = p.placeRect = p.clipRect = RKRect(0, 0, W, H);
        routine(&p);
        pixman_image_composite32(PIXMAN_OP_OVER, ps.image, nullptr, pd.image, 0, 0, 0, 0, 0, 0, W, H);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                int A = pd.At(x, y)[3];
                ASSERT_LE(std::abs(int(da.At(x, y)[0]) - A), 2) << x << "," << y;
                if (A == 0)
                    continue;
                for (int k = 0; k < 3; ++k) {
                    double theirs = pd.At(x, y)[k] * 255.0 / A;
                    // Both sides divide by the new alpha, so their floors grow as
                    // 255 / A. Besides, the plain step divides by 256 where the
                    // exact composite divides by 255 (up to 4 steps below), and
                    // the MMX step also takes a new alpha up to one above
                    // (up to 6 steps).
                    ASSERT_LE(std::abs(dst.At(x, y)[k] - theirs), (plain ? 5 : 7) + 3 * 255.0 / A)
                        << depth << " at " << x << "," << y << " channel " << k;
                }
            }
    }
}

TEST(Pixman, ArgbOverMatchesPremultipliedSources)
{
    std::mt19937 rng(37);
    for (int depth : {32, 24, 16, 15}) {
        const int bits = depth == 15 ? 16 : depth;
        TestBuffer src(32, RKRect(0, 0, W, H)), dst(depth, RKRect(0, 0, W, H));
        src.Randomise(rng);
        dst.Randomise(rng);
        PixImage ps(PIXMAN_a8r8g8b8, 32), pd(PixmanFormat(depth), bits);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const uint8_t* s = src.At(x, y);
                uint8_t* q = ps.At(x, y);
                for (int k = 0; k < 3; ++k)
                    q[k] = uint8_t((s[k] * s[3] + 127) / 255);
                q[3] = s[3];
                std::memcpy(pd.At(x, y), dst.At(x, y), size_t(bits / 8));
            }
        CompositeArgbOver(&src.buffer, &dst.buffer, RKRect(0, 0, W, H), RKRect(0, 0, W, H));
        pixman_image_composite32(PIXMAN_OP_OVER, ps.image, nullptr, pd.image, 0, 0, 0, 0, 0, 0, W, H);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                uint32_t mine = dst.Pixel(x, y), theirs = 0;
                std::memcpy(&theirs, pd.At(x, y), size_t(bits / 8));
                for (int c = 0; c < 3; ++c) {
                    int m = ChannelOf(mine, depth, c), t = ChannelOf(theirs, depth, c);
                    // Two truncated terms (up to 2 low) against a rounded
                    // premultiplied source and result (up to 1); at 16 bits the
                    // destination is widened with bits of the channel below.
                    ASSERT_LE(std::abs(m - t), depth >= 24 ? 3 : 2) << depth << " at " << x << "," << y << " channel " << c;
                }
            }
    }
}
