#pragma once
// The DIB section the memory surfaces draw into: one row taller than its
// top-down header says, so that routines may read a row past the last.
#include <cstdint>

#include "platform/RKSysBitmapInfo.h"
#include "platform/RKSysGdiTypes.h"

class RKSysBitmap;

// Makes the section for the header (height: minus the row count; it is the
// same again afterwards) and answers it with its bits; null, with bits null,
// when it cannot be made.
RKSysBitmap* RKCreateSpareRowSection(RKSysBitmapInfo* header, uint8_t*& bits);
