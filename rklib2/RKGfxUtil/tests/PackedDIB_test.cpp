#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "rklib2/RKGfxUtil/RKPackedDIB.h"
#include "rklib2/RKGfxUtil/RKPalette.h"
#include "testsupport/RKTestTempDir.h"

namespace {

RKSysBitmapInfoHeader Header(int32_t w, int32_t h, int32_t bpp, uint32_t compression = RKSYS_BI_RGB, uint32_t used = 0)
{
    RKSysBitmapInfoHeader hd{};
    hd.biSize = 40;
    hd.biWidth = w;
    hd.biHeight = h;
    hd.biPlanes = 1;
    hd.biBitCount = uint16_t(bpp);
    hd.biCompression = compression;
    hd.biClrUsed = used;
    return hd;
}

std::vector<uint8_t> Block(const RKSysBitmapInfoHeader& hd, size_t extra)
{
    std::vector<uint8_t> b(40 + extra, 0);
    std::memcpy(b.data(), &hd, 40);
    return b;
}

TEST(PackedDIB, LayoutRules)
{
    RKPackedDIBLayout l;
    auto h1 = Header(9, 1, 1);
    ASSERT_TRUE(RKPackedDIB::ComputeLayout(&h1, &l));
    EXPECT_EQ(l.stride, 4u);
    auto h24 = Header(10, 3, 24);
    ASSERT_TRUE(RKPackedDIB::ComputeLayout(&h24, &l));
    EXPECT_EQ(l.stride, 32u);
    EXPECT_EQ(l.bitsSize, 96u);
    EXPECT_EQ(l.headerSize, 40u);
    auto h8 = Header(4, 4, 8, RKSYS_BI_RGB, 16);
    ASSERT_TRUE(RKPackedDIB::ComputeLayout(&h8, &l));
    EXPECT_EQ(l.headerSize, 104u);
    auto h32 = Header(4, 4, 32, RKSYS_BI_BITFIELDS);
    ASSERT_TRUE(RKPackedDIB::ComputeLayout(&h32, &l));
    EXPECT_EQ(l.headerSize, 52u);
    auto h2 = Header(5, 1, 2);
    ASSERT_TRUE(RKPackedDIB::ComputeLayout(&h2, &l));
    EXPECT_EQ(l.stride, 4u);
    EXPECT_EQ(l.headerSize, 40u + 16u);

    // Headers that would overflow 32-bit sizes, or carry tables past their
    // depth, or unknown depths and compressions, do not check.
    RKSysBitmapInfoHeader bad[] = {Header(65536, 65536, 32), Header(0x7FFFFFFF, 1, 32), Header(4, 4, 8, 0, 257),
                                   Header(4, 4, 4, 0, 17),   Header(4, 4, 7),           Header(4, 4, 8, RKSYS_BI_RLE8),
                                   Header(4, 0, 8),          Header(-4, 4, 8),          Header(4, INT32_MIN, 8)};
    for (const auto& b : bad)
        EXPECT_FALSE(RKPackedDIB::ComputeLayout(&b, &l)) << b.biWidth << "x" << b.biHeight;
}

TEST(PackedDIB, AttachChecksTheBytesPresent)
{
    auto block = Block(Header(10, 2, 24), 64);
    RKPackedDIB dib;
    EXPECT_FALSE(dib.AttachPacked(block.data(), block.size() - 1));
    EXPECT_EQ(dib.GetBitmapInfo(), nullptr);
    EXPECT_EQ(dib.GetWidth(), -1);
    ASSERT_TRUE(dib.AttachPacked(block.data(), block.size()));
    EXPECT_TRUE(dib.IsPacked());
    EXPECT_FALSE(dib.OwnsHeader());
    EXPECT_EQ(dib.GetBits(), block.data() + 40);
    EXPECT_EQ(dib.GetTotalSize(), 104u);
    EXPECT_FALSE(dib.CopyPacked(block.data(), 39));
    ASSERT_TRUE(dib.CopyPacked(block.data(), block.size()));
    EXPECT_TRUE(dib.OwnsHeader());
    EXPECT_NE(dib.GetBits(), block.data() + 40);
    auto* owned = new uint8_t[block.size()];
    std::memcpy(owned, block.data(), block.size());
    ASSERT_TRUE(dib.AttachPackedOwned(owned, block.size())); // freed by the bitmap
    EXPECT_TRUE(dib.OwnsHeader());
}

TEST(PackedDIB, PixelAccessInBothOrientations)
{
    for (int32_t sign : {1, -1}) {
        RKPackedDIB dib;
        ASSERT_TRUE(dib.Create(3, 2 * sign, 24, nullptr));
        uint8_t* first = dib.GetBits();
        int32_t pos = -1;
        uint8_t* top = dib.GetPixelPointer(0, 0, &pos);
        EXPECT_EQ(pos, 0);
        EXPECT_EQ(top, sign > 0 ? first + dib.GetStride() : first);
        top[0] = 0x30;
        top[1] = 0x20;
        top[2] = 0x10;
        EXPECT_EQ(dib.GetPixelColour(0, 0), 0x302010u);
        EXPECT_EQ(dib.GetPixelColour(0, 1), 0u);
        EXPECT_EQ(dib.GetPixelColour(3, 0), 0xFFFFFFFFu);
        EXPECT_EQ(dib.GetPixelPointer(0, 2, &pos), nullptr);
    }
    RKPackedDIB sixteen;
    ASSERT_TRUE(sixteen.Create(2, 1, 16, nullptr));
    sixteen.GetBits()[0] = 0x00;
    sixteen.GetBits()[1] = 0x7C;
    EXPECT_EQ(sixteen.GetPixelColour(0, 0), 0x0000F8u);

    RKPackedDIB one;
    ASSERT_TRUE(one.Create(9, 1, 1, nullptr));
    one.GetBits()[1] = 0x80; // pixel 8
    int32_t pos = 0;
    EXPECT_EQ(one.GetPixelPointer(8, 0, &pos), one.GetBits() + 1);
    EXPECT_EQ(pos, 7);
    EXPECT_EQ(one.GetPixelColour(8, 0), 0xFFFFFFu);
    EXPECT_EQ(one.GetPixelColour(7, 0), 0u);

    // An index past a short colour table reads as no colour.
    auto block = Block(Header(2, 1, 8, RKSYS_BI_RGB, 2), 8 + 4);
    block[40 + 8] = 5;
    RKPackedDIB shortTable;
    ASSERT_TRUE(shortTable.AttachPacked(block.data(), block.size()));
    EXPECT_EQ(shortTable.GetPixelColour(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(shortTable.GetPixelColour(1, 0), 0u);
}

TEST(PackedDIB, CreateTables)
{
    RKPackedDIB four;
    ASSERT_TRUE(four.Create(5, 5, 4, nullptr));
    EXPECT_EQ(four.GetHeaderSize(), 40u + 64u);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(reinterpret_cast<uint8_t*>(four.GetBitmapInfo())[40 + i], 0);
    RKPackedDIB eight; // no palette: the default one
    ASSERT_TRUE(eight.Create(2, 2, 8, nullptr));
    EXPECT_EQ(std::memcmp(reinterpret_cast<uint8_t*>(eight.GetBitmapInfo()) + 40, RKPalette::DefaultColours(), 1024),
              0);
    RKPalette grey;
    grey.SetGreyscale();
    ASSERT_TRUE(eight.Create(2, 2, 8, &grey));
    eight.GetBits()[0] = 77;
    EXPECT_EQ(eight.GetPixelColour(0, 1), 0x4D4D4Du);
    EXPECT_FALSE(eight.Create(100000, 2, 8, nullptr));
}

TEST(PackedDIB, BottomUpAndGlobalCopy)
{
    RKPackedDIB dib;
    ASSERT_TRUE(dib.Create(1, -3, 8, nullptr));
    for (int y = 0; y < 3; ++y)
        *dib.GetPixelPointer(0, y, nullptr) = uint8_t(10 + y);
    RKSysHGLOBAL g = dib.CreateGlobalCopy(RK_GMEM_MOVEABLE);
    ASSERT_NE(g, nullptr);
    auto* p = static_cast<uint8_t*>(RKSysGlobalLock(g));
    int32_t height;
    std::memcpy(&height, p + 8, 4);
    EXPECT_EQ(height, 3);
    EXPECT_EQ(p[1064], 12); // the bottom row first
    EXPECT_EQ(p[1064 + 8], 10);
    RKSysGlobalUnlock(g);
    RKSysGlobalFree(g);

    dib.MakeBottomUp();
    EXPECT_EQ(dib.GetHeight(), 3);
    for (int y = 0; y < 3; ++y)
        EXPECT_EQ(*dib.GetPixelPointer(0, y, nullptr), 10 + y);
    EXPECT_EQ(dib.GetBits()[0], 12);

    RKPackedDIB other;
    ASSERT_TRUE(other.Create(1, 3, 8, nullptr));
    ASSERT_TRUE(other.CopyBitsFrom(dib));
    EXPECT_EQ(other.GetBits()[0], 12);
    RKPackedDIB wider;
    ASSERT_TRUE(wider.Create(5, 3, 8, nullptr));
    EXPECT_FALSE(wider.CopyBitsFrom(dib));
}

TEST(PackedDIB, Editors)
{
    RKPackedDIB d24;
    ASSERT_TRUE(d24.Create(2, 1, 24, nullptr));
    uint8_t* p = d24.GetBits();
    p[2] = 255; // pixel 0 is pure red (bytes 0, 0, 255)
    d24.ReplaceColour(0x0000FF, 0x00FF00);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[1], 255);
    EXPECT_EQ(p[2], 0);
    EXPECT_EQ(d24.GetPixelColour(1, 0), 0u);
    EXPECT_EQ(d24.ReplaceNearColours(0x00FA05, 10), 0xFFFFFFFFu);
    EXPECT_EQ(d24.GetPixelColour(0, 0), 0x00FA05u);
    d24.InvertIndices();
    EXPECT_EQ(d24.GetPixelColour(0, 0), 0x00FA05u);

    // 16 bits: the editors read channels as the pixels do (red in bits 10-14).
    RKPackedDIB d16;
    ASSERT_TRUE(d16.Create(2, 1, 16, nullptr));
    uint8_t* q = d16.GetBits();
    q[1] = 0x7C;         // pixel 0: 0x7C00, red
    q[2] = 0x1F;         // pixel 1: 0x001F, blue
    d16.ReplaceColour(0x0000FF, 0x00FF00);
    EXPECT_EQ(q[0] | q[1] << 8, 0x03E0);
    EXPECT_EQ(q[2] | q[3] << 8, 0x001F);
    EXPECT_EQ(d16.GetPixelColour(0, 0), 0x00F800u);

    RKPackedDIB mask;
    ASSERT_TRUE(mask.Create(2, 1, 1, nullptr));
    mask.GetBits()[0] = 0x40; // pixel 1 set
    d16.FillWhereMask(mask, 2, 0xFFFFFF);
    EXPECT_EQ(q[2] | q[3] << 8, 0x001F);
    d16.FillWhereMask(mask, 1, 0x0000FF);
    EXPECT_EQ(q[2] | q[3] << 8, 0x7C00);
    EXPECT_EQ(d16.GetPixelColour(1, 0), 0x0000F8u);

    // 4 bits: new values keep to the nibble.
    RKPackedDIB d4;
    ASSERT_TRUE(d4.Create(3, 1, 4, nullptr));
    uint8_t* n = d4.GetBits();
    n[0] = 0x23;
    n[1] = 0x30;
    d4.ReplaceColour(3, 0xF5);
    EXPECT_EQ(n[0], 0x25);
    EXPECT_EQ(n[1], 0x50);
    RKPackedDIB mask3;
    ASSERT_TRUE(mask3.Create(3, 1, 1, nullptr));
    mask3.GetBits()[0] = 0xA0; // pixels 0 and 2
    d4.FillWhereMask(mask3, 1, 0x1C);
    EXPECT_EQ(n[0], 0xC5);
    EXPECT_EQ(n[1], 0xC0);

    // 8 bits: near colours become the nearest entry's index.
    RKPalette grey;
    grey.SetGreyscale();
    RKPackedDIB d8;
    ASSERT_TRUE(d8.Create(3, 1, 8, &grey));
    uint8_t* e = d8.GetBits();
    e[0] = 100;
    e[1] = 104;
    e[2] = 120;
    EXPECT_EQ(d8.ReplaceNearColours(0x656565, 5), 0x656565u);
    EXPECT_EQ(e[0], 101);
    EXPECT_EQ(e[1], 101);
    EXPECT_EQ(e[2], 120);
    d8.InvertIndices();
    EXPECT_EQ(e[2], 135);
}

// Every depth and orientation written as a BMP file and read back by Pillow.
TEST(PackedDIB, PillowReadsWhatPixelsSay)
{
    RKTestTempDir dir;
    std::mt19937 random(7);
    std::string list;
    struct Made {
        std::string path;
        std::vector<uint32_t> colours;
    };
    std::vector<Made> made;
    for (int32_t bpp : {1, 2, 4, 8, 16, 24, 32}) {
        for (int32_t sign : {1, -1}) {
            const int32_t w = 7, h = 5;
            RKPackedDIB dib;
            ASSERT_TRUE(dib.Create(w, h * sign, bpp, nullptr));
            if (bpp == 2 || bpp == 4) {
                auto* table = reinterpret_cast<uint8_t*>(dib.GetBitmapInfo()) + 40;
                for (int i = 0; i < (1 << bpp) * 4; ++i)
                    table[i] = (i % 4 == 3) ? 0 : uint8_t(random());
            }
            for (uint32_t i = 0; i < dib.GetBitsSize(); ++i)
                dib.GetBits()[i] = uint8_t(random());
            Made m;
            m.path = dir / ("d" + std::to_string(bpp) + (sign > 0 ? "b" : "t") + ".bmp");
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                    m.colours.push_back(dib.GetPixelColour(x, y));
            std::string file = "BM";
            uint32_t size = 14 + dib.GetTotalSize(), offset = 14 + dib.GetHeaderSize();
            file += std::string(reinterpret_cast<char*>(&size), 4) + std::string(4, '\0') +
                    std::string(reinterpret_cast<char*>(&offset), 4);
            file += std::string(reinterpret_cast<char*>(dib.GetBitmapInfo()), dib.GetHeaderSize());
            file += std::string(reinterpret_cast<char*>(dib.GetBits()), dib.GetBitsSize());
            std::ofstream(m.path, std::ios::binary) << file;
            list += m.path + "\n";
            made.push_back(std::move(m));
        }
    }
    std::string script = dir.Write("read.py", "import sys\nfrom PIL import Image\n"
                                              "for p in open(sys.argv[1]).read().split():\n"
                                              "  try:\n"
                                              "    im = Image.open(p).convert('RGB')\n"
                                              "    print(' '.join('%02x%02x%02x' % (b, g, r) for (r, g, b) in im.getdata()))\n"
                                              "  except Exception as e:\n"
                                              "    print('unreadable')\n");
    std::string listPath = dir.Write("list.txt", list);
    FILE* pipe = popen(("/usr/bin/python3 " + script + " " + listPath).c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    ASSERT_EQ(pclose(pipe), 0);
    size_t start = 0, checked = 0;
    for (const Made& m : made) {
        size_t end = out.find('\n', start);
        ASSERT_NE(end, std::string::npos);
        std::string line = out.substr(start, end - start);
        start = end + 1;
        if (line == "unreadable") {
            // Pillow reads no 2-bit files; every other depth must be read.
            EXPECT_NE(m.path.find("d2"), std::string::npos) << m.path;
            continue;
        }
        // Pillow widens 5-bit channels by repeating their top bits; compare
        // those channels' five bits only.
        bool five = m.path.find("d16") != std::string::npos;
        if (five) {
            std::string masked;
            for (size_t i = 0; i + 6 <= line.size(); i += 7) {
                uint32_t v = uint32_t(std::stoul(line.substr(i, 6), nullptr, 16)) & 0xF8F8F8;
                char hex[8];
                std::snprintf(hex, sizeof hex, "%06x", v);
                masked += (masked.empty() ? "" : " ") + std::string(hex);
            }
            line = masked;
        }
        std::string expected;
        for (uint32_t c : m.colours) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "%06x", c & 0xFFFFFF);
            expected += (expected.empty() ? "" : " ") + std::string(hex);
        }
        EXPECT_EQ(line, expected) << m.path;
        ++checked;
    }
    EXPECT_GE(checked, 12u);
}

} // namespace
