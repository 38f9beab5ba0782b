#pragma once
// A draw context holding others, ordered by depth.
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"

class IRKGfxDrawContext;
class IRKGfxGetObjectSize;

inline constexpr RKGUID IID_IRKGfxDrawContextGroup = RKMakeGUID("{DEF77FD9-0EE4-4BF2-AD3C-D7064A0CC256}");
inline constexpr RKGUID CLSID_RKGfxDrawContextGroup = RKMakeGUID("{4E4E967B-CA95-4058-929E-AFBFE51C85FD}");

enum : int32_t {
    RKGfxGroupDirect = 0,
    RKGfxGroupDirectClipped = 1,
    RKGfxGroupBuffered = 2,
    RKGfxGroupBufferedClipped = 3,
    RKGfxGroupTransformed = 4,
    RKGfxGroupTransformedClipped = 5,
};

class IRKGfxDrawContextGroup : public virtual IRKUnknown {
public:
    // Positions walk from the back-most child toward the front.
    virtual void* GetFirstChildPosition() = 0;
    virtual IRKGfxDrawContext* GetNextChild(void*& position) = 0;
    virtual IRKGfxDrawContext* GetChildAbove(IRKGfxDrawContext* child) = 0;
    virtual IRKGfxDrawContext* GetChildBelow(IRKGfxDrawContext* child) = 0;
    virtual void AddChild(IRKGfxDrawContext* child) = 0;
    virtual void AddChildBehind(IRKGfxDrawContext* child) = 0;
    virtual void RemoveChild(IRKGfxDrawContext* child) = 0;
    virtual void AttachChild(IRKGfxDrawContext* child) = 0;
    virtual void ReplaceChild(IRKGfxDrawContext* oldChild, IRKGfxDrawContext* newChild) = 0;
    virtual bool CreateChildAndQuery(RKREFCLSID clsid, RKREFIID iid, void** out) = 0;
    virtual bool CreateChildContext(RKREFCLSID clsid, RKInterfacePtr<IRKGfxDrawContext>* out) = 0;
    virtual void Close() = 0;
    virtual void SetDepth(int16_t depth, bool invalidate) = 0;
    virtual void SetMode(int32_t mode) = 0;
    virtual int32_t GetMode() = 0;
    virtual void SetSizeSource(IRKGfxGetObjectSize* source) = 0;
    virtual void SetOpacity(uint8_t opacity) = 0;
    virtual uint8_t GetOpacity() = 0;
    virtual void RenderBuffer() = 0;
    virtual bool AlphaOverlaps(IRKGfxDrawContextGroup* other) = 0;
    virtual void BeginBackgroundCopy() = 0;
    virtual void EndBackgroundCopy() = 0;
    virtual void SetAnimationMode() = 0;
    virtual void ClearAnimationMode() = 0;
    virtual void CreateSecondSurface() = 0;
    virtual void ReleaseSecondSurface() = 0;
    virtual void SetNoAlphaFill(bool off) = 0;
    virtual void SetBanding(bool on, int32_t bandHeight, int32_t bandIndex) = 0;
    // While held, what the children mark is gathered and passed on when the
    // last hold ends (nested holds count), once, as one region.
    virtual void HoldInvalidation(bool hold) = 0;

protected:
    ~IRKGfxDrawContextGroup() = default;
};
