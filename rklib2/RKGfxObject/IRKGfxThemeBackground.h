#pragma once
// The themed push-button face's settings: the theme manager that draws it
// (kept alive by the caller) and the button's state.
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"

class IRKThemeManager;

inline constexpr RKGUID IID_IRKGfxThemeBackground = RKMakeGUID("{E007BCC7-D38D-408A-B1FA-3CE0A8ECAC9F}");

class IRKGfxThemeBackground : public virtual IRKUnknown {
public:
    // State 1 pressed, 2 hot, anything else normal; nothing is repainted.
    virtual void SetTheme(IRKThemeManager* manager, uint16_t state) = 0;

protected:
    ~IRKGfxThemeBackground() = default;
};
