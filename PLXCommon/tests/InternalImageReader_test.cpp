// The internal image format's reader: header checks, the run codes of
// colour and alpha rows, the frame walk with key frames and the dirty
// area, and damaged or cut data that must change nothing it does not own.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "PLXCommon/Resources/RKInternalImageReader.h"
#include "rklib2/RKGfxLib2/IRKAlphaSurface.h"
#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKDibLockScope.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxLib2/RKGfxSurfaceLock.h"
#include "testsupport/RKTestImages.h"
#include "testsupport/RKTestTempDir.h"
#include "testsupport/RKTestWritePublication.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Put32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}
void Put16(Bytes& b, uint16_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void PutTag(Bytes& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }
Bytes Chunk(const char* tag, const Bytes& payload)
{
    Bytes b;
    PutTag(b, tag);
    Put32(b, uint32_t(payload.size()));
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}
// A sub-chunk: the rectangle, then its data.
Bytes Sub(const char* tag, int16_t l, int16_t t, int16_t r, int16_t bt, const Bytes& data)
{
    Bytes p;
    for (int16_t v : {l, t, r, bt})
        Put16(p, uint16_t(v));
    p.insert(p.end(), data.begin(), data.end());
    return Chunk(tag, p);
}
// A run head and its data.
Bytes RunOf(uint16_t count, uint8_t code, const Bytes& data = {})
{
    Bytes b;
    Put16(b, count);
    b.push_back(code);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}
Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

struct Frame {
    bool key = false;
    std::vector<Bytes> subs;
};

// A whole image: bottom-up BITMAPINFOHEADER, grey table at 8 bits.
Bytes Image(int32_t w, int32_t h, int bpp, uint32_t key, const std::vector<Frame>& frames)
{
    Bytes hdr;
    Put32(hdr, uint32_t(frames.size()));
    Put32(hdr, 0);
    Put32(hdr, key);
    hdr.push_back(0);
    hdr.insert(hdr.end(), 3, 0);
    Put32(hdr, 40);
    Put32(hdr, uint32_t(w));
    Put32(hdr, uint32_t(h));
    Put16(hdr, 1);
    Put16(hdr, uint16_t(bpp));
    for (int i = 0; i < 6; ++i)
        Put32(hdr, 0);
    if (bpp <= 8)
        for (int i = 0; i < (1 << bpp); ++i)
            Put32(hdr, uint32_t(i) * 0x010101u);
    Bytes index, base;
    for (const Frame& f : frames) {
        Put32(index, uint32_t(base.size()) | (f.key ? 0x80000000u : 0));
        Bytes body;
        PutTag(body, "FHDR");
        Put32(body, 8);
        Put32(body, uint32_t(f.subs.size()));
        Put32(body, 1000);
        for (const Bytes& s : f.subs)
            body.insert(body.end(), s.begin(), s.end());
        Bytes fram = Chunk("FRAM", body);
        base.insert(base.end(), fram.begin(), fram.end());
    }
    Bytes rest = Cat({Chunk("HDR ", hdr), Chunk("INDX", index), base});
    Bytes out;
    PutTag(out, "PLXI");
    Put32(out, uint32_t(rest.size()));
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

// The picture's pixels as stored, row by row from the top.
std::vector<uint32_t> Pixels(const RKInternalImageReader& reader, int32_t w, int32_t h, int bytes)
{
    std::vector<uint32_t> out;
    RKDibLockScope lock(reader.GetSurface(), RKRect(0, 0, w, h), 1);
    if (!lock.GetBuffer())
        return out;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint32_t v = 0;
            std::memcpy(&v, lock.GetBuffer()->GetPixelAddress(x, y), size_t(bytes));
            out.push_back(v);
        }
    return out;
}

void SetPixel8(const RKInternalImageReader& reader, int32_t x, uint8_t value)
{
    RKDibLockScope lock(reader.GetSurface(), RKRect(0, 0, 8, 1), 0);
    *lock.GetBuffer()->GetPixelAddress(x, 0) = value;
}

} // namespace

TEST(InternalImageReader, DamagedHeadersAreRefusedAndLeaveTheReaderEmpty)
{
    const Bytes good = Image(4, 3, 8, 0xFFFFFFFFu, {{true, {}}});
    struct Case {
        const char* what;
        Bytes bytes;
    };
    std::vector<Case> cases;
    Bytes b = good;
    b[0] = 'Q';
    cases.push_back({"magic", b});
    cases.push_back({"short", Bytes(good.begin(), good.begin() + 60)});
    b = good;
    b[8] = 'X';
    cases.push_back({"no HDR", b});
    b = good;
    b[12] = 40; // header payload below 56
    cases.push_back({"short HDR", b});
    b = good;
    b[12] = 0xFF;
    b[13] = 0xFF;
    b[14] = 0xFF; // past the data
    cases.push_back({"HDR past the end", b});
    b = good;
    b[16 + 16 + 32] = 0xFF; // colours used: beyond the header
    b[16 + 16 + 33] = 0xFF;
    cases.push_back({"colour table", b});
    b = good;
    b[16 + 56 + 1024] = 'Y';
    cases.push_back({"no INDX", b});
    b = good;
    std::memset(&b[16 + 56 + 1024 + 4], 0, 4);
    cases.push_back({"empty INDX", b});
    b = good;
    b[16 + 16 + 4] = 0; // width 0
    cases.push_back({"no width", b});
    // A 32-bit header that says bit fields without holding the masks, and
    // a run-length compression the format does not use.
    const Bytes wide = Image(2, 2, 32, 0xFFFFFFFFu, {{true, {}}});
    b = wide;
    b[16 + 16 + 16] = 3;
    cases.push_back({"bit fields without masks", b});
    b = good;
    b[16 + 16 + 16] = 1;
    cases.push_back({"RLE8", b});
    RKInternalImageReader reader;
    for (const Case& c : cases) {
        ASSERT_TRUE(reader.OpenMemory(good.data(), good.size(), false));
        EXPECT_NE(reader.GetSurface(), nullptr);
        EXPECT_FALSE(reader.OpenMemory(c.bytes.data(), c.bytes.size(), false)) << c.what;
        EXPECT_EQ(reader.GetSurface(), nullptr) << c.what;
        EXPECT_EQ(reader.GetBitmapInfo(), nullptr) << c.what;
        EXPECT_FALSE(reader.GoToFrame(0)) << c.what;
    }
    EXPECT_FALSE(reader.OpenMemory(nullptr, 100, false));
}

TEST(InternalImageReader, RunCodesFillTheRectangleRowByRow)
{
    // 8 bits a pixel, 4 x 3: a fill of 5 crossing into the second row, a
    // skip of 2, a literal of 3, and an indexed run of K = 3 (2-bit
    // indexes 2 and 1, packed from the top bit).
    const Bytes runs = Cat({RunOf(5, 1, {7}), RunOf(2, 255), RunOf(3, 0, {1, 2, 3}), RunOf(2, 3, {10, 20, 30, 0x90})});
    const Bytes image = Image(4, 3, 8, 0xFFFFFFFFu, {{true, {Sub("BMPC", 0, 0, 4, 3, runs)}}});
    RKInternalImageReader reader;
    ASSERT_TRUE(reader.OpenMemory(image.data(), image.size(), false));
    ASSERT_TRUE(reader.GoToFrame(0));
    EXPECT_EQ(Pixels(reader, 4, 3, 1), (std::vector<uint32_t>{7, 7, 7, 7, 7, 0, 0, 1, 2, 3, 30, 20}));
    RKRect dirty;
    reader.GetDirtyRect(dirty);
    EXPECT_EQ(dirty, RKRect(0, 0, 4, 3));
    EXPECT_EQ(reader.GetFrameHeader().subChunks, 1);
    EXPECT_EQ(reader.GetFrameHeader().duration, 1000);

    // At 24 bits code 7 is a literal run: 2 pixels of 3 bytes.
    const Bytes rgb = Image(2, 1, 24, 0xFFFFFFFFu,
                            {{true, {Sub("BMPC", 0, 0, 2, 1, RunOf(2, 7, {1, 2, 3, 4, 5, 6}))}}});
    ASSERT_TRUE(reader.OpenMemory(rgb.data(), rgb.size(), false));
    ASSERT_TRUE(reader.GoToFrame(0));
    EXPECT_EQ(Pixels(reader, 2, 1, 3), (std::vector<uint32_t>{0x030201, 0x060504}));

    // A 32-bit picture takes raw rows but no run code: the rectangle is
    // still reported.
    const Bytes wide = Image(2, 1, 32, 0xFFFFFFFFu,
                             {{true, {Sub("BMPC", 0, 0, 2, 1, RunOf(2, 1, {9, 9, 9, 9}))}},
                              {false, {Sub("BMP ", 1, 0, 2, 1, {0x11, 0x22, 0x33, 0})}}});
    ASSERT_TRUE(reader.OpenMemory(wide.data(), wide.size(), false));
    ASSERT_TRUE(reader.GoToFrame(0));
    reader.GetDirtyRect(dirty);
    EXPECT_EQ(dirty, RKRect(0, 0, 2, 1));
    EXPECT_EQ(Pixels(reader, 2, 1, 4), (std::vector<uint32_t>{0, 0}));
    ASSERT_TRUE(reader.GoToFrame(1));
    EXPECT_EQ(Pixels(reader, 2, 1, 4), (std::vector<uint32_t>{0, 0x332211}));
}

TEST(InternalImageReader, AlphaRowsGoToThePlaneWhereThereIsOne)
{
    // Key 0x80000000: an alpha plane, no colour keying. In alpha data 255
    // is an indexed run of 8-bit indexes, not a skip.
    Bytes table;
    for (int i = 0; i < 255; ++i)
        table.push_back(uint8_t(i + 1));
    const Bytes alpha = Cat({RunOf(2, 255, table), Bytes{4, 200}, RunOf(1, 1, {77})});
    const Bytes image = Image(3, 1, 24, 0x80000000u,
                              {{true, {Sub("ALP8", 0, 0, 3, 1, alpha), Sub("ALU8", 2, 0, 3, 1, {66})}}});
    RKInternalImageReader reader;
    ASSERT_TRUE(reader.OpenMemory(image.data(), image.size(), false));
    EXPECT_EQ(reader.GetSurface()->GetAlphaMode(), 1);
    ASSERT_TRUE(reader.GoToFrame(0));
    RKInterfacePtr<IRKAlphaSurface> plane;
    reader.GetSurface()->GetAlphaPlane(plane);
    ASSERT_TRUE(plane);
    {
        RKGfxSurfaceLock lock(plane.Get(), RKRect(0, 0, 3, 1), 1, 0);
        ASSERT_NE(lock.GetBits(), nullptr);
        EXPECT_EQ(*lock.GetBits()->GetPixelAddress(0, 0), 5);
        EXPECT_EQ(*lock.GetBits()->GetPixelAddress(1, 0), 201);
        EXPECT_EQ(*lock.GetBits()->GetPixelAddress(2, 0), 66);
    }
    // Without a plane alpha rows change nothing (and nothing breaks).
    const Bytes plain = Image(3, 1, 24, 0xFFFFFFFFu, {{true, {Sub("ALU8", 0, 0, 3, 1, {1, 2, 3})}}});
    ASSERT_TRUE(reader.OpenMemory(plain.data(), plain.size(), false));
    EXPECT_EQ(reader.GetSurface()->GetAlphaMode(), 0);
    EXPECT_TRUE(reader.GoToFrame(0));
}

TEST(InternalImageReader, FramesWalkBackToTheLastKeyFrame)
{
    // Frame i writes 100 + i at x = i; frames 0 and 3 are key frames.
    std::vector<Frame> frames;
    for (int16_t i = 0; i < 8; ++i)
        frames.push_back({i == 0 || i == 3, {Sub("BMP ", i, 0, int16_t(i + 1), 1, {uint8_t(100 + i)})}});
    const Bytes image = Image(8, 1, 8, 0xFFFFFFFFu, frames);
    RKInternalImageReader reader;
    ASSERT_TRUE(reader.OpenMemory(image.data(), image.size(), false));
    int32_t count, period;
    reader.GetFrameInfo(count, period);
    EXPECT_EQ(count, 8);
    EXPECT_EQ(period, 0);
    // Forward never looks for key frames: 0 to 7 applies every frame.
    ASSERT_TRUE(reader.GoToFrame(7));
    EXPECT_EQ(Pixels(reader, 8, 1, 1), (std::vector<uint32_t>{100, 101, 102, 103, 104, 105, 106, 107}));
    // Back from 7 to 5: frames 3, 4 and 5 are decoded, 2 is not.
    for (int32_t x : {2, 3, 4, 5})
        SetPixel8(reader, x, 0);
    ASSERT_TRUE(reader.GoToFrame(5));
    EXPECT_EQ(Pixels(reader, 8, 1, 1), (std::vector<uint32_t>{100, 101, 0, 103, 104, 105, 106, 107}));
    RKRect dirty;
    reader.GetDirtyRect(dirty);
    EXPECT_EQ(dirty, RKRect(5, 0, 6, 1));
    // The current frame again decodes nothing and leaves no dirty area.
    ASSERT_TRUE(reader.GoToFrame(5));
    reader.GetDirtyRect(dirty);
    EXPECT_EQ(dirty, RKRect(0, 0, -1, -1));
    // Back to 2 with no key frame after 0: frames 0, 1, 2.
    for (int32_t x : {0, 1, 2, 3})
        SetPixel8(reader, x, 0);
    ASSERT_TRUE(reader.GoToFrame(2));
    EXPECT_EQ(Pixels(reader, 8, 1, 1), (std::vector<uint32_t>{100, 101, 102, 0, 104, 105, 106, 107}));
    EXPECT_EQ(reader.GetCurrentFrame(), 2);
    // Out of range: nothing changes.
    EXPECT_FALSE(reader.GoToFrame(8));
    EXPECT_FALSE(reader.GoToFrame(-1));
    EXPECT_EQ(reader.GetCurrentFrame(), 2);
}

TEST(InternalImageReader, DamagedFramesAndCutFilesTouchNothingOutside)
{
    // A rectangle outside the picture, a run longer than its data, a
    // sub-chunk whose length runs past the frame, a wrong frame header.
    const Bytes image = Image(
        4, 2, 8, 0xFFFFFFFFu,
        {{true,
          {Sub("BMP ", 2, 0, 9, 1, {1, 2, 3, 4, 5, 6, 7}), Sub("BMPC", 0, 0, 4, 2, RunOf(8, 0, {9, 9})),
           Sub("BMPC", 0, 1, 4, 2, Cat({RunOf(2, 1, {5}), RunOf(9, 40, {1})}))}},
         {false, {Chunk("BMP ", Bytes(4000, 1))}}});
    RKInternalImageReader reader;
    ASSERT_TRUE(reader.OpenMemory(image.data(), image.size(), false));
    ASSERT_TRUE(reader.GoToFrame(0));
    EXPECT_EQ(Pixels(reader, 4, 2, 1), (std::vector<uint32_t>{9, 9, 0, 0, 5, 5, 0, 0}));
    ASSERT_TRUE(reader.GoToFrame(1));
    // Every cut of the file either opens or not, and decodes what it holds.
    for (size_t n = 0; n <= image.size(); ++n) {
        Bytes cut(image.begin(), image.begin() + ptrdiff_t(n));
        RKInternalImageReader r;
        if (r.OpenMemory(cut.data(), cut.size(), false)) {
            r.GoToFrame(1);
            r.GoToFrame(0);
        }
    }
}

TEST(InternalImageReader, AKeyColourTurnsTransparentAfterEveryFrame)
{
    // Black is the key: pixels no frame wrote are black too.
    const Bytes image = Image(4, 1, 24, 0x00000000u,
                              {{true, {Sub("BMPC", 0, 0, 2, 1, RunOf(2, 1, {255, 255, 255}))}},
                               {false, {Sub("BMP ", 0, 0, 1, 1, {0, 0, 0})}},
                               {false, {Sub("BMP ", 3, 0, 4, 1, {9, 9, 9})}}});
    RKInternalImageReader reader;
    ASSERT_TRUE(reader.OpenMemory(image.data(), image.size(), false));
    EXPECT_EQ(reader.GetSurface()->GetAlphaMode(), 1);
    auto alpha = [&] {
        std::vector<int> out;
        RKInterfacePtr<IRKAlphaSurface> plane;
        reader.GetSurface()->GetAlphaPlane(plane);
        RKGfxSurfaceLock lock(plane.Get(), RKRect(0, 0, 4, 1), 1, 0);
        for (int32_t x = 0; x < 4; ++x)
            out.push_back(lock.GetBits() ? *lock.GetBits()->GetPixelAddress(x, 0) : -1);
        return out;
    };
    ASSERT_TRUE(reader.GoToFrame(0));
    EXPECT_EQ(alpha(), (std::vector<int>{255, 255, 0, 0}));
    ASSERT_TRUE(reader.GoToFrame(1));
    EXPECT_EQ(alpha(), (std::vector<int>{0, 255, 0, 0}));
    ASSERT_TRUE(reader.GoToFrame(2));
    EXPECT_EQ(alpha(), (std::vector<int>{0, 255, 0, 255}));
    // Back to the key frame: it paints over what is there, and its area is
    // keyed again.
    ASSERT_TRUE(reader.GoToFrame(0));
    EXPECT_EQ(alpha(), (std::vector<int>{255, 255, 0, 255}));
}

TEST(InternalImageReader, JpegFramesDecodeIntoTheSurfacesOwnDepth)
{
    const std::vector<uint8_t> jpeg = RKTestReadBytes(RKTestImagePath("colour.jpg"));
    ASSERT_FALSE(jpeg.empty());
    RKTestRGBA expected;
    ASSERT_TRUE(RKTestReadRGBA("colour", expected));
    for (int bpp : {24, 32}) {
        SCOPED_TRACE(bpp);
        // The rectangle names only the changed area; the whole picture is written.
        const Bytes image = Image(37, 23, bpp, 0xFFFFFFFFu, {{true, {Sub("BJPG", 2, 3, 10, 9, jpeg)}}});
        RKInternalImageReader reader;
        ASSERT_TRUE(reader.OpenMemory(image.data(), image.size(), false));
        ASSERT_TRUE(reader.GoToFrame(0));
        RKRect dirty;
        reader.GetDirtyRect(dirty);
        EXPECT_EQ(dirty, RKRect(2, 3, 10, 9));
        const std::vector<uint32_t> pixels = Pixels(reader, 37, 23, 3);
        ASSERT_EQ(pixels.size(), size_t(37 * 23));
        for (size_t i = 0; i < pixels.size(); ++i) {
            const uint8_t* e = &expected.pixels[i * 4];
            ASSERT_EQ(pixels[i], uint32_t(e[2]) | uint32_t(e[1]) << 8 | uint32_t(e[0]) << 16) << i;
        }
    }
    // A grey picture into an 8-bit image, a byte a pixel.
    const std::vector<uint8_t> grey = RKTestReadBytes(RKTestImagePath("grey.jpg"));
    RKTestRGBA greyExpected;
    ASSERT_TRUE(RKTestReadRGBA("grey", greyExpected));
    const Bytes image8 = Image(37, 23, 8, 0xFFFFFFFFu, {{true, {Sub("BJPG", 0, 0, 37, 23, grey)}}});
    RKInternalImageReader reader8;
    ASSERT_TRUE(reader8.OpenMemory(image8.data(), image8.size(), false));
    ASSERT_TRUE(reader8.GoToFrame(0));
    const std::vector<uint32_t> pixels8 = Pixels(reader8, 37, 23, 1);
    for (size_t i = 0; i < pixels8.size(); ++i)
        ASSERT_EQ(pixels8[i], greyExpected.pixels[i * 4]) << i;
}

TEST(InternalImageReader, AJpegOfAnotherSizeChangesNothingButIsDirty)
{
    const std::vector<uint8_t> jpeg = RKTestReadBytes(RKTestImagePath("colour.jpg"));
    // One pixel narrower than the stream, and a damaged stream.
    Bytes cut(jpeg.begin(), jpeg.begin() + 40);
    for (const Bytes& stream : {Bytes(jpeg), cut, Bytes{1, 2, 3}}) {
        const Bytes image = Image(36, 23, 24, 0xFFFFFFFFu,
                                  {{true, {Sub("BMPC", 0, 0, 36, 23, RunOf(36 * 23, 1, {9, 8, 7})), Sub("BJPG", 0, 0, 5, 5, stream)}}});
        RKInternalImageReader reader;
        ASSERT_TRUE(reader.OpenMemory(image.data(), image.size(), false));
        ASSERT_TRUE(reader.GoToFrame(0));
        RKRect dirty;
        reader.GetDirtyRect(dirty);
        EXPECT_EQ(dirty, RKRect(0, 0, 36, 23));
        for (uint32_t p : Pixels(reader, 36, 23, 3))
            ASSERT_EQ(p, 0x070809u);
    }
}

namespace InternalImageReaderTest {

TEST(InternalImageReader, OneBitAlphaRowsBecomeOpaqueAndClearPixels)
{
    // All 7 first; then one-bit rows: leftmost pixel in the top bit, a set
    // bit 255 and a clear one 0; bytes the run code leaves alone keep theirs.
    const Bytes image = Image(10, 2, 24, 0x80000000u,
                              {{true,
                                {Sub("ALU8", 0, 0, 10, 2, Bytes(20, 7)), Sub("ALP1", 0, 0, 10, 2, RunOf(1, 1, {0xFF})),
                                 Sub("ALU1", 0, 1, 10, 2, {0xB0, 0x40})}}});
    RKInternalImageReader reader;
    ASSERT_TRUE(reader.OpenMemory(image.data(), image.size(), false));
    ASSERT_TRUE(reader.GoToFrame(0));
    RKInterfacePtr<IRKAlphaSurface> plane;
    reader.GetSurface()->GetAlphaPlane(plane);
    ASSERT_TRUE(plane);
    RKGfxSurfaceLock lock(plane.Get(), RKRect(0, 0, 10, 2), 1, 0);
    ASSERT_NE(lock.GetBits(), nullptr);
    std::vector<int> rows;
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 10; ++x)
            rows.push_back(*lock.GetBits()->GetPixelAddress(x, y));
    EXPECT_EQ(rows, (std::vector<int>{255, 255, 255, 255, 255, 255, 255, 255, 7, 7, //
                                      255, 0, 255, 255, 0, 0, 0, 0, 0, 255}));
}

TEST(InternalImageReader, TheWritersPicturesOfSeveralFrames)
{
    // Red, then green over the middle, keyed away; written beside a publication.
    RKTestTempDir dir;
    ASSERT_FALSE(RKTestWritePublication(dir, "container plain version 0x5000100\n"
                                             "beside \"frames.plxi\" picture 8 6 24 0x0000FF 0x00FF00 "
                                             "key 0x00FF00 period 100000\n")
                     .empty());
    const std::vector<uint8_t> image = RKTestReadBytes(dir / "frames.plxi");
    RKInternalImageReader reader;
    ASSERT_TRUE(reader.OpenMemory(image.data(), image.size(), false));
    int32_t count = 0, period = 0;
    reader.GetFrameInfo(count, period);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(period, 100000);
    EXPECT_EQ(reader.GetSurface()->GetAlphaMode(), 1);
    auto alpha = [&] {
        std::vector<int> out;
        RKInterfacePtr<IRKAlphaSurface> plane;
        reader.GetSurface()->GetAlphaPlane(plane);
        RKGfxSurfaceLock lock(plane.Get(), RKRect(0, 0, 8, 6), 1, 0);
        for (int32_t y = 0; y < 6; ++y)
            for (int32_t x = 0; x < 8; ++x)
                out.push_back(lock.GetBits() ? *lock.GetBits()->GetPixelAddress(x, y) : -1);
        return out;
    };
    ASSERT_TRUE(reader.GoToFrame(0));
    EXPECT_EQ(Pixels(reader, 8, 6, 3), std::vector<uint32_t>(48, 0xFF0000u)); // blue, green, red bytes
    EXPECT_EQ(alpha(), std::vector<int>(48, 255));
    ASSERT_TRUE(reader.GoToFrame(1));
    const std::vector<uint32_t> pixels = Pixels(reader, 8, 6, 3);
    const std::vector<int> keyed = alpha();
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 8; ++x) {
            const bool middle = x >= 2 && x < 6 && y >= 1 && y < 4;
            EXPECT_EQ(pixels[size_t(y * 8 + x)], middle ? 0x00FF00u : 0xFF0000u) << x << "," << y;
            EXPECT_EQ(keyed[size_t(y * 8 + x)], middle ? 0 : 255) << x << "," << y;
        }
}

} // namespace InternalImageReaderTest
