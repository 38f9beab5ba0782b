#pragma once
// The base library's own module: its class table and module getter. The
// application object registers it first, so it is asked last.
#include "rklib2/RKUtil2/IRKLibraryEntryPoint.h"

inline constexpr RKGUID CLSID_RKMiniHeapManager = RKMakeGUID("{D442F590-09C5-46C6-B094-346D9A240ADD}");
inline constexpr RKGUID CLSID_RKRandomNumberManager = RKMakeGUID("{570B8EB4-B237-42DD-8D7D-69B00C233F98}");
inline constexpr RKGUID CLSID_RKUndoList = RKMakeGUID("{0A5EE880-BE17-4A45-A9D1-9D8F83AF2D5C}");
inline constexpr RKGUID CLSID_RKThemeManager = RKMakeGUID("{C2C01461-A64D-4EA8-ABCA-5CE79BDFE428}");

// The module getter (see RKGetModuleEntryPoint).
IRKLibraryEntryPoint* RKGetUtil2LibraryEntryPoint();
