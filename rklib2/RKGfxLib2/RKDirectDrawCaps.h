#pragma once
// The capabilities of a display device, and the questions the library asks
// of them per pair of memories (0 system, 1 video, 2 non-local video).
#include <cstdint>

#include "platform/RKSysDirectDraw.h"

class RKDirectDrawCaps {
public:
    RKSysDDCaps caps;

    // The blit word and the effect word of a (source, destination) pair; 0
    // for pairs the device does not describe.
    uint32_t GetBltCaps(int32_t source, int32_t destination) const;
    uint32_t GetFXCaps(int32_t source, int32_t destination) const;
    // Blits between the two memories can shrink and stretch both ways.
    bool GetStretchBltCaps(int32_t source, int32_t destination) const;
};
