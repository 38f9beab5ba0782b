#pragma once
// The mapper base: runs the span walk of a map brush's area through the
// thread's polygon renderer.
#include "rklib2/RKGfxLib2/RKGfxSpanContext.h"
#include "rklib2/RKUtil2/RKUnknown.h"

inline constexpr RKGUID IID_IRKGfxMapBase = RKMakeGUID("{5EA0FA14-D1C6-49C2-8335-8C6B5D423D87}");

class IRKPolygonRenderer;

class IRKGfxMapBase : public virtual IRKUnknown {
public:
    // Fills the context's area through the routine. The flag selects a
    // reserved alpha-row routine that the walk never calls.
    virtual void Run(RKGfxSpanContext* context, RKGfxSpanRoutine routine, bool reserved) = 0;

protected:
    ~IRKGfxMapBase() = default;
};

class RKGfxMapBase : public RKUnknown, public virtual IRKGfxMapBase {
public:
    RKGfxMapBase();
    ~RKGfxMapBase() override;

    bool QueryInterface(RKREFIID iid, void** out) override;
    void Run(RKGfxSpanContext* context, RKGfxSpanRoutine routine, bool reserved) override;

    // Calls of the routine in the last Run (for the walk's tests).
    int32_t GetLastRoutineCalls() const { return m_lastCalls; }

protected:
    IRKPolygonRenderer* m_renderer = nullptr;
    int32_t m_lastCalls = 0;
};
