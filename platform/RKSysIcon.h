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

class RKSysBitmap;

// DrawIconEx flags.
enum : uint32_t {
    RKSYS_DI_MASK = 0x0001,
    RKSYS_DI_IMAGE = 0x0002,
    RKSYS_DI_NORMAL = 0x0003,
    RKSYS_DI_DEFAULTSIZE = 0x0008,
};

// ICONINFO: whether it is an icon, the hot spot, and new mask and colour
// bitmaps of its first image, which the caller deletes.
struct RKSysIconInfo {
    bool isIcon = true;
    uint32_t xHotspot = 0;
    uint32_t yHotspot = 0;
    RKSysBitmap* mask = nullptr;
    RKSysBitmap* colour = nullptr;
};

// GetIconInfo: false for an unknown icon (nothing is made then).
bool RKSysGetIconInfo(RKSysHICON icon, RKSysIconInfo* info);
// DrawIconEx: the image of the step (an animated cursor's frame) at (x, y)
// scaled to width x height, blended by its alpha; a zero size is the
// image's own, or the system icon size with DI_DEFAULTSIZE. False for an
// unknown icon, a step it has not, or no image flag.
bool RKSysDrawIconEx(RKSysDC* dc, int32_t x, int32_t y, RKSysHICON icon, int32_t width, int32_t height,
                     uint32_t step, const void* brush, uint32_t flags);
// The coverage of what RKSysDrawIconEx draws with the same arguments, laid
// over a grey (alpha-plane) context: each covered pixel v becomes
// a + v (255 - a) / 255 for the image's alpha a, white where it is opaque.
bool RKSysDrawIconCoverage(RKSysDC* dc, int32_t x, int32_t y, RKSysHICON icon, int32_t width, int32_t height,
                           uint32_t step, uint32_t flags);
