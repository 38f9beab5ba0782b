// The screen's context at 32 and 8 bits, the system palette a realized
// palette fills, GetDIBits in each bit count and row order, and the metafile
// palette records.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/RKSysBitmap.h"
#include "platform/RKSysDC.h"
#include "platform/RKSysMetaFile.h"
#include "platform/RKSysMetaHandleTable.h"
#include "platform/RKSysMonitor.h"
#include "platform/RKSysPalette.h"
#include "platform/RKSysScreenDC.h"
#include "testsupport/RKTestScreenMode.h"

namespace ScreenDCTest {


RKSysPalette* MakePalette(const std::vector<RKSysPaletteEntry>& entries)
{
    std::vector<uint8_t> bytes(4 + 4 * entries.size());
    auto* logical = reinterpret_cast<RKSysLogPalette*>(bytes.data());
    logical->palVersion = 0x300;
    logical->palNumEntries = uint16_t(entries.size());
    std::memcpy(logical->palPalEntry, entries.data(), 4 * entries.size());
    return RKSysPalette::CreatePalette(logical);
}

TEST(ScreenDC, CapabilitiesAndTheSystemPalette)
{
    {
        RKTestScreenMode screen("640x480x32");
        RKSysDC* dc = RKSysGetScreenDC();
        ASSERT_NE(dc, nullptr);
        EXPECT_EQ(dc->GetDeviceCaps(RKSYS_BITSPIXEL), 32);
        EXPECT_EQ(dc->GetDeviceCaps(RKSYS_HORZRES), 640);
        EXPECT_EQ(dc->GetDeviceCaps(RKSYS_RASTERCAPS) & RKSYS_RC_PALETTE, 0);
        EXPECT_EQ(dc->GetDeviceCaps(RKSYS_SIZEPALETTE), 0);
        RKSysPaletteEntry entry{};
        EXPECT_EQ(RKSysGetSystemPaletteEntries(dc, 0, 1, &entry), 0u);
        RKSysBitmap* like = RKSysBitmap::CreateCompatibleBitmap(dc, 4, 4);
        EXPECT_EQ(like->GetBitCount(), 32);
        RKSysGdiObject::DeleteObject(like);
        EXPECT_TRUE(RKSysReleaseScreenDC(dc));
    }
    RKTestScreenMode screen("640x480x8");
    RKSysDC* dc = RKSysGetScreenDC();
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(dc->GetDeviceCaps(RKSYS_BITSPIXEL), 8);
    EXPECT_NE(dc->GetDeviceCaps(RKSYS_RASTERCAPS) & RKSYS_RC_PALETTE, 0);
    EXPECT_EQ(dc->GetDeviceCaps(RKSYS_SIZEPALETTE), 256);
    std::vector<RKSysPaletteEntry> system(256);
    ASSERT_EQ(RKSysGetSystemPaletteEntries(dc, 0, 256, system.data()), 256u);
    EXPECT_EQ(system[7].peRed, 192);   // silver, a static colour
    EXPECT_EQ(system[255].peBlue, 255); // white
    EXPECT_EQ(system[100].peRed, 0);
    // A realized palette fills entries from 10 with its colours that are not
    // static ones, in order; an 8-bit compatible picture follows.
    RKSysBitmap* picture = RKSysBitmap::CreateCompatibleBitmap(dc, 4, 4);
    ASSERT_EQ(picture->GetBitCount(), 8);
    EXPECT_TRUE(picture->FollowsSystemPalette());
    RKSysDC* memory = RKSysDC::CreateCompatibleDC(dc);
    RKSysGdiObject* old = memory->SelectObject(picture);
    RKSysPalette* palette = MakePalette({{255, 255, 255, 0}, {10, 20, 30, 0}, {40, 50, 60, 0}, {10, 20, 30, 0}});
    memory->SelectPalette(palette, false);
    EXPECT_EQ(memory->RealizePalette(), 2);
    ASSERT_EQ(RKSysGetSystemPaletteEntries(dc, 0, 256, system.data()), 256u);
    EXPECT_EQ(system[10].peRed, 10);
    EXPECT_EQ(system[11].peBlue, 60);
    EXPECT_EQ(system[12].peRed, 0);
    EXPECT_EQ(picture->GetColourTable()[11].rgbBlue, 60);
    // Drawn colours take the nearest entry of the followed table.
    memory->SetPixel(1, 1, RKSysRGB(40, 50, 61));
    EXPECT_EQ(picture->GetRaw(1, 1), 11u);
    memory->SelectObject(old);
    memory->SelectPalette(static_cast<RKSysPalette*>(RKSysGdiObject::GetStockObject(RKSYS_DEFAULT_PALETTE)), false);
    RKSysDC::DeleteDC(memory);
    RKSysGdiObject::DeleteObject(picture);
    RKSysGdiObject::DeleteObject(palette);
    RKSysReleaseScreenDC(dc);
}

TEST(ScreenDC, GetDIBitsInEachBitCountAndRowOrder)
{
    RKTestScreenMode screen("640x480x32");
    // A 3 x 2 true-colour picture: top row red, green, blue; bottom row
    // white, black, (10, 20, 30).
    RKSysBitmap* bitmap = RKSysBitmap::CreateDeviceBitmap(3, 2, 32);
    const RKSysColorRef colours[2][3] = {{RKSysRGB(255, 0, 0), RKSysRGB(0, 255, 0), RKSysRGB(0, 0, 255)},
                                         {RKSysRGB(255, 255, 255), RKSysRGB(0, 0, 0), RKSysRGB(10, 20, 30)}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            bitmap->SetRaw(x, y, bitmap->ColourToRaw(colours[y][x]));
    RKSysDC* dc = RKSysGetScreenDC();
    std::vector<uint8_t> info(40 + 256 * 4, 0);
    auto* header = reinterpret_cast<RKSysBitmapInfoHeader*>(info.data());
    auto ask = [&](int bits, int32_t height) {
        std::memset(info.data(), 0, info.size());
        header->biSize = 40;
        header->biWidth = 3;
        header->biHeight = height;
        header->biPlanes = 1;
        header->biBitCount = uint16_t(bits);
    };
    std::vector<uint8_t> out(64, 0xEE);
    // 24 bits, bottom-up: the bottom row first.
    ask(24, 2);
    ASSERT_EQ(RKSysGetDIBits(dc, bitmap, 0, 2, out.data(), reinterpret_cast<RKSysBitmapInfo*>(info.data()),
                             RKSYS_DIB_RGB_COLORS),
              2);
    EXPECT_EQ(header->biSizeImage, 24u);
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 12),
              (std::vector<uint8_t>{255, 255, 255, 0, 0, 0, 30, 20, 10, 0, 0, 0}));
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 12, out.begin() + 21),
              (std::vector<uint8_t>{0, 0, 255, 0, 255, 0, 255, 0, 0}));
    // Top-down, one row from the bottom's second: the top row only.
    ask(24, -2);
    ASSERT_EQ(RKSysGetDIBits(dc, bitmap, 1, 5, out.data(), reinterpret_cast<RKSysBitmapInfo*>(info.data()),
                             RKSYS_DIB_RGB_COLORS),
              1);
    EXPECT_EQ(out[2], 255);
    // 8 bits through the default palette: its static colours at 0..9 and
    // 246..255, pixels at the nearest.
    ask(8, 2);
    ASSERT_EQ(RKSysGetDIBits(dc, bitmap, 0, 2, out.data(), reinterpret_cast<RKSysBitmapInfo*>(info.data()),
                             RKSYS_DIB_RGB_COLORS),
              2);
    EXPECT_EQ(info[40 + 4 * 249 + 2], 255); // red
    EXPECT_EQ(out[0], 255);                 // white
    EXPECT_EQ(out[1], 0);                   // black
    EXPECT_EQ(out[2], 0);                   // (10, 20, 30) is nearest black
    EXPECT_EQ(out[4], 249);                 // red
    // 4 bits: the sixteen standard colours; 1 bit: black and white.
    ask(4, 2);
    ASSERT_EQ(RKSysGetDIBits(dc, bitmap, 0, 2, out.data(), reinterpret_cast<RKSysBitmapInfo*>(info.data()),
                             RKSYS_DIB_RGB_COLORS),
              2);
    EXPECT_EQ(out[0], 0xF0);
    EXPECT_EQ(out[4], 0x9A); // red, green
    ask(1, 2);
    ASSERT_EQ(RKSysGetDIBits(dc, bitmap, 0, 2, out.data(), reinterpret_cast<RKSysBitmapInfo*>(info.data()),
                             RKSYS_DIB_RGB_COLORS),
              2);
    EXPECT_EQ(out[0], 0x80);
    // Null bits: the header's sizes only; a header of another size: 0.
    ask(24, 2);
    EXPECT_EQ(RKSysGetDIBits(dc, bitmap, 0, 2, nullptr, reinterpret_cast<RKSysBitmapInfo*>(info.data()),
                             RKSYS_DIB_RGB_COLORS),
              2);
    EXPECT_EQ(header->biSizeImage, 24u);
    ask(24, 3);
    EXPECT_EQ(RKSysGetDIBits(dc, bitmap, 0, 2, out.data(), reinterpret_cast<RKSysBitmapInfo*>(info.data()),
                             RKSYS_DIB_RGB_COLORS),
              0);
    RKSysReleaseScreenDC(dc);
    RKSysGdiObject::DeleteObject(bitmap);
}

// The wide expansion of packed 24-bit rows against the pixel-at-a-time one,
// at widths around the sixteen-pixel step and with the masks blits use;
// nothing past the row is read or written.
TEST(ScreenDC, PackedRowsExpandTheSameAtEveryWidth)
{
    uint32_t seed = 98;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return seed;
    };
    for (uint32_t mask : {0xFFFFFFFFu, 0x00FFFFFFu, 0x00F8FCF8u, 0u})
        for (size_t width : {0, 1, 2, 5, 15, 16, 17, 31, 32, 33, 47, 48, 49, 63, 64, 65, 1280}) {
            // The row ends where its memory ends: a read past it is caught by the sanitizers.
            std::vector<uint8_t> in(3 * width);
            for (uint8_t& b : in)
                b = uint8_t(next() >> 24);
            std::vector<uint32_t> fast(width + 1, 0xEEEEEEEEu), plain(width + 1, 0xEEEEEEEEu);
            RKSysExpandBgrRow(in.data(), width, fast.data(), mask);
            RKSysExpandBgrRowPlain(in.data(), width, plain.data(), mask);
            EXPECT_EQ(fast, plain) << "width " << width << " mask " << mask;
            EXPECT_EQ(fast[width], 0xEEEEEEEEu);
            for (size_t x = 0; x < width; ++x)
                ASSERT_EQ(plain[x], (uint32_t(in[3 * x]) | uint32_t(in[3 * x + 1]) << 8 | uint32_t(in[3 * x + 2]) << 16) & mask);
        }
}

// The wide packings against the pixel-at-a-time one, and whole 24-bit
// results against the pixels' own colours, over widths around the four-pixel
// step with random top bytes.
TEST(ScreenDC, TrueColourRowsPackTheSameAtEveryWidth)
{
    RKTestScreenMode screen("640x480x32");
    uint32_t seed = 97;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return seed;
    };
    for (int32_t width : {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 15, 16, 17, 19, 31, 32, 35, 49, 600}) {
        std::vector<uint32_t> in(static_cast<size_t>(width));
        for (uint32_t& v : in)
            v = next();
        std::vector<uint8_t> fast(size_t(width) * 3 + 4, 0xEE), plain(fast.size(), 0xEE);
        RKSysPackBgrxRow(in.data(), in.size(), fast.data());
        RKSysPackBgrxRowPlain(in.data(), in.size(), plain.data());
        EXPECT_EQ(fast, plain) << "width " << width;

        const int32_t height = 3;
        RKSysBitmap* bitmap = RKSysBitmap::CreateDeviceBitmap(width, height, 32);
        ASSERT_TRUE(bitmap->IsBgrx());
        std::vector<RKSysColorRef> colours;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                colours.push_back(next() & 0xFFFFFF);
                bitmap->SetRaw(x, y, bitmap->ColourToRaw(colours.back()));
            }
        const size_t stride = ((size_t(width) * 24 + 31) / 32) * 4;
        std::vector<uint8_t> expected(stride * height, 0), out(stride * height, 0xEE);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                RKSysColorRef c = colours[size_t(y * width + x)];
                uint8_t* p = &expected[stride * size_t(height - 1 - y) + 3 * size_t(x)];
                p[0] = RKSysGetB(c);
                p[1] = RKSysGetG(c);
                p[2] = RKSysGetR(c);
            }
        std::vector<uint8_t> info(40, 0);
        auto* header = reinterpret_cast<RKSysBitmapInfoHeader*>(info.data());
        header->biSize = 40;
        header->biWidth = width;
        header->biHeight = height;
        header->biPlanes = 1;
        header->biBitCount = 24;
        RKSysDC* dc = RKSysGetScreenDC();
        ASSERT_EQ(RKSysGetDIBits(dc, bitmap, 0, uint32_t(height), out.data(),
                                 reinterpret_cast<RKSysBitmapInfo*>(info.data()), RKSYS_DIB_RGB_COLORS),
                  height);
        EXPECT_EQ(out, expected) << "width " << width;
        RKSysReleaseScreenDC(dc);
        RKSysGdiObject::DeleteObject(bitmap);
    }
}

TEST(ScreenDC, MetafilePaletteRecordsSelectAndRealizeARealPalette)
{
    // CREATEPALETTE of two entries, SELECTPALETTE 0, REALIZEPALETTE.
    std::vector<uint16_t> words{1, 9, 0x300, 0, 0, 1, 0, 0, 0};
    auto record = [&](uint16_t function, std::vector<uint16_t> params) {
        uint32_t size = uint32_t(3 + params.size());
        words.insert(words.end(), {uint16_t(size), uint16_t(size >> 16), function});
        words.insert(words.end(), params.begin(), params.end());
    };
    record(0x00F7, {0x300, 2, 0x1E0A, 0x0028, 0x3C32, 0x0046}); // (10, 30, 40), (50, 60, 70)
    record(0x0234, {0});
    record(0x0035, {});
    record(0x0000, {});
    words[3] = uint16_t(words.size());
    auto metafile = RKSysMetaFile::Load(words.data(), words.size() * 2);
    ASSERT_TRUE(metafile);
    RKSysDC* dc = RKSysDC::CreateCompatibleDC(nullptr);
    RKSysPaletteEntry second{};
    bool realized = false;
    metafile->Enumerate(dc, [&](RKSysDC* d, RKSysMetaHandleTable* table, const uint8_t* rec, size_t n) {
        RKSysMetaFile::PlayRecord(d, table, rec, n);
        if (d->GetPalette() && !d->GetPalette()->IsStock()) {
            d->GetPalette()->GetEntries(1, 1, &second);
            realized = d->GetPalette()->IsRealized();
        }
        return true;
    });
    EXPECT_EQ(second.peRed, 50);
    EXPECT_EQ(second.peBlue, 70);
    EXPECT_TRUE(realized);
    RKSysDC::DeleteDC(dc);
}

} // namespace ScreenDCTest
