#pragma once
// The visual-style face of a push button over the area, drawn by the theme
// manager. Upright it is drawn straight into the target; rotated or sheared
// it is drawn upright into the whole-area cache, which is then transformed.
#include <cstdint>

#include "rklib2/RKGfxObject/IRKGfxThemeBackground.h"
#include "rklib2/RKGfxObject/RKGfxObject.h"

class RKGfxThemeBackground : public RKGfxObject, public virtual IRKGfxThemeBackground {
public:
    RKGfxThemeBackground() = default;
    ~RKGfxThemeBackground() override = default;

    bool QueryInterface(RKREFIID iid, void** out) override;

    void SetTheme(IRKThemeManager* manager, uint16_t state) override
    {
        m_themeManager = manager;
        m_themeState = state;
    }
    void OnTransformChanged(uint32_t changes) override;

    uint16_t GetThemeState() const { return m_themeState; }

protected:
    void DrawRect(IRKGfxDrawTarget* target, const RKGfxTransformChain& chain, const RKRect& rect,
                  int32_t layer) override;

private:
    IRKThemeManager* m_themeManager = nullptr;
    uint16_t m_themeState = 0;
};

IRKUnknown* RKCreateGfxThemeBackground(void* argument);
