#include "rklib2/RKUtil2/RKThemeManager.h"

#include <new>

#include "rklib2/RKUtil2/RKAnsiToWide.h"

namespace {

// Process-wide, as the theme library is.
bool g_commonControls6 = false;
bool g_libraryLoaded = false;
bool g_functionsAvailable = false;
bool g_themed = false;
RKSysThemeFunctions g_functions{};

constexpr int32_t kPushButtonPart = 1;

int32_t ThemeState(int32_t state)
{
    return state == 1 ? 3 : state == 2 ? 2 : 1; // pressed, hot, normal
}

} // namespace

RKThemeManager::~RKThemeManager()
{
    if (g_libraryLoaded) {
        // Close before the library goes, while its functions are still there.
        if (m_buttonTheme)
            CloseThemeData(m_buttonTheme);
        RKSysUnloadThemeLibrary();
        g_libraryLoaded = false;
    }
    g_functionsAvailable = false;
    m_buttonTheme = nullptr;
}

bool RKThemeManager::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKThemeManager))
        return Answer(static_cast<IRKThemeManager*>(this), out);
    return RKUnknown::QueryInterface(iid, out);
}

bool RKThemeManager::Init()
{
    g_commonControls6 = RKSysGetCommonControlsVersion() >= 6;
    if (g_commonControls6 && !g_functionsAvailable) {
        RKSysThemeFunctions f{};
        if (RKSysLoadThemeLibrary(f)) {
            g_libraryLoaded = true;
            if (f.openThemeData && f.closeThemeData && f.drawThemeBackground && f.getThemeColor && f.isAppThemed &&
                f.isThemeActive) {
                g_functions = f;
                g_functionsAvailable = true;
            } else {
                RKSysUnloadThemeLibrary();
                g_libraryLoaded = false;
            }
        }
    }
    g_themed = g_functionsAvailable && g_functions.isAppThemed() && g_functions.isThemeActive();
    if (g_themed && !m_buttonTheme) {
        // The layer has no hidden button window to open the theme on; the
        // theme is opened for the class alone.
        m_buttonTheme = OpenThemeData(nullptr, "BUTTON");
    }
    return true;
}

bool RKThemeManager::IsThemed()
{
    return g_themed;
}

int32_t RKThemeManager::DrawButtonBackground(RKSysThemeDC dc, const RKRect* rect, int32_t state)
{
    if (!g_themed || !rect)
        return 0;
    RKSysRect r{rect->left, rect->top, rect->right, rect->bottom};
    return DrawThemeBackground(m_buttonTheme, dc, kPushButtonPart, ThemeState(state), &r, &r);
}

uint32_t RKThemeManager::GetColour(int32_t state, int32_t property)
{
    if (!g_themed)
        return GetClassicColour(property);
    uint32_t colour = 0;
    if (GetThemeColor(m_buttonTheme, kPushButtonPart, ThemeState(state), property, &colour) != RK_S_OK)
        return RK_NO_THEME_COLOUR;
    return colour;
}

uint32_t RKThemeManager::GetClassicColour(int32_t property)
{
    switch (property) {
    case 3804: return 0xE2EFF1;
    case 3805: return 0xFFFFFF;
    case 3821: return 0xF5F1F0;
    case 3822: return 0x743C00;
    case 3823: return 0x58C4FA;
    default: return RK_NO_THEME_COLOUR;
    }
}

RKSysThemeHandle RKThemeManager::OpenThemeData(RKSysThemeWindow window, const char* classList)
{
    if (!g_functionsAvailable)
        return nullptr;
    RKAnsiToWide wide(classList);
    return g_functions.openThemeData(window, wide.Get());
}

int32_t RKThemeManager::CloseThemeData(RKSysThemeHandle theme)
{
    if (!g_functionsAvailable || !theme)
        return RK_E_FAIL;
    return g_functions.closeThemeData(theme);
}

int32_t RKThemeManager::DrawThemeBackground(RKSysThemeHandle theme, RKSysThemeDC dc, int32_t part, int32_t state,
                                            const RKSysRect* rect, const RKSysRect* clip)
{
    if (!g_functionsAvailable || !theme)
        return RK_E_FAIL;
    return g_functions.drawThemeBackground(theme, dc, part, state, rect, clip);
}

int32_t RKThemeManager::GetThemeColor(RKSysThemeHandle theme, int32_t part, int32_t state, int32_t property,
                                      uint32_t* colour)
{
    if (!g_functionsAvailable || !theme)
        return RK_E_FAIL;
    return g_functions.getThemeColor(theme, part, state, property, colour);
}

IRKUnknown* RKCreateThemeManager(void*)
{
    RKThemeManager* manager = new (std::nothrow) RKThemeManager;
    return manager ? static_cast<IRKUnknown*>(manager) : nullptr;
}
