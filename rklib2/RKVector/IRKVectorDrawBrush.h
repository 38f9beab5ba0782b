#pragma once
// The brush half of the vector drawer: holds the brush description whose
// fill paints every area, and a fill of its own.
#include "rklib2/RKGfxLib2/IRKGfxFill.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKVector/IRKPolygon.h"
#include "rklib2/RKVector/IRKVectorProperties.h"

inline constexpr RKGUID IID_IRKVectorDrawBrush = RKMakeGUID("{AB65B7D1-7B68-4C38-8DE1-76049872B87E}");
inline constexpr RKGUID CLSID_RKVectorDrawBrush = RKMakeGUID("{7CC625B1-F415-4416-9BC3-E03AC3B97C59}");

class IRKVectorDrawBrush : public virtual IRKUnknown {
public:
    virtual RKInterfacePtr<IRKVectorBrushProperties>& GetProperties() = 0;
    virtual void SetProperties(const RKInterfacePtr<IRKVectorBrushProperties>& properties) = 0;
    virtual RKInterfacePtr<IRKGfxFill>* GetFill() = 0;
    virtual RKInterfacePtr<IRKGfxFill>* GetFillAgain() = 0;
    virtual void SetFill(const RKInterfacePtr<IRKGfxFill>& fill) = 0;
    // Takes the other brush's fill values; nothing when either holds no fill.
    virtual void CopyFillFrom(const RKInterfacePtr<IRKVectorDrawBrush>& other) = 0;
    // The area of a brush is the polygon itself.
    virtual void GetOutline(RKInterfacePtr<IRKPolygon>& output, const RKInterfacePtr<IRKPolygon>& input) = 0;

protected:
    ~IRKVectorDrawBrush() = default;
};
