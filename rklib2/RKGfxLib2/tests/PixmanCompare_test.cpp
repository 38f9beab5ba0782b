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

} // namespace

TEST(Pixman, AlphaPlaneBlendsAt32And16Bits)
{
    std::mt19937 rng(17);
    for (int depth : {32, 16}) {
        for (RKGfxBlitRoutine routine : depth == 32 ? std::vector<RKGfxBlitRoutine>{BlitAlpha32, BlitAlpha32Mmx, BlitAlpha32Sse2}
                                                    : std::vector<RKGfxBlitRoutine>{BlitAlpha16, BlitAlpha16Mmx}) {
            TestBuffer src(depth, RKRect(0, 0, W, H)), dst(depth, RKRect(0, 0, W, H)), a(8, RKRect(0, 0, W, H));
            src.Randomise(rng);
            dst.Randomise(rng);
            a.RandomiseAlpha(rng);
            pixman_format_code_t fmt = depth == 32 ? PIXMAN_x8r8g8b8 : PIXMAN_r5g6b5;
            PixImage ps(fmt, depth), pd(fmt, depth), pm(PIXMAN_a8, 8);
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    std::memcpy(ps.At(x, y), src.At(x, y), size_t(depth / 8));
                    std::memcpy(pd.At(x, y), dst.At(x, y), size_t(depth / 8));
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
                    std::memcpy(&theirs, pd.At(x, y), size_t(depth / 8));
                    for (int c = 0; c < 3; ++c) {
                        int m = depth == 32 ? int((mine >> (8 * c)) & 0xFF) : Channel16(mine, c, true);
                        int t = depth == 32 ? int((theirs >> (8 * c)) & 0xFF) : Channel16(theirs, c, true);
                        // /256 against /255 with rounding: at most 2 steps at 8 bits, 1 at 5 and 6.
                        ASSERT_LE(std::abs(m - t), depth == 32 ? 2 : 1) << depth << " at " << x << "," << y;
                    }
                }
        }
    }
}

TEST(Pixman, FadeMatchesASolidMask)
{
    std::mt19937 rng(23);
    for (RKGfxBlitRoutine routine : {BlitFade32, BlitFade32Mmx}) {
        for (int op : {0, 1, 77, 128, 254}) {
            TestBuffer src(32, RKRect(0, 0, W, H)), dst(32, RKRect(0, 0, W, H));
            src.Randomise(rng);
            dst.Randomise(rng);
            PixImage ps(PIXMAN_x8r8g8b8, 32), pd(PIXMAN_x8r8g8b8, 32);
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    std::memcpy(ps.At(x, y), src.At(x, y), 4);
                    std::memcpy(pd.At(x, y), dst.At(x, y), 4);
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
                for (int x = 0; x < W; ++x)
                    for (int k = 0; k < 3; ++k)
                        ASSERT_LE(std::abs(int(dst.At(x, y)[k]) - int(pd.At(x, y)[k])), 2) << op;
        }
    }
}

// Over a destination with its own alpha: pixman composites premultiplied
// colours; taking its result back out of premultiplied form gives the same
// composite that the non-premultiplied over steps compute.
TEST(Pixman, OverOntoAlphaMatchesPremultipliedOver)
{
    std::mt19937 rng(29);
    for (RKGfxBlitRoutine routine : {BlitAlphaOnAlpha32, BlitAlphaOnAlpha32Mmx}) {
        TestBuffer src(32, RKRect(0, 0, W, H)), dst(32, RKRect(0, 0, W, H)), sa(8, RKRect(0, 0, W, H)),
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
                    // Both sides divide by the new alpha: their steps grow as 255 / A.
                    ASSERT_LE(std::abs(dst.At(x, y)[k] - theirs), 3 + 3 * 255.0 / A) << x << "," << y << " k " << k;
                }
            }
    }
}

TEST(Pixman, ArgbOverMatchesPremultipliedSources)
{
    std::mt19937 rng(37);
    for (int depth : {32, 16}) {
        TestBuffer src(32, RKRect(0, 0, W, H)), dst(depth, RKRect(0, 0, W, H));
        src.Randomise(rng);
        dst.Randomise(rng);
        pixman_format_code_t fmt = depth == 32 ? PIXMAN_x8r8g8b8 : PIXMAN_r5g6b5;
        PixImage ps(PIXMAN_a8r8g8b8, 32), pd(fmt, depth);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const uint8_t* s = src.At(x, y);
                uint8_t* q = ps.At(x, y);
                for (int k = 0; k < 3; ++k)
                    q[k] = uint8_t((s[k] * s[3] + 127) / 255);
                q[3] = s[3];
                std::memcpy(pd.At(x, y), dst.At(x, y), size_t(depth / 8));
            }
        CompositeArgbOver(&src.buffer, &dst.buffer, RKRect(0, 0, W, H), RKRect(0, 0, W, H));
        pixman_image_composite32(PIXMAN_OP_OVER, ps.image, nullptr, pd.image, 0, 0, 0, 0, 0, 0, W, H);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                uint32_t mine = dst.Pixel(x, y), theirs = 0;
                std::memcpy(&theirs, pd.At(x, y), size_t(depth / 8));
                for (int c = 0; c < 3; ++c) {
                    int m = depth == 32 ? int((mine >> (8 * c)) & 0xFF) : Channel16(mine, c, true);
                    int t = depth == 32 ? int((theirs >> (8 * c)) & 0xFF) : Channel16(theirs, c, true);
                    // Two truncated terms (up to 2 low) against a rounded
                    // premultiplied source and result (up to 1); at 16 bits the
                    // destination is widened with bits of the channel below.
                    ASSERT_LE(std::abs(m - t), depth == 32 ? 3 : 2) << depth << " at " << x << "," << y << " channel " << c;
                }
            }
    }
}
