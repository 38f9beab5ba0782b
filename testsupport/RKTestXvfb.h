#pragma once
// The bound of every wait of a real-window test, in milliseconds: the
// build's RK_XVFB_BOUND seconds (longer under the sanitizers), one minute
// when the test runs without it; and a screen pixel of the Xvfb.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline uint32_t RKTestXvfbBoundMs()
{
    const char* text = std::getenv("RK_XVFB_BOUND");
    const long seconds = text ? std::strtol(text, nullptr, 10) : 0;
    return uint32_t(seconds > 0 ? seconds : 60) * 1000u;
}

// The screen pixel at (x, y) as 0xRRGGBB, from the XWD file Xvfb keeps of its
// screen in folder (RK_XVFB_FBDIR).
inline bool RKTestXvfbPixel(const std::string& folder, int32_t x, int32_t y, uint32_t& rgb)
{
    const std::vector<uint8_t> b = [&] {
        std::ifstream in(folder + "/Xvfb_screen0", std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }();
    if (b.size() < 100)
        return false;
    auto be32 = [&](size_t at) {
        return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
    };
    const uint32_t header = be32(0), width = be32(16), height = be32(20), order = be32(28);
    const uint32_t bits = be32(44), stride = be32(48), colours = be32(76);
    if (bits != 32 || uint32_t(x) >= width || uint32_t(y) >= height)
        return false;
    const size_t at = header + size_t(colours) * 12 + size_t(y) * stride + size_t(x) * 4;
    if (at + 4 > b.size())
        return false;
    const uint32_t p = order == 0 ? (b[at] | (b[at + 1] << 8) | (b[at + 2] << 16))
                                  : ((b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3]);
    rgb = p & 0xFFFFFFu;
    return true;
}
