#pragma once
// How an image is asked for: where it goes, its transparency and the
// option the bitmap kinds take.
#include <cstdint>

#include "rklib2/RKUtil2/RKRect.h"

struct PLXImageRequest {
    enum : uint32_t { NoTransparency = 0, TransparentColour = 1, TransparentIndex = 2 };

    RKRect targetRect{0, 0, -1, -1};
    uint32_t reserved1 = 1;
    uint32_t transparencyMode = NoTransparency;
    uint8_t transparentIndex = 0;
    uint32_t transparentColour = 0x00FF00FF;
    uint8_t transparencyByte = 0;
    uint8_t reserved2 = 1;
    uint32_t imageOption = 0;
};
