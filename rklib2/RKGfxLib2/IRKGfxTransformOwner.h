#pragma once
// A node with a transform and the cached chain from it to the root.
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKPoint.h"

class RKGfxTransform;
class RKGfxTransformChain;
class IRKGfxTransformChangeNotify;

inline constexpr RKGUID IID_IRKGfxTransformOwner = RKMakeGUID("{9DCAFC7E-1448-440A-8639-ECF2FB546127}");

class IRKGfxTransformOwner : public virtual IRKUnknown {
public:
    virtual RKGfxTransformChain* GetTransformChain() = 0;
    // The chain a child appends to its own.
    virtual RKGfxTransformChain* GetFullTransformChain() = 0;
    virtual RKGfxTransform* GetTransform() = 0;
    virtual void SetTransform(const RKGfxTransform& transform) = 0;
    virtual void OnTransformChanged(uint32_t changes) = 0;
    virtual void SetPosition(const RKFloatPoint& point) = 0;
    virtual void GetPosition(RKFloatPoint& out) = 0;
    virtual void SetTransformChangeNotify(IRKGfxTransformChangeNotify* listener) = 0;
    virtual void RemoveTransformChangeNotify(IRKGfxTransformChangeNotify* listener) = 0;

protected:
    ~IRKGfxTransformOwner() = default;
};
