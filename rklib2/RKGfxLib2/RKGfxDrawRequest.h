#pragma once
// What one draw call must paint: the region to update, the parts of it that
// lie under translucent (layer 1) and opaque (layer 2) content in front,
// and the opacity (0 draws nothing, 255 is opaque). An empty layer region
// stands for none.
#include <cstdint>

#include "rklib2/RKGfxUtil/RKGfxRegion.h"

class RKGfxDrawRequest {
public:
    RKGfxDrawRequest() = default;
    RKGfxDrawRequest(const RKGfxRegion& region, int32_t opacityValue) : updateRegion(region), opacity(opacityValue) {}

    RKGfxRegion updateRegion;
    RKGfxRegion layer1Region;
    RKGfxRegion layer2Region;
    int32_t opacity = 255;
};
