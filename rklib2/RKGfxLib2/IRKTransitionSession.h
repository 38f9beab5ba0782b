#pragma once
// A running transition: it stands in its group's parent in place of the
// group, keeps the outgoing picture and composes both pictures through its
// blocks on every frame.
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKRect.h"

class IRKAlphaSurface;
class IRKGfxDrawContextGroup;
class IRKGfxDrawContextHost;
class IRKGfxSurface;
class IRKTransitionBlock;

inline constexpr RKGUID CLSID_RKTransitionSession = RKMakeGUID("{D208DA0E-3A0D-4077-8B34-F2AA7D1744FE}");
inline constexpr RKGUID IID_IRKTransitionSession = RKMakeGUID("{EDB7C060-DAF7-4108-AB5E-C74B5341F37E}");

class IRKTransitionSession : public virtual IRKUnknown {
public:
    // Begins the transition of the group from the old picture over the
    // duration; rect null takes the group's surface rectangle; easing is the
    // timing curve (1 none).
    virtual void Start(IRKGfxDrawContextGroup* group, IRKGfxSurface* oldPicture, uint32_t durationMs, int32_t kind,
                       IRKUnknown* owner, int32_t background, const RKRect* rect, bool clipToRect,
                       bool noOldPicture, int32_t easing) = 0;
    // Moves the running transition onto another group.
    virtual void AttachDrawContext(IRKGfxDrawContextGroup* group, IRKGfxSurface* oldPicture, bool noOldPicture,
                                   int32_t kind) = 0;
    virtual void End() = 0;
    // Steps the blocks to the time (multimedia-timer ms); true while running.
    virtual bool Update(uint32_t now) = 0;
    // The group or its host asked for a redraw since the last attach.
    virtual bool NeedsRedraw() = 0;
    // Takes a block into the transition; the session holds its own reference.
    virtual void AddBlock(IRKTransitionBlock* block) = 0;
    virtual void InvalidateRect(const RKRect& rect) = 0;
    virtual uint32_t GetDuration() = 0;
    virtual int32_t GetKind() = 0;
    // Only 2 and 8 are taken.
    virtual void SetKind(int32_t kind) = 0;
    virtual IRKGfxDrawContextHost* GetDrawContextHost() = 0;
    virtual int32_t GetOpacity() = 0;
    virtual IRKGfxSurface* GetOldPicture(RKInterfacePtr<IRKGfxSurface>& out) = 0;
    // A mask over the transition rectangle, made on the first request.
    virtual IRKAlphaSurface* GetAlphaSurface(RKInterfacePtr<IRKAlphaSurface>& out) = 0;

protected:
    ~IRKTransitionSession() = default;
};
