#pragma once
// The device-context layer's value types that palettes and packed bitmaps
// share (PALETTEENTRY, LOGPALETTE, BITMAPINFO).
#include "platform/RKSysBitmapInfo.h"
#include "platform/RKSysGdiTypes.h"
