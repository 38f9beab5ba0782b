#pragma once
// A block that reveals through a growing shape.
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"

inline constexpr RKGUID IID_IRKShapeTransitionBlock = RKMakeGUID("{735F9E49-29AC-4927-A683-2BD305A21F6C}");
inline constexpr RKGUID CLSID_RKShapeTransitionBlock = RKMakeGUID("{CE7417FC-C568-4673-A96B-C8869117EFC5}");

class IRKShapeTransitionBlock : public virtual IRKUnknown {
public:
    virtual void SetShape(const int32_t* shape) = 0;
    virtual void SetGeometry(int16_t sharpness, int16_t vertices, int32_t rotation) = 0;
    virtual void SetBorder(int32_t width, int32_t colour) = 0;
    virtual void SetOptions(uint8_t unclipped, uint8_t inverse) = 0;

protected:
    ~IRKShapeTransitionBlock() = default;
};
