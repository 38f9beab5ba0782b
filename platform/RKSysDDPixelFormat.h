#pragma once
// DirectDraw's DDPIXELFORMAT as the display-device layer reports it
// (32 bytes; the members a pixel format is read from).
#include <cstdint>

struct RKSysDDPixelFormat {
    uint32_t dwSize;
    uint32_t dwFlags;
    uint32_t dwFourCC;
    uint32_t dwRGBBitCount; // also the YUV bit count
    uint32_t dwRBitMask;
    uint32_t dwGBitMask;
    uint32_t dwBBitMask;
    uint32_t dwRGBAlphaBitMask;
};
static_assert(sizeof(RKSysDDPixelFormat) == 32, "DDPIXELFORMAT is 32 bytes");

constexpr uint32_t RKSYS_DDPF_ALPHAPIXELS = 0x00000001;
constexpr uint32_t RKSYS_DDPF_FOURCC = 0x00000004;
constexpr uint32_t RKSYS_DDPF_PALETTEINDEXED8 = 0x00000020;
constexpr uint32_t RKSYS_DDPF_RGB = 0x00000040;
