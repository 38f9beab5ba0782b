#pragma once
// Push-button backgrounds and colours in the system's visual style when there
// is one; otherwise callers draw the classic way with the colours answered.
#include <cstdint>

#include "platform/RKSysTheme.h"
#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKRect.h"

inline constexpr RKGUID IID_IRKThemeManager = RKMakeGUID("{5AE1BCFC-749B-4D69-BAD0-416EAC11B0D4}");

// A colour property with no colour (COLORREF values are 0x00BBGGRR).
constexpr uint32_t RK_NO_THEME_COLOUR = 0xFFFFFFFFu;

class IRKThemeManager : public virtual IRKUnknown {
public:
    // Finds and opens the visual styles; always true.
    virtual bool Init() = 0;
    virtual bool IsThemed() = 0;
    // state: 0 normal, 1 pressed, 2 hot. Not themed: draws nothing and answers 0.
    virtual int32_t DrawButtonBackground(RKSysThemeDC dc, const RKRect* rect, int32_t state) = 0;
    // The colour of the push button's property (3804, 3805, 3821, 3822, 3823 ...),
    // or RK_NO_THEME_COLOUR.
    virtual uint32_t GetColour(int32_t state, int32_t property) = 0;

protected:
    ~IRKThemeManager() = default;
};
