#pragma once
// Visual styles (themed drawing of controls), in the shape of the original
// system's theme library. This system has no visual-style service: unless a
// provider is installed (a display layer that draws styles, or a test), the
// theme library does not load, and callers draw in the classic way.
#include <cstdint>

#include "platform/RKSysRect.h"

// Opaque handles: an open theme, a device context and a window of the layer.
struct RKSysThemeTag;
using RKSysThemeHandle = RKSysThemeTag*;
struct RKSysThemeDCTag;
using RKSysThemeDC = RKSysThemeDCTag*;
struct RKSysThemeWindowTag;
using RKSysThemeWindow = RKSysThemeWindowTag*;

// Results in the original system's encoding (HRESULT).
constexpr int32_t RK_S_OK = 0;
constexpr int32_t RK_E_FAIL = static_cast<int32_t>(0x80004005u);

// The six entry points of a theme library.
struct RKSysThemeFunctions {
    RKSysThemeHandle (*openThemeData)(RKSysThemeWindow window, const char16_t* classList);
    int32_t (*closeThemeData)(RKSysThemeHandle theme);
    int32_t (*drawThemeBackground)(RKSysThemeHandle theme, RKSysThemeDC dc, int32_t part, int32_t state,
                                   const RKSysRect* rect, const RKSysRect* clip);
    int32_t (*getThemeColor)(RKSysThemeHandle theme, int32_t part, int32_t state, int32_t property,
                             uint32_t* colour);
    int32_t (*isAppThemed)();
    int32_t (*isThemeActive)();
};

// The major version of the common controls (the original system's version 6
// is the one with visual styles); 0 when unknown.
uint32_t RKSysGetCommonControlsVersion();

// Loads the theme library and looks up its entry points; false (functions
// cleared) when there is none.
bool RKSysLoadThemeLibrary(RKSysThemeFunctions& functions);
void RKSysUnloadThemeLibrary();

// Installs (or with null removes) a theme provider and the common controls
// version to report with it.
void RKSysSetThemeProvider(const RKSysThemeFunctions* provider, uint32_t commonControlsVersion = 6);
