#pragma once
// The component behind IRKThemeManager (class CLSID_RKThemeManager). The theme
// library's state is process-wide; used on the player thread.
#include "platform/RKSysTheme.h"
#include "rklib2/RKUtil2/IRKThemeManager.h"
#include "rklib2/RKUtil2/RKUnknown.h"

class RKThemeManager : public RKUnknown, public virtual IRKThemeManager {
public:
    RKThemeManager() = default;
    // Unloads the theme library for the whole process and closes this
    // manager's button theme.
    ~RKThemeManager() override;

    bool QueryInterface(RKREFIID iid, void** out) override;

    bool Init() override;
    bool IsThemed() override;
    int32_t DrawButtonBackground(RKSysThemeDC dc, const RKRect* rect, int32_t state) override;
    uint32_t GetColour(int32_t state, int32_t property) override;

    // The classic colour of a property, RK_NO_THEME_COLOUR for others.
    static uint32_t GetClassicColour(int32_t property);

private:
    RKSysThemeHandle OpenThemeData(RKSysThemeWindow window, const char* classList);
    int32_t CloseThemeData(RKSysThemeHandle theme);
    int32_t DrawThemeBackground(RKSysThemeHandle theme, RKSysThemeDC dc, int32_t part, int32_t state,
                                const RKSysRect* rect, const RKSysRect* clip);
    int32_t GetThemeColor(RKSysThemeHandle theme, int32_t part, int32_t state, int32_t property, uint32_t* colour);

    RKSysThemeHandle m_buttonTheme = nullptr;
};

// Creator for the base library's class table.
IRKUnknown* RKCreateThemeManager(void* argument);
