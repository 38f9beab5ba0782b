#pragma once
// What a player hands the objects it draws: a copy of the draw request (the
// clip in its update region, the opacity) and the attribute of the object.
#include "rklib2/RKGfxLib2/RKGfxDrawRequest.h"
#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"

class RKGfxPolygonDrawData {
public:
    explicit RKGfxPolygonDrawData(const RKGfxDrawRequest& context) : drawState(context) {}
    RKGfxPolygonDrawData(const RKGfxPolygonDrawData& other) = default;
    RKGfxPolygonDrawData& operator=(const RKGfxPolygonDrawData& other) = default;
    virtual ~RKGfxPolygonDrawData() = default;

    RKGfxDrawRequest drawState;
    RKInterfacePtr<IRKUnknown> attribute;
};
