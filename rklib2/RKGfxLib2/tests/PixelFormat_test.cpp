#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "GfxTestBuffers.h"
#include "platform/RKSysBitmapInfo.h"
#include "platform/RKSysDDPixelFormat.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxLib2/RKGfxPixelFormat.h"

namespace {

// A header followed by three bit-field masks, as a BITMAPINFO holds them.
struct HeaderWithMasks {
    RKSysBitmapInfoHeader h{};
    uint32_t masks[3] = {0, 0, 0};
};
static_assert(sizeof(HeaderWithMasks) == 52);

HeaderWithMasks Header(int32_t width, int32_t height, uint16_t bpp, uint32_t compression = RKSYS_BI_RGB)
{
    HeaderWithMasks m;
    m.h.biSize = 40;
    m.h.biWidth = width;
    m.h.biHeight = height;
    m.h.biPlanes = 1;
    m.h.biBitCount = bpp;
    m.h.biCompression = compression;
    return m;
}

} // namespace

TEST(PixelFormat, ShiftFromMask)
{
    const std::pair<uint32_t, int32_t> cases[] = {
        {0, 0},         {0xF800, 8},      {0x07E0, 3},      {0x001F, -3},     {0x7C00, 7},       {0x03E0, 2},
        {0xFF0000, 16}, {0x00FF00, 8},    {0x0000FF, 0},    {0xFF000000, 24}, {0xFFFFFFFF, 24}, {0x0F0F, -4},
        {0x3FF00000, 22},
    };
    for (auto [mask, shift] : cases)
        EXPECT_EQ(RKGfxPixelFormat::ShiftFromMask(mask), shift) << std::hex << mask;
}

TEST(PixelFormat, FromBitmapHeaders)
{
    HeaderWithMasks rgb16 = Header(4, 4, 16);
    RKGfxPixelFormat f;
    f.SetFromBitmapInfo(&rgb16.h);
    EXPECT_EQ(f.redMask, 0x7C00u);
    EXPECT_EQ(f.greenMask, 0x03E0u);
    EXPECT_EQ(f.blueMask, 0x001Fu);
    EXPECT_EQ(f.redShift, 7);
    EXPECT_EQ(f.greenShift, 2);
    EXPECT_EQ(f.blueShift, -3);
    EXPECT_EQ(f.GetDepth(), 15);

    HeaderWithMasks bf = Header(4, 4, 16, RKSYS_BI_BITFIELDS);
    bf.masks[0] = 0xF800, bf.masks[1] = 0x07E0, bf.masks[2] = 0x001F;
    f.SetFromBitmapInfo(&bf.h);
    EXPECT_EQ(f.redShift, 8);
    EXPECT_EQ(f.greenShift, 3);
    EXPECT_EQ(f.blueShift, -3);
    EXPECT_EQ(f.GetDepth(), 16);

    HeaderWithMasks rgb32 = Header(4, 4, 32);
    f.SetFromBitmapInfo(&rgb32.h);
    EXPECT_EQ(f.redMask, 0xFF0000u);
    EXPECT_EQ(f.redShift, 16);
    EXPECT_EQ(f.greenShift, 8);
    EXPECT_EQ(f.blueShift, 0);

    HeaderWithMasks pal = Header(4, 4, 8);
    f.SetFromBitmapInfo(&pal.h);
    EXPECT_EQ(f.bitsPerPixel, 8);
    EXPECT_EQ(f.redShift | f.greenShift | f.blueShift, 0);
}

TEST(PixelFormat, FromDirectDrawFormats)
{
    RKGfxPixelFormat f;
    f.SetDepth(16, true);
    RKSysDDPixelFormat yuv{32, RKSYS_DDPF_FOURCC, 0x32595559, 16, 0, 0, 0, 0};
    f.SetFromDDPixelFormat(yuv);
    EXPECT_EQ(f.fourCC, 0x32595559u);
    EXPECT_EQ(f.bitsPerPixel, 16);
    EXPECT_EQ(f.redMask, 0xF800u); // untouched
    EXPECT_EQ(f.redShift, 8);

    RKSysDDPixelFormat p8{32, RKSYS_DDPF_PALETTEINDEXED8, 0, 8, 0, 0, 0, 0};
    f.SetFromDDPixelFormat(p8);
    EXPECT_EQ(f.redMask, 0u);
    EXPECT_EQ(f.redShift | f.greenShift | f.blueShift, 0);

    RKSysDDPixelFormat x555{32, RKSYS_DDPF_RGB, 0, 16, 0x7C00, 0x03E0, 0x001F, 0};
    f.SetFromDDPixelFormat(x555);
    EXPECT_EQ(f.GetDepth(), 15);
}

TEST(PixelFormat, SetDepthAndConversions)
{
    RKGfxPixelFormat f565, f555, f8, f24;
    f565.SetDepth(16, true);
    f555.SetDepth(16, false);
    f8.SetDepth(8, false);
    f24.SetDepth(24, false);
    EXPECT_EQ(f565.GetDepth(), 16);
    EXPECT_EQ(f555.GetDepth(), 15);
    EXPECT_EQ(f565.ColourToPixel(0x0000FF), 0xF800u);
    EXPECT_EQ(f555.ColourToPixel(0x0000FF), 0x7C00u);
    EXPECT_EQ(f8.ColourToPixel(0x0000FF), 0xFFu);
    EXPECT_EQ(f565.PixelToColour(0xFFFF), 0xF8FCF8u);
    EXPECT_EQ(f24.ColourToPixel(0x123456), 0x563412u);
    EXPECT_EQ(f24.PixelToColour(0x563412), 0x123456u);

    RKGfxPixelFormat odd = f565;
    odd.SetDepth(20, false); // no row of the table: masks kept, shifts recomputed
    EXPECT_EQ(odd.redMask, 0xF800u);
    EXPECT_EQ(odd.redShift, 8);
}

TEST(PixelBuffer, DibPitchAndBottomUpRows)
{
    HeaderWithMasks h = Header(10, 3, 24);
    std::vector<uint8_t> bits(32 * 3);
    RKGfxPixelBuffer b(&h.h, bits.data(), RKRect(0, 0, 10, 3), false);
    EXPECT_EQ(b.GetPitch(), -32);
    EXPECT_EQ(b.GetPixelAddress(0, 0), bits.data() + 64);
    EXPECT_EQ(b.GetPixelAddress(1, 2), bits.data() + 3);
    EXPECT_EQ(RKGfxPixelBuffer::DibPitch(9, 1), 4);
    EXPECT_EQ(RKGfxPixelBuffer::DibPitch(10, 24), 32);
    EXPECT_EQ(RKGfxPixelBuffer::DibPitch(3, 4), 4);

    // The top row comes from the bitmap's height, not the rectangle's.
    HeaderWithMasks tall = Header(10, 8, 24);
    std::vector<uint8_t> more(32 * 8);
    RKGfxPixelBuffer part(&tall.h, more.data(), RKRect(0, 0, 10, 3), false);
    EXPECT_EQ(part.GetPixelAddress(0, 0), more.data() + 32 * 7);

    HeaderWithMasks down = Header(10, -3, 16, RKSYS_BI_BITFIELDS);
    down.masks[0] = 0xF800, down.masks[1] = 0x07E0, down.masks[2] = 0x001F;
    RKGfxPixelBuffer td(&down.h, bits.data(), RKRect(5, 5, 15, 8), true);
    EXPECT_EQ(td.GetPitch(), 20);
    EXPECT_EQ(td.format.GetDepth(), 16);
    EXPECT_EQ(td.GetPixelAddress(6, 6), bits.data() + 22);
}

// Half-byte pixels: the address of an odd column is its pair's byte.
TEST(PixelBuffer, FourBitAddressesShiftDown)
{
    uint8_t bits[16] = {};
    RKGfxPixelFormat f;
    f.bitsPerPixel = 4;
    RKGfxPixelBuffer buffer(f, RKRect(10, 0, 40, 4), 4, bits);
    EXPECT_EQ(buffer.GetPixelAddress(13, 1), buffer.GetPixelAddress(12, 1));
    EXPECT_EQ(buffer.GetPixelAddress(12, 1), bits + 4 + 1);
}

TEST(PixelBuffer, BitAddressesOfOneBitMasks)
{
    TestBuffer m(1, RKRect(0, 0, 16, 2));
    int32_t bit = -1;
    EXPECT_EQ(m.buffer.GetBitAddress(0, 0, &bit), m.At(0, 0));
    EXPECT_EQ(bit, 7);
    EXPECT_EQ(m.buffer.GetBitAddress(9, 0, &bit), m.At(0, 0) + 1);
    EXPECT_EQ(bit, 6);
    TestBuffer off(1, RKRect(5, 0, 21, 1));
    EXPECT_EQ(off.buffer.GetBitAddress(5, 0, &bit), off.At(5, 0));
    EXPECT_EQ(bit, 7);
}

TEST(PixelBuffer, GetAndSetPixel)
{
    TestBuffer m(1, RKRect(0, 0, 8, 1));
    m.buffer.SetPixel(3, 0, 1);
    EXPECT_EQ(m.buffer.GetPixel(3, 0), 0x01000001u);
    EXPECT_EQ(m.buffer.GetPixel(2, 0), 0x01000000u);
    EXPECT_EQ(m.At(0, 0)[0], 0x10);

    TestBuffer p(8, RKRect(0, 0, 4, 1));
    p.At(1, 0)[0] = 7;
    EXPECT_EQ(p.buffer.GetPixel(1, 0), 0x01000007u);

    TestBuffer s(16, RKRect(0, 0, 4, 1));
    s.SetPixelValue(0, 0, 0xF800);
    EXPECT_EQ(s.buffer.GetPixel(0, 0), 0x0000F8u);

    TestBuffer w(32, RKRect(0, 0, 4, 1));
    w.SetPixelValue(0, 0, 0xAA000000u);
    w.buffer.SetPixel(0, 0, 0x0000FF);
    EXPECT_EQ(w.Pixel(0, 0), 0xAAFF0000u);
    TestBuffer t(24, RKRect(0, 0, 4, 1));
    t.buffer.SetPixel(2, 0, 0x123456);
    EXPECT_EQ(t.Pixel(2, 0), 0x563412u);
    EXPECT_EQ(t.Pixel(3, 0), 0u);
}

TEST(PixelBuffer, CopyRectWithinOneBufferDoesNotSmear)
{
    // Part of each row, and whole rows (one block, either row order).
    const struct {
        int left, right, dx, dy;
    } moves[] = {{4, 14, 3, 0}, {4, 14, -3, 0}, {4, 14, 0, 2}, {4, 14, 0, -2}, {4, 14, 2, 1},
                 {0, 20, 0, 2},  {0, 20, 0, -2}, {0, 20, 0, 1}, {0, 20, 0, -1}};
    for (auto m : moves) {
        for (bool bottomUp : {false, true}) {
            TestBuffer b(32, RKRect(0, 0, 20, 10), bottomUp, 0, m.right - m.left == 20 ? 0 : 4);
            for (int y = 0; y < 10; ++y)
                for (int x = 0; x < 20; ++x)
                    b.SetPixelValue(x, y, uint32_t(y * 100 + x));
            TestBuffer expect = b;
            RKRect src(m.left, 3, m.right, 7), dst(m.left + m.dx, 3 + m.dy, m.right + m.dx, 7 + m.dy);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < m.right - m.left; ++x)
                    expect.SetPixelValue(dst.left + x, dst.top + y, uint32_t((src.top + y) * 100 + src.left + x));
            b.buffer.CopyRectTo(b.buffer, src, dst);
            EXPECT_EQ(b.memory, expect.memory)
                << m.left << "-" << m.right << " by " << m.dx << "," << m.dy << (bottomUp ? " bottom-up" : "");
        }
    }
    // Whole rows between two bottom-up buffers.
    {
        TestBuffer from(32, RKRect(0, 0, 6, 5), true, 0, 0), to(32, RKRect(0, 0, 6, 5), true, 0, 0);
        std::mt19937 rng(5);
        from.Randomise(rng);
        from.buffer.CopyRectTo(to.buffer, RKRect(0, 1, 6, 4), RKRect(0, 2, 6, 5));
        for (int y = 0; y < 5; ++y)
            EXPECT_EQ(std::memcmp(to.At(0, y), y >= 2 ? from.At(0, y - 1) : std::vector<uint8_t>(24).data(), 24), 0)
                << "row " << y;
    }
    // Between buffers of different row orders.
    TestBuffer a(24, RKRect(0, 0, 7, 3)), c(24, RKRect(10, 10, 17, 13), true);
    std::mt19937 rng(3);
    a.Randomise(rng);
    a.buffer.CopyRectTo(c.buffer, RKRect(0, 0, 7, 3), RKRect(10, 10, 17, 13));
    for (int y = 0; y < 3; ++y)
        EXPECT_EQ(std::memcmp(a.At(0, y), c.At(10, 10 + y), 21), 0);
    TestBuffer d(24, RKRect(0, 0, 7, 3));
    d.buffer.CopyPixelsFrom(a.buffer);
    for (int y = 0; y < 3; ++y)
        EXPECT_EQ(std::memcmp(a.At(0, y), d.At(0, y), 21), 0);
}

TEST(PixelBuffer, OverADirectDrawSurface)
{
    std::vector<uint8_t> surface(64 * 4);
    RKSysDDPixelFormat pf{32, RKSYS_DDPF_RGB, 0, 16, 0xF800, 0x07E0, 0x001F, 0};
    RKGfxPixelBuffer b(pf, 64, surface.data(), RKRect(100, 200, 132, 204), true);
    EXPECT_EQ(b.format.GetDepth(), 16);
    EXPECT_EQ(b.readOnly, 1);
    EXPECT_EQ(b.GetPixelAddress(101, 202), surface.data() + 2 * 64 + 2);
}
