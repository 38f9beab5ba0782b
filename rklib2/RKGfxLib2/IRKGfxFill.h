#pragma once
// A fill: the stored description of how an area is painted.
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"

inline constexpr RKGUID IID_IRKGfxFill = RKMakeGUID("{0934FD4B-84E3-41DE-8FE5-99E27AAEB1D9}");

class IRKGfxBrush;

class IRKGfxFill : public virtual IRKUnknown {
public:
    virtual void CopyFrom(IRKGfxFill* other) = 0;
    virtual void Clone(RKInterfacePtr<IRKGfxFill>& out) = 0;
    virtual void Interpolate(RKInterfacePtr<IRKGfxFill>& out, IRKGfxFill* other, double t) = 0;
    virtual bool IsEqual(IRKGfxFill* other) = 0;
    virtual void CreateBrush(RKInterfacePtr<IRKGfxBrush>& out) = 0;
    virtual void SetModeValue(const int32_t& value) = 0;
    virtual int32_t GetModeValue() = 0;
    virtual void SetStoredValue(const int32_t& value) = 0;
    virtual int32_t GetStoredValue() = 0;
    virtual void SetInvert(uint8_t invert) = 0;
    virtual bool ReservedQuery() = 0;
    virtual void SetOpacity(uint8_t opacity) = 0;
    virtual uint8_t GetOpacity() = 0;
    virtual void SetOpacityLock(uint8_t locked) = 0;
    virtual void SetCompactForm(uint8_t compact) = 0;
    virtual void SetPolygonPreTransformed(uint8_t value) = 0;
    virtual uint8_t GetPolygonPreTransformed() = 0;

protected:
    ~IRKGfxFill() = default;
};
