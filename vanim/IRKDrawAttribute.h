#pragma once
// What a draw object's attribute must offer the movie objects: a state made
// from it, which takes the attribute of a draw and the letter's transform.
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"

class RKGfxTransformChain;
class IRKDrawAttributeState;

inline constexpr RKGUID IID_IRKDrawAttribute = RKMakeGUID("{6E0B7C52-31D4-4A8F-9C2E-5B7D18F3A640}");
inline constexpr RKGUID IID_IRKDrawAttributeState = RKMakeGUID("{A41F2D96-0C7B-4E35-8D61-F29C3B57E804}");

class IRKDrawAttribute : public virtual IRKUnknown {
public:
    virtual void CreateState(RKInterfacePtr<IRKDrawAttributeState>& out, int32_t flag) = 0;

protected:
    ~IRKDrawAttribute() = default;
};

class IRKDrawAttributeState : public virtual IRKUnknown {
public:
    virtual void SetAttribute(IRKUnknown* attribute, int32_t flag) = 0;
    virtual void SetTransform(const RKGfxTransformChain& chain) = 0;

protected:
    ~IRKDrawAttributeState() = default;
};
