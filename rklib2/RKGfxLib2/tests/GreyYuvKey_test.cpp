#include <gtest/gtest.h>

#include <random>

#include "GfxTestBuffers.h"
#include "platform/RKSysBitmapInfo.h"
#include "rklib2/RKGfxLib2/RKGfxColourKey.h"
#include "rklib2/RKGfxLib2/RKGfxGreyMask.h"
#include "rklib2/RKGfxLib2/RKGfxYUV.h"
#include "rklib2/RKUtil2/RKCpuFeatures.h"

namespace {

struct GreyScene {
    GreyScene(int depth, int n, uint32_t pixel, uint8_t alpha)
        : src(depth, RKRect(0, 0, n, 1)), srcA(8, RKRect(0, 0, n, 1)), dst(8, RKRect(0, 0, n, 1))
    {
        for (int x = 0; x < n; ++x) {
            src.SetPixelValue(x, 0, pixel);
            srcA.At(x, 0)[0] = alpha;
        }
        p.source = &src.buffer;
        p.destination = &dst.buffer;
        p.sourceAlpha = &srcA.buffer;
        p.sourceRect = p.placeRect = p.clipRect = RKRect(0, 0, n, 1);
    }
    TestBuffer src, srcA, dst;
    RKGfxBlitParams p;
};

} // namespace

TEST(GreyMask, WhiteGivesFullGreyAndPairsRoundDown)
{
    for (int n : {1, 3, 4, 5, 6, 9}) {
        GreyScene plain(32, n, 0xFFFFFFFF, 255), mmx(32, n, 0xFFFFFFFF, 255);
        BlitGrey32(&plain.p);
        BlitGrey32Mmx(&mmx.p);
        // Pairs while more than three pixels remain: 254; the last 2 or 3: 255.
        int paired = n >= 4 ? ((n - 2) / 2) * 2 : 0;
        for (int x = 0; x < n; ++x) {
            EXPECT_EQ(plain.dst.At(x, 0)[0], 255);
            EXPECT_EQ(mmx.dst.At(x, 0)[0], x < paired ? 254 : 255) << n << " " << x;
        }
    }
    GreyScene g16(16, 3, 0xFFFF, 255);
    BlitGreyAlpha16(&g16.p);
    EXPECT_EQ(g16.dst.At(0, 0)[0], 248); // widened 248, 252, 248; grey 249; 255 * 249 / 256
    GreyScene g15(15, 1, 0x7FFF, 128);
    BlitGreyAlpha15(&g15.p);
    EXPECT_EQ(g15.dst.At(0, 0)[0], (128 * 248) / 256);
    GreyScene g24(24, 5, 0x102030, 200);
    BlitGreyAlpha24Mmx(&g24.p);
    EXPECT_EQ(g24.dst.At(0, 0)[0], (200 * (((0x10 + 0x20 + 0x30) * 85) >> 8)) >> 8);
    EXPECT_EQ(g24.dst.At(4, 0)[0], (200 * ((0x10 + 0x20 + 0x30) / 3)) >> 8);
}

TEST(GreyMask, TableAndSelection)
{
    EXPECT_EQ(RKGfxGreyMaskTable::Select(32, false, RK_CPU_MMX), &BlitGrey32Mmx);
    EXPECT_EQ(RKGfxGreyMaskTable::Select(16, false, RK_CPU_MMX), &BlitGrey16);
    EXPECT_EQ(RKGfxGreyMaskTable::Select(24, true, 0), &BlitGreyAlpha24);
    EXPECT_EQ(RKGfxGreyMaskTable::Select(24, true, RK_CPU_MMX | RK_CPU_SSE2), &BlitGreyAlpha24Mmx);
    EXPECT_EQ(RKGfxGreyMaskTable::Select(8, true, 0), nullptr);
    EXPECT_EQ(RKGfxGreyMaskTable::SelectGreyMaskRoutine(32, 8, 0, 0), &BlitGreyAlpha32);
    EXPECT_EQ(RKGfxGreyMaskTable::SelectGreyMaskRoutine(24, 8, 0, 0), nullptr);
}

namespace {

struct YuvScene {
    YuvScene(int depth, int n, int clipLeft = 0) : src(depth, RKRect(0, 0, n, 1)), dst(16, RKRect(0, 0, n + 1, 1))
    {
        p.source = &src.buffer;
        p.destination = &dst.buffer;
        p.sourceRect = p.placeRect = RKRect(0, 0, n, 1);
        p.clipRect = RKRect(clipLeft, 0, n, 1);
        std::fill(dst.memory.begin(), dst.memory.end(), 0xEE);
    }
    TestBuffer src, dst;
    RKGfxBlitParams p;
};

} // namespace

TEST(YUV, BlackAndWhiteInBothLayouts)
{
    // Plain: the studio range exactly. The MMX form floors each term: white is 233, 127.
    for (RKGfxYUVRoutine r : {ConvertToYUV32, ConvertToYUV32Mmx}) {
        const int y = r == ConvertToYUV32 ? 235 : 233, c = r == ConvertToYUV32 ? 128 : 127;
        YuvScene s(32, 4);
        s.src.SetPixelValue(0, 0, 0);
        s.src.SetPixelValue(1, 0, 0);
        s.src.SetPixelValue(2, 0, 0xFFFFFF);
        s.src.SetPixelValue(3, 0, 0xFFFFFF);
        r(&s.p, RK_FOURCC_YUY2);
        const uint8_t* w = s.dst.At(0, 0);
        EXPECT_EQ((std::vector<int>{w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]}),
                  (std::vector<int>{16, 128, 16, 128, y, c, y, c}));
        r(&s.p, RK_FOURCC_UYVY);
        EXPECT_EQ((std::vector<int>{w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]}),
                  (std::vector<int>{128, 16, 128, 16, c, y, c, y}));
    }
    // Any other code converts nothing.
    YuvScene s(24, 2);
    ConvertToYUV24(&s.p, 0x12345678);
    EXPECT_EQ(s.dst.At(0, 0)[0], 0xEE);
}

TEST(YUV, ChromaAveragesThePairInThePlainForm)
{
    YuvScene plain(24, 2), mmx(24, 2);
    for (YuvScene* s : {&plain, &mmx}) {
        s->src.SetPixelValue(0, 0, 0xFF0000); // red: bytes blue, green, red
        s->src.SetPixelValue(1, 0, 0x0000FF); // blue
    }
    ConvertToYUV24(&plain.p, RK_FOURCC_YUY2);
    ConvertToYUV24Mmx(&mmx.p, RK_FOURCC_YUY2);
    auto U = [](int r, int g, int b) { return ((112 * b - 38 * r - 74 * g + 128) >> 8) + 128; };
    EXPECT_EQ(plain.dst.At(0, 0)[1], (U(255, 0, 0) + U(0, 0, 255)) >> 1);
    // The MMX form floors each term and takes the first pixel's chroma.
    EXPECT_EQ(mmx.dst.At(0, 0)[1], 128 + ((-38 * 255) >> 8)); // 90
    EXPECT_EQ(mmx.dst.At(0, 0)[0], 16 + ((66 * 255) >> 8));   // 81
    EXPECT_EQ(mmx.dst.At(0, 0)[3], 128 + ((112 * 255) >> 8));
}

TEST(YUV, OddWidthsStayInsideTheClip)
{
    for (RKGfxYUVRoutine r : {ConvertToYUV15, ConvertToYUV16, ConvertToYUV24, ConvertToYUV32, ConvertToYUV24Mmx,
                              ConvertToYUV32Mmx}) {
        int depth = r == ConvertToYUV15 ? 15 : r == ConvertToYUV16 ? 16 : (r == ConvertToYUV24 || r == ConvertToYUV24Mmx) ? 24 : 32;
        // The source holds exactly three pixels: nothing right of them is read.
        YuvScene s(depth, 3);
        std::mt19937 rng(depth);
        for (int x = 0; x < 3; ++x)
            s.src.SetPixelValue(x, 0, uint32_t(rng()) & (depth >= 24 ? 0xFFFFFF : 0x7FFF));
        r(&s.p, RK_FOURCC_YUY2);
        const uint8_t* w = s.dst.At(2, 0);
        // The last pixel's own luma is written, its partner's luma left alone.
        EXPECT_NE(w[0], 0xEE);
        EXPECT_EQ(w[2], 0xEE);
        // Beyond the destination's fourth column nothing changed.
        EXPECT_EQ(s.dst.At(4, 0)[0], 0xEE);
    }
    // A clip starting an odd number of pixels from the source's left begins one further right.
    YuvScene odd(32, 5, 1);
    ConvertToYUV32(&odd.p, RK_FOURCC_YUY2);
    EXPECT_EQ(odd.dst.At(0, 0)[0], 0xEE);
    EXPECT_EQ(odd.dst.At(1, 0)[0], 0xEE);
    EXPECT_EQ(odd.dst.At(2, 0)[0], 16);
}

TEST(YUV, Selection)
{
    EXPECT_EQ(RKGfxSelectYUVRoutine(32, RK_CPU_MMX), &ConvertToYUV32Mmx);
    EXPECT_EQ(RKGfxSelectYUVRoutine(24, 0), &ConvertToYUV24);
    EXPECT_EQ(RKGfxSelectYUVRoutine(16, RK_CPU_MMX), &ConvertToYUV16);
    EXPECT_EQ(RKGfxSelectYUVRoutine(8, RK_CPU_MMX), nullptr);
}

TEST(ColourKey, ExactKeys)
{
    TestBuffer s32(32, RKRect(3, 3, 12, 5)), m(8, RKRect(3, 3, 12, 5));
    std::mt19937 rng(2);
    s32.Randomise(rng);
    s32.SetPixelValue(4, 3, 0x00FF00FF);
    s32.SetPixelValue(9, 4, 0x00FF00FF);
    s32.SetPixelValue(5, 4, 0x01FF00FF); // fourth byte set: no match
    for (auto r : {MakeKeyMask32, MakeKeyMask32Mmx}) {
        r(&s32.buffer, &m.buffer, RKRect(3, 3, 12, 5), 0x00FF00FF);
        for (int y = 3; y < 5; ++y)
            for (int x = 3; x < 12; ++x)
                EXPECT_EQ(m.At(x, y)[0], (x == 4 && y == 3) || (x == 9 && y == 4) ? 0 : 255) << x << "," << y;
    }
    TestBuffer s16(16, RKRect(0, 0, 3, 1)), m16(8, RKRect(0, 0, 3, 1));
    s16.SetPixelValue(1, 0, 0xF81F);
    MakeKeyMask16(&s16.buffer, &m16.buffer, RKRect(0, 0, 3, 1), 0xF81F);
    EXPECT_EQ((std::vector<int>{m16.At(0, 0)[0], m16.At(1, 0)[0], m16.At(2, 0)[0]}), (std::vector<int>{255, 0, 255}));
    TestBuffer s8(8, RKRect(0, 0, 2, 1)), m8(8, RKRect(0, 0, 2, 1));
    s8.At(0, 0)[0] = 255;
    MakeKeyMask8(&s8.buffer, &m8.buffer, RKRect(0, 0, 2, 1), 0xFFFFFFFF); // no key
    EXPECT_EQ(m8.At(0, 0)[0], 255);
    MakeKeyMask8(&s8.buffer, &m8.buffer, RKRect(0, 0, 2, 1), 255);
    EXPECT_EQ(m8.At(0, 0)[0], 0);
    TestBuffer s24(24, RKRect(0, 0, 2, 1)), m24(8, RKRect(0, 0, 2, 1));
    s24.SetPixelValue(1, 0, 0x123456);
    MakeKeyMask24(&s24.buffer, &m24.buffer, RKRect(0, 0, 2, 1), 0x123456);
    EXPECT_EQ(m24.At(1, 0)[0], 0);
    EXPECT_EQ(m24.At(0, 0)[0], 255);
}

TEST(ColourKey, RangesAndTheirVectorForm)
{
    uint32_t low, high;
    RKGfxKeyBounds(0x0A80F5, 10, &low, &high); // red 0xF5, green 0x80, blue 0x0A
    EXPECT_EQ(low, 0x0076EBu);
    EXPECT_EQ(high, 0x148AFFu);
    RKGfxKeyBounds(0x123456, 0, &low, &high);
    // Tolerance 0 at 24 bits accepts exactly the key colour.
    TestBuffer s24(24, RKRect(0, 0, 3, 1)), m24(8, RKRect(0, 0, 3, 1));
    s24.SetPixelValue(0, 0, 0x563412); // bytes blue 0x56, green 0x34, red 0x12
    s24.SetPixelValue(1, 0, 0x563413);
    MakeKeyRangeMask24(&s24.buffer, &m24.buffer, RKRect(0, 0, 3, 1), low, high);
    EXPECT_EQ(m24.At(0, 0)[0], 0);
    EXPECT_EQ(m24.At(1, 0)[0], 255);

    // The vector 32-bit form gives the plain one's masks on random data.
    std::mt19937 rng(8);
    for (int iter = 0; iter < 50; ++iter) {
        int n = 1 + int(rng() % 23);
        TestBuffer s(32, RKRect(0, 0, n, 2), false, int(rng() % 4), 4, true), a(8, RKRect(0, 0, n, 2), false, 0, 4, true),
            b(8, RKRect(0, 0, n, 2), false, 0, 4, true);
        for (size_t i = 0; i < s.memory.size(); ++i)
            s.memory[i] = uint8_t(100 + rng() % 40);
        RKGfxKeyBounds(0x787878, int32_t(rng() % 20), &low, &high);
        MakeKeyRangeMask32(&s.buffer, &a.buffer, RKRect(0, 0, n, 2), low, high);
        MakeKeyRangeMask32Mmx(&s.buffer, &b.buffer, RKRect(0, 0, n, 2), low, high);
        ASSERT_EQ(a.memory, b.memory);
    }
    // 5-6-5 channels are widened before the comparison.
    TestBuffer s16(16, RKRect(0, 0, 1, 1)), m16(8, RKRect(0, 0, 1, 1));
    s16.SetPixelValue(0, 0, 0xFFFF);
    MakeKeyRangeMask16(&s16.buffer, &m16.buffer, RKRect(0, 0, 1, 1), 0xF8FCF8, 0xF8FCF8);
    EXPECT_EQ(m16.At(0, 0)[0], 0);
    // Palette entries: byte 0 (blue) against bits 16-23.
    RKSysRGBQuad palette[256] = {};
    palette[7] = {0x30, 0x20, 0x10, 0};
    TestBuffer s8(8, RKRect(0, 0, 2, 1)), m8(8, RKRect(0, 0, 2, 1));
    s8.At(0, 0)[0] = 7;
    MakeKeyRangeMask8(&s8.buffer, &m8.buffer, RKRect(0, 0, 2, 1), 0x302010, 0x302010, palette);
    EXPECT_EQ(m8.At(0, 0)[0], 0);
    EXPECT_EQ(m8.At(1, 0)[0], 255);
}

// The MMX-set forms against the plain ones on random rows of odd widths:
// grey pairs within 1, YUV within the per-term floors, exact keys exactly.
TEST(GreyYuvKey, VectorFormsStayCloseToPlain)
{
    std::mt19937 rng(44);
    for (int depth : {24, 32}) {
        for (int iter = 0; iter < 60; ++iter) {
            int n = 1 + int(rng() % 31);
            GreyScene a(depth, n, 0, 0), b(depth, n, 0, 0);
            a.src.Randomise(rng);
            a.srcA.Randomise(rng);
            b.src.memory = a.src.memory;
            b.srcA.memory = a.srcA.memory;
            bool alpha = rng() % 2;
            (alpha ? (depth == 24 ? BlitGreyAlpha24 : BlitGreyAlpha32) : (depth == 24 ? BlitGrey24 : BlitGrey32))(&a.p);
            (alpha ? (depth == 24 ? BlitGreyAlpha24Mmx : BlitGreyAlpha32Mmx)
                   : (depth == 24 ? BlitGrey24Mmx : BlitGrey32Mmx))(&b.p);
            for (int x = 0; x < n; ++x)
                ASSERT_LE(std::abs(int(a.dst.At(x, 0)[0]) - int(b.dst.At(x, 0)[0])), 1) << depth << " " << x;

            // Pairs of equal pixels, so that the plain form's averaged chroma is
            // the first pixel's, as the MMX form takes it.
            YuvScene ya(depth, n), yb(depth, n);
            for (int x = 0; x < n; x += 2) {
                uint32_t c = uint32_t(rng());
                ya.src.SetPixelValue(x, 0, c);
                if (x + 1 < n)
                    ya.src.SetPixelValue(x + 1, 0, c);
            }
            yb.src.memory = ya.src.memory;
            (depth == 24 ? ConvertToYUV24 : ConvertToYUV32)(&ya.p, RK_FOURCC_UYVY);
            (depth == 24 ? ConvertToYUV24Mmx : ConvertToYUV32Mmx)(&yb.p, RK_FOURCC_UYVY);
            for (int x = 0; x < n; x += 2) {
                const uint8_t* wa = ya.dst.At(x, 0);
                const uint8_t* wb = yb.dst.At(x, 0);
                for (int k = 0; k < 4; ++k)
                    ASSERT_LE(std::abs(int(wa[k]) - int(wb[k])), 3) << "byte " << k << " at " << x;
            }

            TestBuffer s(32, RKRect(0, 0, n, 1), false, int(rng() % 4), 4, true), ka(8, RKRect(0, 0, n, 1)),
                kb(8, RKRect(0, 0, n, 1));
            for (int x = 0; x < n; ++x)
                s.SetPixelValue(x, 0, rng() % 3 == 0 ? 0x00FF00FFu : uint32_t(rng()) & 0x01FF01FF);
            MakeKeyMask32(&s.buffer, &ka.buffer, RKRect(0, 0, n, 1), 0x00FF00FF);
            MakeKeyMask32Mmx(&s.buffer, &kb.buffer, RKRect(0, 0, n, 1), 0x00FF00FF);
            ASSERT_EQ(ka.memory, kb.memory);
        }
    }
}
