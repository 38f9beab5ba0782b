#pragma once
// What every vector-animation movie object offers: a position and an index
// in its movie's object table; and what makes one drawable.
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKFloatRect.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKPoint.h"

class IRKGfxDrawTarget;
class IRKVAMorphBase;
class RKGfxObjectRect;
class RKGfxPolygonDrawData;
class RKGfxTransformChain;

inline constexpr RKGUID IID_IRKVAObject = RKMakeGUID("{51776F26-99E0-488F-B120-492F01FC3109}");
inline constexpr RKGUID IID_IRKVADrawObject = RKMakeGUID("{BB8B2D0D-987D-40AC-9C78-6595936BB1FE}");
inline constexpr RKGUID IID_IRKVAMorphBase = RKMakeGUID("{0680524D-625C-4F01-BBA9-1BF9DB4E0890}");

// An iteration place: 0 at the end.
using RKVAPosition = intptr_t;

class IRKVAObject : public virtual IRKUnknown {
public:
    virtual void SetPosition(const RKFloatPoint& p) = 0;
    virtual const RKFloatPoint* GetPosition() = 0;
    virtual RKFloatRect* GetBounds() = 0;
    virtual int32_t GetIndex() = 0;
    virtual void SetIndex(int32_t index) = 0;

protected:
    ~IRKVAObject() = default;
};

class IRKVADrawObject : public virtual IRKVAObject {
public:
    virtual int32_t GetLayer() = 0;
    virtual void SetLayer(int32_t layer) = 0;
    // parent places the object, local is the caller's own chain (applied
    // after it); ratio goes to the colour morphs; data may be null.
    virtual void Draw(IRKGfxDrawTarget* target, const RKGfxTransformChain* local, const RKGfxTransformChain* parent,
                      float ratio, RKGfxPolygonDrawData* data) = 0;
    virtual void GetObjectRect(RKGfxObjectRect* out) = 0;
    virtual void AddChild(const RKInterfacePtr<IRKVAObject>& child) = 0;
    virtual RKVAPosition GetFirstChildPosition() = 0;
    // No reference is added for the caller.
    virtual IRKVAObject* GetNextChild(RKVAPosition& position) = 0;
    virtual void SetAttribute(const RKInterfacePtr<IRKUnknown>& attribute) = 0;
    virtual const RKInterfacePtr<IRKUnknown>* GetAttribute() = 0;
    // At the head of the morphs.
    virtual void AddMorph(IRKVAMorphBase* morph) = 0;
    // What the owners store here is theirs; pointer-sized on every side.
    virtual void SetOwnerValues(intptr_t b, const intptr_t& a) = 0;
    virtual intptr_t GetOwnerValues(intptr_t* a) = 0;

protected:
    ~IRKVADrawObject() = default;
};

class IRKVAMorphBase : public virtual IRKUnknown {
public:
    // False when the object offers nothing the morph can change.
    virtual bool Attach(const RKInterfacePtr<IRKVADrawObject>& object) = 0;
    virtual void Apply(const float* ratio) = 0;

protected:
    ~IRKVAMorphBase() = default;
};
