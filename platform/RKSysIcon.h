#pragma once
// Icons: a module's icon resources (.ico files registered as resources),
// kept as cursor images without a hot spot, and drawn over a DC with their
// alpha.
#include <cstdint>

#include "platform/RKSysStringTable.h"
#include "platform/RKSysWindowDefs.h"

class RKSysDC;

using RKSysHICON = RKSysHCURSOR;

// The module's icon resource id (the same handle each time); 0 when it has
// none or its file is damaged.
RKSysHICON RKSysLoadIcon(RKSysInstance module, int32_t id);
// Draws the icon's largest image scaled to side x side pixels at (x, y),
// blended by its alpha; false for an unknown icon.
bool RKSysDrawIcon(RKSysDC* dc, int32_t x, int32_t y, RKSysHICON icon, int32_t side = 32);
