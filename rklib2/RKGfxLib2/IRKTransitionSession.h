#pragma once
// A running transition among the screen's children.
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKRect.h"

class IRKGfxDrawContextGroup;
class IRKGfxSurface;
class IRKTransitionBlock;

inline constexpr RKGUID CLSID_RKTransitionSession = RKMakeGUID("{D208DA0E-3A0D-4077-8B34-F2AA7D1744FE}");
inline constexpr RKGUID IID_IRKTransitionSession = RKMakeGUID("{EDB7C060-DAF7-4108-AB5E-C74B5341F37E}");

class IRKTransitionSession : public virtual IRKUnknown {
public:
    // The picture the transition shows, or null.
    virtual void GetPicture(RKInterfacePtr<IRKGfxSurface>& out) = 0;
    // Begins the transition of the group from the old picture (null with
    // noOldPicture) over the duration; easing is the timing curve.
    virtual void Start(IRKGfxDrawContextGroup* group, IRKGfxSurface* oldPicture, uint32_t durationMs, int32_t kind,
                       IRKGfxSurface* owner, int32_t background, const RKRect* rect, bool clipToRect,
                       bool noOldPicture, int32_t easing) = 0;
    // Moves the running transition onto another group.
    virtual void AttachDrawContext(IRKGfxDrawContextGroup* group, IRKGfxSurface* oldPicture, bool noOldPicture,
                                   int32_t kind) = 0;
    virtual void End() = 0;
    // Draws the frame for the time; true while the transition runs.
    virtual bool Update(uint32_t now) = 0;
    // A transition played on the page that must go on on the object.
    virtual bool NeedsRedraw() = 0;
    // Takes a block into the transition; the session holds its own reference.
    virtual void AddBlock(IRKTransitionBlock* block) = 0;
    virtual void InvalidateRect(const RKRect& rect) = 0;
    virtual uint32_t GetDuration() = 0;
    virtual int32_t GetKind() = 0;
    virtual void SetKind(int32_t kind) = 0;

protected:
    ~IRKTransitionSession() = default;
};
