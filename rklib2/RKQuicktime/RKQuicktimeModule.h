#pragma once
// The QuickTime module: the drawn movie stream, the window movie player and
// the panorama player, created by class id; start-up registers it eighth.
#include "rklib2/RKQuicktime/IRKQuicktimeVR.h"
#include "rklib2/RKUtil2/IRKLibraryEntryPoint.h"

inline constexpr RKGUID CLSID_RKQuicktimeVideoStream = RKMakeGUID("{EE810270-5694-4A53-AD4C-07CBE09DB1AB}");
inline constexpr RKGUID CLSID_RKQuicktimeWndPlayer = RKMakeGUID("{72F8DE06-CEE0-431C-8C09-1E8795BB7937}");

namespace RKQuicktimeModule {
const RKClassTableEntry* GetClassTable();
IRKLibraryEntryPoint* GetEntryPoint();
} // namespace RKQuicktimeModule
