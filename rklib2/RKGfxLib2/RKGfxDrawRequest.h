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
    // For a context that writes its own alpha: it is drawn straight onto the
    // final target. Not copied with the request.
    bool straightToTarget = false;

    RKGfxDrawRequest(const RKGfxDrawRequest& other)
        : updateRegion(other.updateRegion), layer1Region(other.layer1Region), layer2Region(other.layer2Region),
          opacity(other.opacity)
    {
    }
    RKGfxDrawRequest& operator=(const RKGfxDrawRequest&) = default;
};
