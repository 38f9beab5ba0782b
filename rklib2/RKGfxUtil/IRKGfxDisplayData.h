#pragma once
// How an object's display differs from its plain state: an ordered list of
// alpha, scale, rotation and translation entries and a base alpha level.
#include <cstdint>
#include <list>

#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKFloatRect.h"

class RKGfxTransform;
class RKGfxTransformChain;

inline constexpr RKGUID IID_IRKGfxDisplayData = RKMakeGUID("{5C2E9A41-7B3D-4F86-A1D2-93E4B07C6F18}");

struct RKGfxDisplayDataEntry {
    // Bits 0-3 the kind (1 alpha, 2-4 x/y/z scale, 5-7 rotation about x/y/z,
    // 8-10 x/y/z translation); bits 4-7 the reference rectangle (0x10 .. 0x40);
    // bits 8-11 the relative mode (0x100 .. 0x800); bit 12 counts towards the
    // measured distance.
    uint32_t code = 0;
    // 1 t^2, 2 t (2 - t), 3 1 - cos(1.57 t), 4 sin(1.57 t),
    // 5 t - 0.63661975 sin(1.5707963 t), otherwise t.
    int32_t easing = 0;
    float value = 0.0f;
};

using RKGfxDisplayDataEntries = std::list<RKGfxDisplayDataEntry>;

// What relative entries are measured against.
struct RKGfxDisplayFrame {
    float referenceX = 0.0f;
    float referenceY = 0.0f;
    RKFloatRect rects[4];
};

class IRKGfxDisplayData : public virtual IRKUnknown {
public:
    virtual const RKGfxDisplayDataEntries& GetEntries() const = 0;
    virtual RKGfxDisplayDataEntries& GetEntries() = 0;
    // Resolves relative entries of both lists in place against the frame;
    // true with the distance the change travels when a counted pair resolved.
    virtual bool Resolve(IRKGfxDisplayData* partner, const RKGfxDisplayFrame& frame, float* distance) = 0;
    virtual void AddTranslation(const float* x, const float* y, const float* z) = 0;
    virtual void Interpolate(IRKGfxDisplayData* partner, RKGfxTransform& transform, int32_t* alpha, float t) = 0;
    virtual void InterpolateToChain(IRKGfxDisplayData* partner, RKGfxTransformChain& chain, int32_t* alpha,
                                    float t) = 0;
    virtual void Apply(RKGfxTransform& transform, int32_t* alpha, int32_t unused) = 0;
    virtual void ApplyToChain(RKGfxTransformChain& chain, int32_t* alpha, int32_t unused) = 0;
    // A new copy; the out pointer takes its one reference.
    virtual void Clone(IRKGfxDisplayData** out) = 0;

protected:
    ~IRKGfxDisplayData() = default;
};
