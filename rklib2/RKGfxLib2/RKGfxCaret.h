#pragma once
// The blinking text-insertion mark: one inverted line toggled at the
// system's caret blink rate.
#include "rklib2/RKGfxLib2/IRKGfxCaret.h"
#include "rklib2/RKGfxLib2/RKGfxDrawContext.h"
#include "rklib2/RKUtil2/RKUpdateTarget.h"

class RKGfxCaret : public RKGfxDrawContext, public virtual IRKGfxCaret, public RKUpdateTarget {
public:
    RKGfxCaret(IRKGfxDrawContextParent* parent, IRKGfxSession* session);
    ~RKGfxCaret() override;

    bool QueryInterface(RKREFIID iid, void** out) override;

    void SetLine(const RKPoint& from, const RKPoint& to) override;
    void GetLine(RKPoint& from, RKPoint& to) override;
    void Show(bool blink) override;
    void Hide(bool stopBlink) override;
    void SetWidth(int32_t width) override;

    void GetBounds(RKRect& out) override;
    void Draw(IRKGfxDrawTarget* target, const RKGfxDrawRequest& request) override;
    void ReleaseSurfaces(uint32_t) override {}
    void Update(uint32_t flags) override;
    // The scheduled update keeps its own name.
    using RKUpdateTarget::Update;

    bool UpdateScheduled(uint32_t time, uint32_t& next) override;

    bool GetBlinkPhase() const { return m_phase; }

private:
    void InvalidateBounds();

    bool m_phase = false;
    int32_t m_width = 2;
    RKPoint m_from;
    RKPoint m_to;
};
