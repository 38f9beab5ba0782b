#pragma once
// The polygon drawable's interface: one shape with a pen and a brush
// description under a transform of its own; the owner announces the painted
// area after changing any of them.
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKVector/IRKPolygon.h"
#include "rklib2/RKVector/IRKVectorProperties.h"

class RKGfxTransformChain;

inline constexpr RKGUID IID_IRKGfxPolygon = RKMakeGUID("{6825F2A2-3C98-4D89-8ABC-A624FCD1365B}");

class IRKGfxPolygon : public virtual IRKUnknown {
public:
    virtual void SetTransform(const RKGfxTransformChain& chain) = 0;
    virtual void SetPolygon(IRKPolygon* polygon) = 0;
    virtual void SetPen(IRKVectorPenProperties* pen) = 0;
    virtual void SetBrush(IRKVectorBrushProperties* brush) = 0;
    virtual RKInterfacePtr<IRKVectorBrushProperties> GetBrush() = 0;
    virtual RKInterfacePtr<IRKVectorPenProperties> GetPen() = 0;
    virtual RKInterfacePtr<IRKUnknown> GetPolygonObject() = 0;
    virtual RKInterfacePtr<IRKPolygon> GetPolygon() = 0;
    // Recomputes the painted area, repaints every area announced so far and
    // tells the size listeners.
    virtual void UpdateArea(bool changed) = 0;
    virtual void RefreshCache() = 0;
    virtual void SetUserValue(int32_t value) = 0;

protected:
    ~IRKGfxPolygon() = default;
};
