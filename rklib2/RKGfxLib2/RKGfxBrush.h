#pragma once
// The common part of every brush: the thread's polygon renderer and the
// fill the brush paints.
#include "rklib2/RKGfxLib2/IRKGfxBrush.h"
#include "rklib2/RKUtil2/RKUnknown.h"

class IRKPolygonRenderer;

class RKGfxBrush : public RKUnknown, public virtual IRKGfxBrush {
public:
    RKGfxBrush();
    ~RKGfxBrush() override;

    bool QueryInterface(RKREFIID iid, void** out) override;

    IRKPolygonRenderer* GetRenderer() const { return m_renderer; }

protected:
    // Null when no application or no drawing module gives one: the brush
    // then draws nothing.
    IRKPolygonRenderer* m_renderer = nullptr;
    RKInterfacePtr<IRKGfxFill> m_fill;
};
