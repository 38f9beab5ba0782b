#pragma once
// One effect of a transition over part of its area and of its time.
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKRect.h"

class IRKGfxDrawTarget;
class IRKGfxSurface;
class IRKTransitionSession;
class RKGfxRegion;

inline constexpr RKGUID IID_IRKTransitionBlock = RKMakeGUID("{95B2BF5B-2444-4F31-8D65-3CAC2823411B}");

class IRKTransitionBlock : public virtual IRKUnknown {
public:
    virtual void Begin(const RKRect& oldRect, const RKRect& newRect, int32_t kind) = 0;
    // Draws from picture into target (null: nowhere) inside the region;
    // behind is the session's first pass.
    virtual void Draw(IRKGfxSurface* picture, IRKGfxSurface* other, IRKGfxDrawTarget* target,
                      const RKGfxRegion& region, bool behind) = 0;
    // Steps to elapsed ms from the session's start; true while running.
    virtual bool Update(uint32_t elapsed) = 0;
    virtual void SetRects(const RKRect& oldRect, const RKRect& newRect) = 0;
    virtual void SetKind(int32_t kind) = 0;
    virtual int32_t GetStartTime() = 0;
    virtual int32_t GetEndTime() = 0;
    // The block's area in thousandths of the transition rectangle.
    virtual void SetArea(const RKRect& area) = 0;
    // Start and end in thousandths of the session's duration.
    virtual void SetStart(int32_t start) = 0;
    virtual void SetEnd(int32_t end) = 0;
    virtual void SetClipToArea(bool clip) = 0;
    virtual void SetSession(IRKTransitionSession* session) = 0;
    virtual bool IsFinished() = 0;
    // The block's area in its end state: the picture unchanged.
    virtual void DrawFinal(IRKGfxSurface* picture, IRKGfxDrawTarget* target, const RKGfxRegion& region,
                           int32_t flag) = 0;

protected:
    ~IRKTransitionBlock() = default;
};
