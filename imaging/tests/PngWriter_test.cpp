#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "imaging/RKPngReader.h"
#include "imaging/RKPngWriter.h"
#include "testsupport/RKTestImages.h"
#include "testsupport/RKTestTempDir.h"

namespace PngWriterTest {

// Chunk types of a PNG file in order, with the tEXt chunks' text.
std::vector<std::string> Chunks(const std::vector<uint8_t>& bytes, std::vector<std::string>& texts, std::string& phys)
{
    std::vector<std::string> kinds;
    for (size_t at = 8; at + 12 <= bytes.size();) {
        const uint32_t length = uint32_t(bytes[at]) << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 | bytes[at + 3];
        const std::string kind(reinterpret_cast<const char*>(&bytes[at + 4]), 4);
        kinds.push_back(kind);
        if (kind == "tEXt")
            texts.emplace_back(reinterpret_cast<const char*>(&bytes[at + 8]), length);
        if (kind == "pHYs")
            phys = std::to_string(bytes[at + 8] << 24 | bytes[at + 9] << 16 | bytes[at + 10] << 8 | bytes[at + 11]) + "/" +
                   std::to_string(bytes[at + 16]);
        at += 12 + length;
    }
    return kinds;
}

TEST(PngWriter, BottomUpBitmapWritesItsLastStoredRowFirst)
{
    RKPackedDIB dib;
    ASSERT_TRUE(dib.Create(5, 3, 24, nullptr));
    dib.GetBitmapInfoHeader()->biXPelsPerMeter = 2835;
    dib.GetBitmapInfoHeader()->biYPelsPerMeter = 2835;
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 5; ++x) {
            uint8_t* p = dib.GetPixelPointer(x, y, nullptr);
            p[0] = uint8_t(10 * x), p[1] = uint8_t(100 + y), p[2] = uint8_t(200 + x + y); // blue, green, red
        }
    RKTestTempDir dir;
    RKPngWriter writer;
    writer.header = dib.GetBitmapInfo();
    writer.bits = dib.GetBits();
    ASSERT_TRUE(writer.Write((dir / "out.png").c_str(), nullptr));

    RKPngReader reader;
    ASSERT_TRUE(reader.Load((dir / "out.png").c_str(), nullptr));
    ASSERT_EQ(reader.GetBitmap()->GetBitCount(), 24);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 5; ++x)
            EXPECT_EQ(reader.GetBitmap()->GetPixelColour(x, y), dib.GetPixelColour(x, y));
    // The stored first row of a bottom-up bitmap is the picture's last.
    std::vector<uint8_t> bytes = RKTestReadBytes(dir / "out.png");
    std::vector<std::string> texts;
    std::string phys;
    std::vector<std::string> kinds = Chunks(bytes, texts, phys);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "tEXt"), 2);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "pHYs"), 1);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], std::string("Software\0Brenvale PNG Library", 29));
    EXPECT_EQ(texts[1].substr(0, 14), std::string("Creation Time\0", 14));
    EXPECT_EQ(texts[1].size(), 14u + 25u);
    EXPECT_EQ(texts[1].back(), '\n');
    EXPECT_EQ(phys, "2835/1"); // per metre, unit metre
}

TEST(PngWriter, PackedAlphaBitmapTopDown)
{
    RKPackedDIB dib;
    ASSERT_TRUE(dib.Create(4, -2, 32, nullptr));
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 4; ++x) {
            uint8_t* p = dib.GetPixelPointer(x, y, nullptr);
            p[0] = 1, p[1] = uint8_t(x), p[2] = uint8_t(y), p[3] = uint8_t(60 * x + y);
        }
    RKTestTempDir dir;
    RKPngWriter writer;
    writer.bits = dib.GetBitmapInfo(); // the packed form: header, table, bits
    writer.alpha = 1;
    ASSERT_TRUE(writer.Write((dir / "a.png").c_str(), nullptr));
    RKPngReader reader;
    ASSERT_TRUE(reader.Load((dir / "a.png").c_str(), nullptr));
    ASSERT_TRUE(reader.HasAlpha());
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(0, std::memcmp(reader.GetBitmap()->GetPixelPointer(x, y, nullptr), dib.GetPixelPointer(x, y, nullptr), 4));
}

TEST(PngWriter, RefusesWhatItCannotWrite)
{
    RKTestTempDir dir;
    RKPackedDIB grey;
    ASSERT_TRUE(grey.Create(4, 4, 8, nullptr));
    RKPngWriter writer;
    EXPECT_FALSE(writer.Write((dir / "none.png").c_str(), nullptr)); // no header
    writer.header = grey.GetBitmapInfo();
    writer.bits = grey.GetBits();
    EXPECT_FALSE(writer.Write((dir / "grey.png").c_str(), nullptr)); // 8 bits: rows shorter than RGB rows
    RKPackedDIB rgb;
    ASSERT_TRUE(rgb.Create(4, 4, 24, nullptr));
    writer.header = rgb.GetBitmapInfo();
    writer.bits = rgb.GetBits();
    writer.alpha = 1;
    EXPECT_FALSE(writer.Write((dir / "alpha.png").c_str(), nullptr)); // alpha wants 32 bits
    writer.alpha = 0;
    EXPECT_FALSE(writer.Write((dir / "no/such/folder.png").c_str(), nullptr));
}

TEST(PngWriter, CreationTimeIsAsctimesForm)
{
    // 1 March 2001 04:05:06 UTC, read in the C locale whatever the zone.
    setenv("TZ", "UTC", 1);
    tzset();
    char text[32];
    RKPngWriter::FormatTime(983419506, text);
    EXPECT_STREQ(text, "Thu Mar  1 04:05:06 2001\n");
}

} // namespace PngWriterTest
