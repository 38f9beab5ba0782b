// Long solid runs (the aligned wide stores) at every start alignment and
// length: each form writes exactly the run's pixels with the colour.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "rklib2/RKGfxLib2/RKGfxColourSpans.h"

TEST(ColourSpanLongRuns, EveryStartAndLengthWritesExactlyTheRun)
{
    for (int depth : {15, 16, 24, 32}) {
        const int bytes = depth == 15 ? 2 : depth / 8, depthIndex = depth == 15 ? 0 : depth == 16 ? 1 : depth == 24 ? 2 : 3;
        const uint32_t colour = depth >= 24 ? 0xA1B2C3u : 0x5AC3u;
        RKGfxPixelFormat format;
        format.SetDepth(depth == 15 ? 16 : depth, depth == 16);
        for (int form : {0, 1})
            for (int mode : {0, 1, 2, 5})
                for (int shift = 0; shift < 8; ++shift)
                    for (int n : {31, 32, 33, 63, 64, 65, 97, 130, 257, 300, 511, 512, 530, 1029}) {
                        const int width = 1040;
                        std::vector<uint8_t> pixels(size_t(width * bytes + 16), 0xEE), alpha(size_t(width), 0x11);
                        RKGfxPixelBuffer buffer(format, RKRect(0, 0, width, 1), width * bytes, pixels.data() + shift);
                        RKGfxPixelFormat a;
                        a.bitsPerPixel = 8;
                        RKGfxPixelBuffer alphaBuffer(a, RKRect(0, 0, width, 1), width, alpha.data());
                        RKGfxColourSpanContext context;
                        context.destBits = &buffer;
                        context.alphaBits = &alphaBuffer;
                        context.colourPixel = colour;
                        context.opacity = 200;
                        std::vector<uint8_t> coverage(size_t(width), 0);
                        const int x0 = shift % 3;
                        RKGfxSpan span{x0, x0 + n, 1};
                        RKGfxSpanLine line{coverage.data(), 0, &span, 1, 0};
                        RKGfxGetColourSpanRoutine(mode, depthIndex, form)(&context, &line);
                        std::vector<uint8_t> expected(pixels.size(), 0xEE);
                        for (int x = x0; x < x0 + n; ++x)
                            std::memcpy(expected.data() + shift + x * bytes, &colour, size_t(bytes));
                        ASSERT_EQ(pixels, expected) << depth << " form " << form << " mode " << mode << " shift "
                                                    << shift << " n " << n;
                    }
    }
}

// Translucent solid runs at 32 bits: the four-pixel blend of the MMX form
// against the plain form's pixel by pixel, any length and start.
TEST(ColourSpanLongRuns, TranslucentRunsOfBothFormsAgree)
{
    RKGfxPixelFormat format;
    format.SetDepth(32, false);
    uint32_t seed = 3;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (int shift = 0; shift < 8; ++shift)
        for (int n = 1; n <= 41; ++n)
            for (uint8_t opacity : {1, 77, 128, 254}) {
                const int width = 48;
                std::vector<uint8_t> pixels[2];
                pixels[0].resize(size_t(width * 4 + 16));
                for (auto& b : pixels[0])
                    b = uint8_t(next());
                pixels[1] = pixels[0];
                const uint32_t colour = next();
                for (int form : {0, 1}) {
                    RKGfxPixelBuffer buffer(format, RKRect(0, 0, width, 1), width * 4, pixels[form].data() + shift);
                    RKGfxColourSpanContext context;
                    context.destBits = &buffer;
                    context.colourPixel = colour;
                    context.opacity = opacity;
                    std::vector<uint8_t> coverage(size_t(width), 0);
                    RKGfxSpan span{shift % 5, shift % 5 + n, 1};
                    RKGfxSpanLine line{coverage.data(), 0, &span, 1, 0};
                    RKGfxGetColourSpanRoutine(3, 3, form)(&context, &line);
                }
                ASSERT_EQ(pixels[0], pixels[1]) << shift << " " << n << " " << int(opacity);
            }
}
