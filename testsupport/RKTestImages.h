#pragma once
// The test pictures of testsupport/images/make_images.py and their oracle
// decodes (NAME.rgba), compared with a packed bitmap pixel by pixel.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "rklib2/RKGfxUtil/RKPackedDIB.h"

struct RKTestRGBA {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels; // RGBA rows from the top
};

// The folder the fixture test wrote (RK_IMAGE_FIXTURES).
inline std::string RKTestImageDir()
{
    const char* dir = std::getenv("RK_IMAGE_FIXTURES");
    return dir ? dir : "";
}

inline std::string RKTestImagePath(const std::string& name)
{
    return RKTestImageDir() + "/" + name;
}

inline std::vector<uint8_t> RKTestReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool RKTestReadRGBA(const std::string& name, RKTestRGBA& out)
{
    std::vector<uint8_t> bytes = RKTestReadBytes(RKTestImagePath(name + ".rgba"));
    if (bytes.size() < 8)
        return false;
    out.width = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t(bytes[3]) << 24;
    out.height = bytes[4] | bytes[5] << 8 | bytes[6] << 16 | uint32_t(bytes[7]) << 24;
    out.pixels.assign(bytes.begin() + 8, bytes.end());
    return out.pixels.size() == size_t(out.width) * out.height * 4;
}

// Colours through the bitmap's table; alpha from a 32-bit bitmap when
// withAlpha, else from the transparent index (-1: opaque). lowBitsIgnored:
// channels of fewer bits widen differently from tool to tool.
inline ::testing::AssertionResult RKTestMatchesRGBA(const RKPackedDIB& dib, const RKTestRGBA& expected,
                                                    bool withAlpha, int32_t transparentIndex = -1,
                                                    bool compareAlpha = true, int32_t lowBitsIgnored = 0)
{
    const int32_t h = dib.GetHeight() < 0 ? -dib.GetHeight() : dib.GetHeight();
    if (dib.GetWidth() != int32_t(expected.width) || h != int32_t(expected.height))
        return ::testing::AssertionFailure() << "size " << dib.GetWidth() << "x" << h << ", expected "
                                             << expected.width << "x" << expected.height;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < dib.GetWidth(); ++x) {
            const uint8_t* e = &expected.pixels[(size_t(y) * expected.width + x) * 4];
            const uint32_t c = dib.GetPixelColour(x, y);
            uint32_t a = 255;
            if (withAlpha && dib.GetBitCount() == 32)
                a = dib.GetPixelPointer(x, y, nullptr)[3];
            else if (transparentIndex >= 0 && dib.GetBitCount() <= 8) {
                int32_t position = 0;
                const uint8_t* p = dib.GetPixelPointer(x, y, &position);
                const int32_t bits = dib.GetBitCount();
                const uint32_t index = bits == 8 ? *p : (*p >> (position * bits)) & ((1u << bits) - 1);
                a = index == uint32_t(transparentIndex) ? 0 : 255;
            }
            const uint32_t r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
            const uint32_t keep = 0xFFu << lowBitsIgnored & 0xFF;
            if ((r & keep) != (e[0] & keep) || (g & keep) != (e[1] & keep) || (b & keep) != (e[2] & keep) ||
                (compareAlpha && a != e[3]))
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << "): " << r << "," << g << ","
                                                     << b << "," << a << " expected " << int(e[0]) << "," << int(e[1])
                                                     << "," << int(e[2]) << "," << int(e[3]);
        }
    return ::testing::AssertionSuccess();
}
