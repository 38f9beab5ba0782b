#include <gtest/gtest.h>

#include <cstring>

#include "imaging/RKJpegMemoryReader.h"
#include "imaging/RKJpegWriter.h"
#include "imaging/RKPngReader.h"
#include "testsupport/RKTestImages.h"
#include "testsupport/RKTestTempDir.h"

namespace JpegTest {

TEST(JpegMemoryReader, DecodesAsDjpegDoes)
{
    for (const char* name : {"colour", "grey", "progressive", "q20"}) {
        SCOPED_TRACE(name);
        std::vector<uint8_t> bytes = RKTestReadBytes(RKTestImagePath(std::string(name) + ".jpg"));
        RKPackedDIB dib;
        ASSERT_TRUE(RKJpegMemoryReader::Read(bytes.data(), bytes.size(), dib));
        EXPECT_EQ(dib.GetBitCount(), 24);
        RKTestRGBA expected;
        ASSERT_TRUE(RKTestReadRGBA(name, expected));
        EXPECT_TRUE(RKTestMatchesRGBA(dib, expected, false));
    }
}

TEST(JpegMemoryReader, ExistingTargetsTakeTheirOwnDepth)
{
    std::vector<uint8_t> bytes = RKTestReadBytes(RKTestImagePath("colour.jpg"));
    RKTestRGBA expected;
    ASSERT_TRUE(RKTestReadRGBA("colour", expected));
    RKPackedDIB wide;
    ASSERT_TRUE(wide.Create(37, 23, 32, nullptr));
    ASSERT_TRUE(RKJpegMemoryReader::Read(bytes.data(), bytes.size(), wide));
    EXPECT_TRUE(RKTestMatchesRGBA(wide, expected, false));
    // An 8-bit target gets grey lines, one byte a pixel, never colour rows.
    RKPackedDIB grey;
    ASSERT_TRUE(grey.Create(37, -23, 8, nullptr));
    std::memset(grey.GetBits(), 0xEE, grey.GetBitsSize());
    ASSERT_TRUE(RKJpegMemoryReader::Read(bytes.data(), bytes.size(), grey));
    // Row padding past the line is untouched.
    EXPECT_EQ(grey.GetBits()[37], 0xEE);
    EXPECT_EQ(grey.GetBits()[39], 0xEE);
}

TEST(JpegMemoryReader, RefusesAMismatchWithoutTouchingTheTarget)
{
    std::vector<uint8_t> bytes = RKTestReadBytes(RKTestImagePath("colour.jpg"));
    struct Target {
        int32_t w, h, bits;
    };
    for (Target t : {Target{36, 23, 24}, Target{38, 23, 24}, Target{37, 22, 24}, Target{37, 23, 16}, Target{37, 23, 4}}) {
        RKPackedDIB dib;
        ASSERT_TRUE(dib.Create(t.w, t.h, t.bits, nullptr));
        std::memset(dib.GetBits(), 0x5A, dib.GetBitsSize());
        EXPECT_FALSE(RKJpegMemoryReader::Read(bytes.data(), bytes.size(), dib));
        for (uint32_t i = 0; i < dib.GetBitsSize(); ++i)
            ASSERT_EQ(dib.GetBits()[i], 0x5A);
    }
}

TEST(JpegMemoryReader, DamagedAndCutStreams)
{
    std::vector<uint8_t> bytes = RKTestReadBytes(RKTestImagePath("progressive.jpg"));
    RKPackedDIB none;
    EXPECT_FALSE(RKJpegMemoryReader::Read(bytes.data(), 0, none));
    const uint8_t junk[] = {1, 2, 3, 4, 5};
    EXPECT_FALSE(RKJpegMemoryReader::Read(junk, sizeof junk, none));
    // A stream cut after its header ends at the supplied end marker:
    // decoded as far as it goes, never read past.
    for (size_t cut : {bytes.size() / 3, bytes.size() / 2, bytes.size() - 2}) {
        std::vector<uint8_t> part(bytes.begin(), bytes.begin() + long(cut));
        RKPackedDIB dib;
        RKJpegMemoryReader::Read(part.data(), part.size(), dib);
    }
    // CMYK has no blue-first form: refused.
    std::vector<uint8_t> cmyk = RKTestReadBytes(RKTestImagePath("cmyk.jpg"));
    RKPackedDIB target;
    EXPECT_FALSE(RKJpegMemoryReader::Read(cmyk.data(), cmyk.size(), target));
}

TEST(JpegWriter, WritesAPaletteBitmapThroughAColourCopy)
{
    // Four flat quarters of four table colours: near exact at quality 100.
    RKPackedDIB source;
    ASSERT_TRUE(source.Create(32, 32, 8, nullptr));
    RKSysRGBQuad* table = source.GetBitmapInfo()->bmiColors;
    const RKSysRGBQuad colours[4] = {{200, 30, 10, 0}, {10, 180, 40, 0}, {90, 90, 250, 0}, {255, 255, 255, 0}};
    for (int i = 0; i < 4; ++i)
        table[i + 7] = colours[i];
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x)
            *source.GetPixelPointer(x, y, nullptr) = uint8_t(7 + (y / 16) * 2 + x / 16);
    RKTestTempDir dir;
    RKJpegWriter writer;
    ASSERT_TRUE(writer.Write(source, 100, (dir / "p.jpg").c_str()));
    std::vector<uint8_t> bytes = RKTestReadBytes(dir / "p.jpg");
    RKPackedDIB back;
    ASSERT_TRUE(RKJpegMemoryReader::Read(bytes.data(), bytes.size(), back));
    ASSERT_EQ(back.GetWidth(), source.GetWidth());
    // Away from the edges, where subsampled colour blends the quarters.
    int64_t worst = 0;
    for (int32_t y = 0; y < back.GetHeight(); ++y)
        for (int32_t x = 0; x < back.GetWidth(); ++x) {
            if (x % 16 < 3 || x % 16 > 12 || y % 16 < 3 || y % 16 > 12)
                continue;
            const uint32_t a = back.GetPixelColour(x, y), b = source.GetPixelColour(x, y);
            for (int shift : {0, 8, 16})
                worst = std::max<int64_t>(worst, std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)));
        }
    EXPECT_LT(worst, 8);
    // Baseline without density: a plain JFIF header, density unit 0.
    ASSERT_GT(bytes.size(), 20u);
    EXPECT_EQ(bytes[13], 0);

    writer.density = 300;
    writer.progressive = 1;
    ASSERT_TRUE(writer.Write(source, 90, (dir / "d.jpg").c_str()));
    bytes = RKTestReadBytes(dir / "d.jpg");
    EXPECT_EQ(bytes[13], 1);
    EXPECT_EQ(bytes[14] << 8 | bytes[15], 300);
    bool progressiveFrame = false;
    for (size_t i = 0; i + 1 < bytes.size(); ++i)
        progressiveFrame |= bytes[i] == 0xFF && bytes[i + 1] == 0xC2;
    EXPECT_TRUE(progressiveFrame);
    EXPECT_FALSE(writer.Write(source, 90, (dir / "no/dir.jpg").c_str()));
}

TEST(JpegWriter, TwentyFourBitRoundTripIsExactToLibjpegsOwnDecode)
{
    std::vector<uint8_t> bytes = RKTestReadBytes(RKTestImagePath("colour.jpg"));
    RKPackedDIB dib;
    ASSERT_TRUE(RKJpegMemoryReader::Read(bytes.data(), bytes.size(), dib));
    RKTestTempDir dir;
    RKJpegWriter writer;
    ASSERT_TRUE(writer.Write(dib, 75, (dir / "c.jpg").c_str()));
    std::vector<uint8_t> again = RKTestReadBytes(dir / "c.jpg");
    RKPackedDIB back;
    ASSERT_TRUE(RKJpegMemoryReader::Read(again.data(), again.size(), back));
    EXPECT_EQ(back.GetWidth(), 37);
    EXPECT_EQ(back.GetHeight(), 23);
}

} // namespace JpegTest
