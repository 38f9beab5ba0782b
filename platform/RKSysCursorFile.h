#pragma once
// Reader of cursor files: .cur (an icon directory of type 2 with hot spots,
// each image a DIB with its AND mask or a PNG) and .ani (a RIFF "ACON" form
// of such cursors with rates and a sequence). Sizes and counts are checked
// against the bytes present; a bad file gives an error text, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct RKSysCursorImage {
    int32_t width = 0;
    int32_t height = 0;
    int32_t hotX = 0;
    int32_t hotY = 0;
    std::vector<uint32_t> argb; // top-down, 0xAARRGGBB
};

struct RKSysCursorAnimation {
    std::vector<RKSysCursorImage> frames;
    std::vector<uint32_t> sequence;  // frame index per step
    std::vector<uint32_t> rates;     // per step, in 1/60 s
};

class RKSysCursorFile {
public:
    static constexpr int32_t kMaxSide = 256;
    static constexpr uint32_t kMaxFrames = 1024;

    // The largest image of a .cur (or .ico) file.
    static bool ReadCursor(const uint8_t* data, size_t size, RKSysCursorImage& image, std::string& error);
    static bool ReadAnimated(const uint8_t* data, size_t size, RKSysCursorAnimation& animation, std::string& error);
    // Either form, by its first bytes.
    static bool Read(const uint8_t* data, size_t size, RKSysCursorAnimation& animation, std::string& error);
};
