#include <gtest/gtest.h>
#include <pixman.h>

#include <cstring>
#include <vector>

#include "rklib2/RKGfxLib2/RKGfxColourSpans.h"
#include "rklib2/RKGfxLib2/RKReciprocalTable.h"

namespace {

// One row of pixels at a depth, with an alpha row and a coverage row.
struct Row {
    int depth;
    int bytes;
    RKGfxPixelFormat format;
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> alpha;
    std::vector<uint8_t> coverage;
    RKGfxPixelBuffer buffer;
    RKGfxPixelBuffer alphaBuffer;
    RKGfxColourSpanContext context;
    int32_t shift; // start the row this many bytes into its storage (alignment)

    Row(int d, int width, int32_t offsetBytes = 0) : depth(d), bytes(d == 15 ? 2 : d / 8), shift(offsetBytes)
    {
        format.SetDepth(d == 15 ? 16 : d, d == 16);
        pixels.assign(size_t(width * bytes + 16), 0);
        alpha.assign(size_t(width + 16), 0);
        coverage.assign(size_t(width), 0);
        buffer = RKGfxPixelBuffer(format, RKRect(0, 0, width, 1), width * bytes, pixels.data() + shift);
        RKGfxPixelFormat a;
        a.bitsPerPixel = 8;
        alphaBuffer = RKGfxPixelBuffer(a, RKRect(0, 0, width, 1), width, alpha.data());
        context.destBits = &buffer;
        context.alphaBits = &alphaBuffer;
    }
    int DepthIndex() const { return depth == 15 ? 0 : depth == 16 ? 1 : depth == 24 ? 2 : 3; }
    void Run(int mode, int form, std::vector<RKGfxSpan> spans)
    {
        RKGfxSpanLine line{coverage.data(), 0, spans.data(), int32_t(spans.size()), 0};
        RKGfxGetColourSpanRoutine(mode, DepthIndex(), form)(&context, &line);
    }
    uint32_t Pixel(int x) const
    {
        uint32_t v = 0;
        std::memcpy(&v, pixels.data() + shift + x * bytes, size_t(bytes));
        return v;
    }
    void SetPixel(int x, uint32_t v) { std::memcpy(pixels.data() + shift + x * bytes, &v, size_t(bytes)); }
};

} // namespace

TEST(ColourSpans, ReciprocalTable)
{
    EXPECT_EQ(RKReciprocalTable[0], 65535u);
    EXPECT_EQ(RKReciprocalTable[1], 65535u);
    EXPECT_EQ(RKReciprocalTable[2], 32768u);
    EXPECT_EQ(RKReciprocalTable[3], 21845u);
    EXPECT_EQ(RKReciprocalTable[161], 407u);
    EXPECT_EQ(RKReciprocalTable[255], 257u);
}

TEST(ColourSpans, BlendOverWhiteTruncatesAndClearsTheFourthByte)
{
    Row row(32, 4);
    row.SetPixel(0, 0xFFFFFFFF);
    row.coverage[0] = 128;
    row.context.colourPixel = 0;
    row.Run(0, 0, {{0, 1, 2}});
    EXPECT_EQ(row.Pixel(0), 0x007E7E7Eu);
}

TEST(ColourSpans, CoverageRunsStoreSkipAndBlend)
{
    Row row(32, 7);
    for (int x = 0; x < 7; ++x)
        row.SetPixel(x, 0x00102030);
    const uint8_t cov[7] = {255, 255, 255, 255, 0, 0, 7};
    std::memcpy(row.coverage.data(), cov, 7);
    row.context.colourPixel = 0x00A0B0C0;
    row.Run(0, 0, {{0, 7, 2}});
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(row.Pixel(x), 0x00A0B0C0u);
    EXPECT_EQ(row.Pixel(4), 0x00102030u);
    EXPECT_EQ(row.Pixel(5), 0x00102030u);
    uint32_t b = ((0xC0 * 7 + 0x30 * 248) >> 8) | (((0xB0 * 7 + 0x20 * 248) >> 8) << 8) |
                 (((0xA0 * 7 + 0x10 * 248) >> 8) << 16);
    EXPECT_EQ(row.Pixel(6), b);
}

TEST(ColourSpans, OverTheAlphaPlane)
{
    Row row(32, 3);
    row.context.colourPixel = 0x000000FF;
    row.coverage = {77, 128, 100};
    row.alpha[0] = 0;
    row.alpha[1] = 255;
    row.alpha[2] = 100;
    row.SetPixel(1, 0x00000010);
    row.SetPixel(2, 0x00000050);
    row.Run(1, 0, {{0, 3, 2}});
    EXPECT_EQ(row.Pixel(0), 0x000000FFu);
    EXPECT_EQ(row.alpha[0], 77);
    EXPECT_EQ(row.alpha[1], 255); // 128 + ((127 * 255 + 255) >> 8)
    EXPECT_EQ(row.Pixel(1), uint32_t((0xFF * 128 + 127 * ((0x10 * 255) >> 8)) >> 8));
    EXPECT_EQ(row.alpha[2], 161);
    uint32_t w = 0xFF * 100 + 155 * ((0x50 * 100) >> 8);
    EXPECT_EQ(row.Pixel(2), (w * 407) >> 16 & 0xFF);
}

TEST(ColourSpans, WritingTheAlphaPlaneNeverBlends)
{
    Row row(16, 3);
    row.context.colourPixel = 0x1234;
    row.coverage = {90, 255, 0};
    row.Run(2, 0, {{0, 3, 2}});
    EXPECT_EQ(row.Pixel(0), 0x1234u);
    EXPECT_EQ(row.alpha[0], 90);
    EXPECT_EQ(row.alpha[1], 255);
    EXPECT_EQ(row.Pixel(2), 0u);

    Row five(32, 12);
    five.context.colourPixel = 0x00445566;
    five.context.opacity = 128;
    five.coverage[9] = 200;
    five.Run(5, 1, {{0, 8, 1}, {9, 10, 2}});
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(five.alpha[size_t(x)], 128);
    EXPECT_EQ(five.alpha[9], (200 * 128) >> 8);
    EXPECT_EQ(five.Pixel(9), 0x00445566u);
}

TEST(ColourSpans, TranslucentCoverageNeverReachesFullStrength)
{
    Row row(32, 2);
    row.context.colourPixel = 0x00FFFFFF;
    row.context.opacity = 255;
    row.coverage = {255, 255};
    row.Run(3, 0, {{0, 1, 2}});
    EXPECT_EQ(row.Pixel(0), uint32_t(((0xFF * 254) >> 8) * 0x010101));
    row.Run(3, 0, {{1, 2, 1}});
    EXPECT_EQ(row.Pixel(1), 0x00FFFFFFu);
}

TEST(ColourSpans, NegativeSpansStopTheLineAndOtherKindsDrawNothing)
{
    Row row(32, 8);
    row.context.colourPixel = 0x00ABCDEF;
    row.Run(0, 0, {{0, 1, 1}, {2, 2, 1}, {3, 4, 7}, {4, 5, 0}, {5, 6, 1}, {7, 6, 1}, {6, 8, 1}});
    EXPECT_EQ(row.Pixel(0), 0x00ABCDEFu);
    EXPECT_EQ(row.Pixel(3), 0u);
    EXPECT_EQ(row.Pixel(4), 0u);
    EXPECT_EQ(row.Pixel(5), 0x00ABCDEFu);
    EXPECT_EQ(row.Pixel(6), 0u);
    EXPECT_EQ(row.Pixel(7), 0u);
}

TEST(ColourSpans, FifteenBitBlendsNeverSetTheTopBit)
{
    Row row(15, 40);
    row.context.colourPixel = 0x7FFF;
    for (int x = 0; x < 40; ++x) {
        row.SetPixel(x, 0xFFFF);
        row.coverage[size_t(x)] = uint8_t(x * 6 + 1);
    }
    row.Run(0, 0, {{0, 40, 2}});
    for (int x = 0; x < 40; ++x)
        if (row.coverage[size_t(x)] != 255)
            EXPECT_EQ(row.Pixel(x) & 0x8000, 0u) << x;
    row.context.colourPixel = 0xFFFF;
    row.Run(0, 0, {{0, 40, 1}});
    EXPECT_EQ(row.Pixel(3), 0xFFFFu);
}

TEST(ColourSpans, PlainAndMmxFormsLeaveIdenticalBytes)
{
    uint32_t seed = 7;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (int depth : {15, 16, 24, 32}) {
        for (int mode = 0; mode < 6; ++mode) {
            for (int shift : {0, 2, 4, 5}) {
                Row a(depth, 100, shift), b(depth, 100, shift);
                for (size_t i = 0; i < a.pixels.size(); ++i)
                    a.pixels[i] = b.pixels[i] = uint8_t(next());
                for (size_t i = 0; i < a.alpha.size(); ++i)
                    a.alpha[i] = b.alpha[i] = uint8_t(next() % 3 == 0 ? 0 : next());
                for (size_t i = 0; i < a.coverage.size(); ++i) {
                    uint32_t r = next() % 4;
                    a.coverage[i] = b.coverage[i] = uint8_t(r == 0 ? 0 : r == 1 ? 255 : next());
                }
                a.context.colourPixel = b.context.colourPixel = next() & (depth >= 24 ? 0xFFFFFF : 0xFFFF);
                a.context.opacity = b.context.opacity = uint8_t(mode >= 3 ? next() : 255);
                std::vector<RKGfxSpan> spans = {{0, 3, 1}, {3, 40, 2}, {40, 77, 1}, {77, 100, 2}};
                a.Run(mode, 0, spans);
                b.Run(mode, 1, spans);
                EXPECT_EQ(a.pixels, b.pixels) << depth << " " << mode << " " << shift;
                EXPECT_EQ(a.alpha, b.alpha) << depth << " " << mode << " " << shift;
            }
        }
    }
}

TEST(ColourSpansPixman, SolidRunsMatchSourceFills)
{
    struct Format {
        int depth;
        pixman_format_code_t code;
    } formats[] = {{32, PIXMAN_x8r8g8b8}, {16, PIXMAN_r5g6b5}, {15, PIXMAN_x1r5g5b5}, {24, PIXMAN_r8g8b8}};
    const uint32_t colours[] = {0x00000000, 0x00FFFFFF, 0x00123456, 0x00F0E0D0, 0x000A0B0C};
    for (const Format& f : formats) {
        for (uint32_t colour : colours) {
            const int width = 37;
            Row row(f.depth, width);
            row.context.colourPixel = row.format.ColourToPixel(colour);
            row.Run(0, 1, {{0, width, 1}});
            std::vector<uint8_t> theirs(row.pixels.size(), 0);
            int stride = (width * row.bytes + 3) & ~3;
            theirs.resize(size_t(stride) + 16);
            pixman_image_t* dst =
                pixman_image_create_bits(f.code, width, 1, reinterpret_cast<uint32_t*>(theirs.data()), stride);
            pixman_color_t c{uint16_t((colour & 0xFF) * 0x101), uint16_t(((colour >> 8) & 0xFF) * 0x101),
                             uint16_t(((colour >> 16) & 0xFF) * 0x101), 0xFFFF};
            pixman_image_t* src = pixman_image_create_solid_fill(&c);
            pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, width, 1);
            pixman_image_unref(src);
            pixman_image_unref(dst);
            for (int x = 0; x < width; ++x) {
                uint32_t want = 0;
                std::memcpy(&want, theirs.data() + x * row.bytes, size_t(row.bytes));
                // The x bits are not a colour: pixman sets them, a colour
                // pixel keeps them clear.
                if (f.depth == 15)
                    want &= 0x7FFF;
                if (f.depth == 32)
                    want &= 0xFFFFFF;
                EXPECT_EQ(row.Pixel(x), want) << f.depth << " " << std::hex << colour << " x " << x;
            }
        }
    }
}

// The blend's weights add up to 255/256 and it truncates, so it stays up
// to two below pixman's rounded OVER; four in five channels are within one.
TEST(ColourSpansPixman, CoverageBlendsMatchOverWithAnA8MaskWithinTwo)
{
    const int width = 256;
    Row row(32, width);
    const uint32_t colour = 0x00C08040;
    row.context.colourPixel = row.format.ColourToPixel(colour);
    std::vector<uint32_t> theirs(width);
    std::vector<uint8_t> mask(width);
    for (int x = 0; x < width; ++x) {
        uint32_t d = 0x00000000u | uint32_t((x * 7) & 0xFF) << 16 | uint32_t((x * 13) & 0xFF) << 8 | uint32_t(x);
        row.SetPixel(x, d);
        theirs[size_t(x)] = d;
        row.coverage[size_t(x)] = uint8_t(x);
        mask[size_t(x)] = uint8_t(x);
    }
    row.Run(0, 0, {{0, width, 2}});
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, width, 1, theirs.data(), width * 4);
    pixman_image_t* m =
        pixman_image_create_bits(PIXMAN_a8, width, 1, reinterpret_cast<uint32_t*>(mask.data()), width);
    pixman_color_t c{0x4040, 0x8080, 0xC0C0, 0xFFFF};
    pixman_image_t* src = pixman_image_create_solid_fill(&c);
    pixman_image_composite32(PIXMAN_OP_OVER, src, m, dst, 0, 0, 0, 0, 0, 0, width, 1);
    pixman_image_unref(src);
    pixman_image_unref(m);
    pixman_image_unref(dst);
    int withinOne = 0;
    for (int x = 0; x < width; ++x) {
        uint32_t ours = row.Pixel(x);
        for (int shift = 0; shift < 24; shift += 8) {
            int a = int((ours >> shift) & 0xFF);
            int b = int((theirs[size_t(x)] >> shift) & 0xFF);
            EXPECT_LE(a, b) << "x " << x << " channel " << shift;
            EXPECT_LE(b - a, 2) << "x " << x << " channel " << shift;
            withinOne += b - a <= 1;
        }
    }
    EXPECT_GT(withinOne, width * 3 * 8 / 10);
}

// Glyph and shape rows: long runs of no and full coverage between mixed
// edges, at every alignment of the run starts, so that sixteen-pixel groups
// of every kind (none, full, mixed, partly each) are met in both forms.
TEST(ColourSpans, RowsOfCoverageRunsLeaveIdenticalBytesInBothForms)
{
    uint32_t seed = 91;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    const int width = 300;
    for (int depth : {16, 32}) {
        for (int mode : {0, 3}) {
            for (int trial = 0; trial < 60; ++trial) {
                const int32_t shift = int32_t(next() % 4) * 4;
                Row a(depth, width, shift), b(depth, width, shift);
                for (size_t i = 0; i < a.pixels.size(); ++i)
                    a.pixels[i] = b.pixels[i] = uint8_t(next());
                for (int x = 0; x < width;) {
                    const int run = 1 + int(next() % (trial % 3 == 0 ? 6 : 40));
                    const uint32_t kind = next() % 3;
                    for (int i = 0; i < run && x < width; ++i, ++x)
                        a.coverage[size_t(x)] = b.coverage[size_t(x)] =
                            uint8_t(kind == 0 ? 0 : kind == 1 ? 255 : 1 + next() % 254);
                }
                a.context.colourPixel = b.context.colourPixel = next() & (depth == 32 ? 0xFFFFFF : 0xFFFF);
                a.context.opacity = b.context.opacity = uint8_t(mode == 3 ? next() : 255);
                const int32_t x0 = int32_t(next() % 20), x1 = width - int32_t(next() % 20);
                const int32_t cut = x0 + int32_t(next() % uint32_t(x1 - x0));
                std::vector<RKGfxSpan> spans = {{x0, cut, 2}, {cut, x1, 2}};
                a.Run(mode, 0, spans);
                b.Run(mode, 1, spans);
                ASSERT_EQ(a.pixels, b.pixels) << depth << " " << mode << " " << trial;
            }
        }
    }
}
