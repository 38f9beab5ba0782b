#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "testsupport/RKTestTempDir.h"
#include "platform/RKSysPalette.h"
#include "rklib2/RKGfxUtil/RKPalette.h"
#include "rklib2/RKGfxUtil/RKPaletteDitherer.h"

namespace {

std::vector<RKSysRGBQuad> Table(std::initializer_list<uint32_t> colours)
{
    std::vector<RKSysRGBQuad> t;
    for (uint32_t c : colours)
        t.push_back({uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 0});
    return t;
}

std::string Le32(uint32_t v)
{
    return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}

// A RIFF palette: an optional chunk before "data", whose size field may lie.
std::string RiffPalette(uint32_t dataSize, uint32_t entries, const std::string& before = {})
{
    std::string data = std::string("\x00\x03", 2) + std::string{char(entries), char(entries >> 8)};
    for (uint32_t i = 0; i < entries; ++i)
        data += std::string{char(i), char(255 - i), char(i / 2), 0};
    std::string body = "PAL " + before + "data" + Le32(dataSize) + data;
    return "RIFF" + Le32(uint32_t(body.size())) + body;
}

TEST(Palette, SizeLimitsAndForms)
{
    std::vector<RKSysRGBQuad> big(257, RKSysRGBQuad{1, 2, 3, 0});
    RKPalette tooMany(big.data(), 257);
    EXPECT_FALSE(tooMany.IsValid());
    EXPECT_EQ(tooMany.GetColourTable(), nullptr);
    EXPECT_EQ(tooMany.FindNearest(0), -1);
    RKPalette full(big.data(), 256);
    ASSERT_TRUE(full.IsValid());
    // The logical palette is made from the table: red, green, blue, flags 0.
    const RKSysPaletteEntry* e = full.GetPaletteEntries();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e[0].peRed, 3);
    EXPECT_EQ(e[0].peBlue, 1);
    EXPECT_EQ(full.GetLogPalette()->palVersion, 0x300);
    EXPECT_EQ(full.GetLogPalette()->palNumEntries, 256);
    RKSysPalette* device = full.GetHPalette();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(full.GetHPalette(), device);
    EXPECT_EQ(device->GetCount(), 256u);
    EXPECT_EQ(tooMany.GetHPalette(), nullptr);

    std::vector<RKSysPaletteEntry> entries = {{10, 20, 30, 0}, {40, 50, 60, 0}};
    RKPalette logical(entries.data(), 2);
    ASSERT_TRUE(logical.IsValid());
    EXPECT_EQ(logical.GetColourTable()[1].rgbBlue, 60);
    EXPECT_EQ(logical.GetColourTable()[1].rgbRed, 40);
    RKSysRGBQuad copy[256];
    int32_t count = 0;
    EXPECT_EQ(logical.CopyColourTable(copy, &count), 1);
    EXPECT_EQ(count, 2);
    RKPalette sameColours(copy, 2);
    EXPECT_TRUE(logical.IsEqual(&sameColours));
    logical.SetPaletteEntries(nullptr, 300);
    EXPECT_FALSE(logical.IsValid());
}

TEST(Palette, FromBitmapInfo)
{
    std::vector<uint8_t> block(40 + 16 * 4, 0);
    auto* info = reinterpret_cast<RKSysBitmapInfo*>(block.data());
    info->bmiHeader.biSize = 40;
    info->bmiHeader.biBitCount = 4;
    block[40 + 4 * 15 + 2] = 200; // red of entry 15
    RKPalette p(info);
    ASSERT_TRUE(p.IsValid());
    EXPECT_EQ(p.GetCount(), 16);
    EXPECT_EQ(p.GetColourTable()[15].rgbRed, 200);
    info->bmiHeader.biClrUsed = 17;
    EXPECT_FALSE(RKPalette(info).IsValid());
    info->bmiHeader.biClrUsed = 0;
    info->bmiHeader.biBitCount = 24;
    EXPECT_FALSE(RKPalette(info).IsValid());
}

TEST(Palette, NearestColourTies)
{
    // Entries 3 and 7 are equal; entries 5 and 6 are far away.
    auto t = Table({0x000000, 0x0000FF, 0x00FF00, 0x404040, 0xFF0000, 0xFFFFFF, 0xFFFFFF, 0x404040});
    RKPalette p(t.data(), int32_t(t.size()));
    EXPECT_EQ(p.FindNearest(0x404040), 3); // an exact match stops the search
    EXPECT_EQ(p.FindNearest(0x414141), 7); // equal distances: the later entry
    EXPECT_EQ(p.FindNearest(0x01000005), 5);
    EXPECT_EQ(p.FindNearestOther(0x404040, 3), 7);
    EXPECT_EQ(p.FindNearestOther(0x01000003, 3), 7); // an entry stands for its colour
    int32_t a = -1, b = -1;
    p.FindClosestPair(&a, &b);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 7);
    RKPalette one(t.data(), 1);
    a = b = -9;
    one.FindClosestPair(&a, &b);
    EXPECT_EQ(a, -9);
}

TEST(Palette, LookupTablesAndDefaults)
{
    RKPalette p;
    p.SetDefault256();
    const uint8_t* inverse = p.GetInverseTable();
    EXPECT_EQ(inverse[0], p.FindNearest(0x000000));
    EXPECT_EQ(inverse[32767], p.FindNearest(0xFFFFFF));
    EXPECT_EQ(inverse[32767], 255);
    EXPECT_EQ(p.LookupIndex(0x0000FF), p.FindNearest(0x0000F8));
    EXPECT_EQ(p.GetEntryColours()[249], RKPalette::Colour15(255, 0, 0));
    // The plan of the default palette.
    const RKSysRGBQuad* d = RKPalette::DefaultColours();
    EXPECT_EQ(d[8].rgbGreen, 220);
    EXPECT_EQ(d[10].rgbRed, 16);
    EXPECT_EQ(d[29].rgbRed, 240);
    EXPECT_EQ(d[30].rgbRed, 192);
    EXPECT_EQ(d[31].rgbRed, 24);
    EXPECT_EQ(d[31].rgbBlue, 8);
    EXPECT_EQ(d[54].rgbRed, 255);
    EXPECT_EQ(d[54].rgbGreen, 240);
    EXPECT_EQ(d[55].rgbGreen, 192);
    EXPECT_EQ(d[80].rgbBlue, 192);
    EXPECT_EQ(d[107].rgbRed, 192);
    EXPECT_EQ(d[107].rgbGreen, 192);
    EXPECT_EQ(d[129].rgbBlue, 192);
    EXPECT_EQ(d[152].rgbGreen, 192);
    EXPECT_EQ(d[246].rgbBlue, 240);

    RKPalette sixteen;
    sixteen.SetDefault16();
    const uint32_t expected[16] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0,
                                   0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
    for (int i = 0; i < 16; ++i) {
        const RKSysRGBQuad& q = sixteen.GetColourTable()[i];
        EXPECT_EQ(uint32_t(q.rgbRed | q.rgbGreen << 8 | q.rgbBlue << 16), expected[i]) << i;
    }
    RKPalette grey;
    grey.SetGreyscale();
    EXPECT_EQ(grey.FindNearest(0x7F7F7F), 127);
}

TEST(Palette, JascFiles)
{
    RKTestTempDir dir;
    struct Case {
        const char* name;
        const char* text;
        bool valid;
        int32_t count;
    } cases[] = {
        {"two.pal", "JASC-PAL\n0100\n2\n255 0 0\n0   128 300\n", true, 2},
        {"crlf.PAL", "JASC-PAL\r\n0100\r\n1\r\n1 2 3\r\n", true, 1},
        {"short.pal", "JASC-PAL\n0100\n2\n255 0 0\n", false, 0},
        {"field.pal", "JASC-PAL\n0100\n1\n255 0\n", false, 0},
        {"count.pal", "JASC-PAL\n0100\n257\n", false, 0},
        {"negative.pal", "JASC-PAL\n0100\n-1\n", false, 0},
        {"words.pal", "JASC-PAL\n0100\n1\nx y z\n", true, 1},
        {"other.pal", "NOT-JASC\n0100\n0\n", false, 0},
        {"two.act", "JASC-PAL\n0100\n2\n255 0 0\n0 128 0\n", false, 0},
    };
    for (const Case& c : cases) {
        std::string path = dir.Write(c.name, c.text);
        RKPalette p(path.c_str());
        EXPECT_EQ(p.IsValid(), c.valid) << c.name;
        EXPECT_EQ(p.GetCount(), c.count) << c.name;
    }
    RKPalette two(dir.Write("again.pal", cases[0].text).c_str());
    const RKSysPaletteEntry* e = two.GetPaletteEntries();
    EXPECT_EQ(e[0].peRed, 255);
    EXPECT_EQ(e[1].peGreen, 128);
    EXPECT_EQ(e[1].peBlue, 300 & 0xFF);
    EXPECT_FALSE(RKPalette(static_cast<const char*>(nullptr)).IsValid());
    EXPECT_FALSE(RKPalette((dir / "missing.pal").c_str()).IsValid());
}

TEST(Palette, RiffFiles)
{
    RKTestTempDir dir;
    RKPalette full(dir.Write("full.pal", RiffPalette(1028, 256)).c_str());
    ASSERT_TRUE(full.IsValid());
    EXPECT_EQ(full.GetCount(), 256);
    EXPECT_EQ(full.GetPaletteEntries()[10].peRed, 10);
    EXPECT_EQ(full.GetPaletteEntries()[10].peGreen, 245);
    EXPECT_NE(full.GetInverseTable(), nullptr);

    EXPECT_FALSE(RKPalette(dir.Write("257.pal", RiffPalette(1032, 257)).c_str()).IsValid());
    // A size below the 4 header bytes would wrap the count.
    EXPECT_FALSE(RKPalette(dir.Write("tiny.pal", RiffPalette(2, 0)).c_str()).IsValid());
    // The size promises more entries than the file holds.
    EXPECT_FALSE(RKPalette(dir.Write("cut.pal", RiffPalette(4 + 16, 2)).c_str()).IsValid());
    // An odd-sized chunk before the data is followed by its pad byte.
    std::string odd = "xtra" + Le32(3) + std::string("abc\0", 4);
    RKPalette padded(dir.Write("odd.pal", RiffPalette(4 + 8, 2, odd)).c_str());
    ASSERT_TRUE(padded.IsValid());
    EXPECT_EQ(padded.GetPaletteEntries()[1].peRed, 1);
    EXPECT_FALSE(RKPalette(dir.Write("head.pal", "RIFF").c_str()).IsValid());
}

TEST(PaletteDitherer, ShareTables)
{
    RKPalette p;
    p.SetDefault16();
    RKPaletteDitherer& d = *p.GetDitherer();
    struct {
        int32_t e, s1, s3, s5, s7;
    } cases[] = {{16, 1, 3, 5, 7}, {-16, 0, -2, -5, -9}, {255, 16, 48, 80, 111}, {-255, -15, -47, -79, -114}};
    for (auto& c : cases) {
        EXPECT_EQ(d.Share1(c.e), c.s1) << c.e;
        EXPECT_EQ(d.Share3(c.e), c.s3) << c.e;
        EXPECT_EQ(d.Share5(c.e), c.s5) << c.e;
        EXPECT_EQ(d.Share7(c.e), c.s7) << c.e;
    }
    for (int32_t e = -255; e <= 255; ++e)
        EXPECT_EQ(d.Share1(e) + d.Share3(e) + d.Share5(e) + d.Share7(e), e);
}

// A packed bitmap block: header, colour table, rows.
std::vector<uint8_t> Bitmap(int32_t w, int32_t h, int32_t bpp, uint32_t colours)
{
    uint32_t stride = ((uint32_t(w) * bpp + 31) / 32) * 4;
    std::vector<uint8_t> b(40 + 4 * colours + stride * uint32_t(h < 0 ? -h : h), 0);
    RKSysBitmapInfoHeader hd{};
    hd.biSize = 40;
    hd.biWidth = w;
    hd.biHeight = h;
    hd.biPlanes = 1;
    hd.biBitCount = uint16_t(bpp);
    std::memcpy(b.data(), &hd, 40);
    return b;
}

TEST(PaletteDitherer, FlatGreyMixesBlackAndWhite)
{
    auto t = Table({0x000000, 0xFFFFFF});
    RKPalette p(t.data(), 2);
    const int32_t w = 64, h = 64;
    auto src = Bitmap(w, h, 24, 0);
    std::memset(src.data() + 40, 64, src.size() - 40); // a quarter grey
    auto dst = Bitmap(w, -h, 1, 2);
    ASSERT_TRUE(p.GetDitherer()->DitherToPalette(reinterpret_cast<RKSysBitmapInfo*>(src.data()),
                                                 reinterpret_cast<RKSysBitmapInfo*>(dst.data())));
    EXPECT_EQ(dst[40 + 4 + 2], 255); // entry 1 is white
    int32_t ones = 0;
    for (size_t i = 48; i < dst.size(); ++i)
        ones += __builtin_popcount(dst[i]);
    EXPECT_NEAR(ones / double(w * h), 64 / 255.0, 0.01);

    // Mismatched sizes, missing bitmaps and rectangles outside are refused.
    auto other = Bitmap(w + 1, h, 1, 2);
    EXPECT_FALSE(p.GetDitherer()->DitherToPalette(reinterpret_cast<RKSysBitmapInfo*>(src.data()),
                                                  reinterpret_cast<RKSysBitmapInfo*>(other.data())));
    EXPECT_FALSE(p.GetDitherer()->DitherToPalette(nullptr, reinterpret_cast<RKSysBitmapInfo*>(dst.data())));
    RKRect inside(0, 0, 8, 8), outside(60, 60, 68, 68);
    EXPECT_FALSE(p.GetDitherer()->DitherToPalette(reinterpret_cast<RKSysBitmapInfo*>(src.data()),
                                                  reinterpret_cast<RKSysBitmapInfo*>(dst.data()), nullptr, nullptr,
                                                  &inside, &outside));
}

TEST(PaletteDitherer, DestinationTableKeepsToItsSize)
{
    // A 256-colour palette into a 1-bit bitmap: only two entries fit.
    RKPalette p;
    p.SetDefault256();
    auto src = Bitmap(4, 4, 8, 256);
    auto dst = Bitmap(4, 4, 1, 2);
    dst.resize(dst.size() + 64, 0xEE); // what follows the bitmap must stay
    ASSERT_TRUE(p.GetDitherer()->DitherToPalette(reinterpret_cast<RKSysBitmapInfo*>(src.data()),
                                                 reinterpret_cast<RKSysBitmapInfo*>(dst.data())));
    for (size_t i = dst.size() - 64; i < dst.size(); ++i)
        EXPECT_EQ(dst[i], 0xEE);
}

TEST(PaletteDitherer, MapToPaletteCarriesRight)
{
    auto t = Table({0x000000, 0x808080, 0xFFFFFF});
    RKPalette p(t.data(), 3);
    auto src = Bitmap(4, 1, 24, 0);
    for (int i = 0; i < 12; ++i)
        src[40 + i] = 100;
    auto dst = Bitmap(4, 1, 8, 256);
    ASSERT_TRUE(p.GetDitherer()->MapToPalette(reinterpret_cast<RKSysBitmapInfo*>(src.data()),
                                              reinterpret_cast<RKSysBitmapInfo*>(dst.data())));
    const uint8_t* row = dst.data() + 40 + 1024;
    // 100 maps to 128 and carries 50 - 64 = -14, so the next pixel is 86,
    // still nearer to 128 than to black.
    EXPECT_EQ(row[0], 1);
    EXPECT_EQ(row[1], 1);
    auto eight = Bitmap(4, 1, 8, 256);
    EXPECT_FALSE(p.GetDitherer()->MapToPalette(reinterpret_cast<RKSysBitmapInfo*>(eight.data()),
                                               reinterpret_cast<RKSysBitmapInfo*>(dst.data())));
}

} // namespace

#include <cstdio>
#include <fstream>

#include "rklib2/RKGfxUtil/RKPackedDIB.h"

namespace {

// Our ditherer and Pillow's Floyd-Steinberg quantizer on the same gradient
// and palette: the local mean colours agree loosely with each other and with
// the source.
TEST(PaletteDitherer, AgreesLooselyWithPillow)
{
    RKTestTempDir dir;
    const int32_t w = 64, h = 16;
    RKPackedDIB src;
    ASSERT_TRUE(src.Create(w, h, 24, nullptr));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* p = src.GetPixelPointer(x, y, nullptr);
            p[0] = uint8_t(x * 4);       // blue rises left to right
            p[1] = uint8_t(y * 16);      // green top to bottom
            p[2] = uint8_t(255 - x * 4); // red falls
        }
    RKPalette palette;
    palette.SetDefault16();
    RKPackedDIB out;
    ASSERT_TRUE(out.Create(w, h, 8, nullptr));
    ASSERT_TRUE(palette.GetDitherer()->DitherToPalette(src.GetBitmapInfo(), out.GetBitmapInfo(), src.GetBits(),
                                                       out.GetBits()));
    std::string file = "BM";
    uint32_t size = 14 + src.GetTotalSize(), offset = 14 + src.GetHeaderSize();
    file += std::string(reinterpret_cast<char*>(&size), 4) + std::string(4, '\0') +
            std::string(reinterpret_cast<char*>(&offset), 4);
    file += std::string(reinterpret_cast<char*>(src.GetBitmapInfo()), src.GetHeaderSize());
    file += std::string(reinterpret_cast<char*>(src.GetBits()), src.GetBitsSize());
    std::string bmp = dir / "gradient.bmp";
    std::ofstream(bmp, std::ios::binary) << file;
    std::string colours;
    for (int i = 0; i < 16; ++i) {
        const RKSysRGBQuad& q = palette.GetColourTable()[i];
        colours += std::to_string(q.rgbRed) + "," + std::to_string(q.rgbGreen) + "," + std::to_string(q.rgbBlue) + ",";
    }
    std::string script = dir.Write(
        "dither.py", "import sys\nfrom PIL import Image\n"
                     "src = Image.open(sys.argv[1]).convert('RGB')\n"
                     "pal = [int(v) for v in sys.argv[2].split(',') if v]\n"
                     "p = Image.new('P', (1, 1))\np.putpalette(pal + pal[:3] * (256 - len(pal) // 3))\n"
                     "q = src.quantize(palette=p, dither=Image.Dither.FLOYDSTEINBERG).convert('RGB')\n"
                     "print(' '.join('%d,%d,%d' % c for c in q.getdata()))\n");
    FILE* pipe = popen(("/usr/bin/python3 " + script + " " + bmp + " " + colours).c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<int> theirs;
    int r, g, b;
    while (std::fscanf(pipe, "%d,%d,%d", &r, &g, &b) == 3) {
        theirs.push_back(r);
        theirs.push_back(g);
        theirs.push_back(b);
    }
    ASSERT_EQ(pclose(pipe), 0);
    ASSERT_EQ(theirs.size(), size_t(w * h * 3));
    for (int32_t by = 0; by < h; by += 8)
        for (int32_t bx = 0; bx < w; bx += 8) {
            double mine[3] = {0, 0, 0}, pillow[3] = {0, 0, 0}, source[3] = {0, 0, 0};
            for (int32_t y = by; y < by + 8; ++y)
                for (int32_t x = bx; x < bx + 8; ++x) {
                    uint32_t c = out.GetPixelColour(x, y), s = src.GetPixelColour(x, y);
                    for (int k = 0; k < 3; ++k) {
                        mine[k] += (c >> (8 * k)) & 0xFF;
                        source[k] += (s >> (8 * k)) & 0xFF;
                        pillow[k] += theirs[size_t(y * w + x) * 3 + k];
                    }
                }
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(mine[k] / 64, pillow[k] / 64, 40) << bx << "," << by << " channel " << k;
                EXPECT_NEAR(mine[k] / 64, source[k] / 64, 40) << bx << "," << by << " channel " << k;
            }
        }
}

} // namespace
