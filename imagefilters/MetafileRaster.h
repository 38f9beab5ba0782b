#pragma once
// The metafile rasteriser: a Windows metafile drawn into a bitmap of the
// screen's kind at a given pixel size and handed back as a packed bitmap, and
// the conversion of any device bitmap into a packed bitmap through a palette.
// On a palette screen (8 bits) the records are played twice, the second time
// capturing the palette the metafile realized, which becomes the result's
// colour table; a true-colour screen gives 24-bit results.
#include <cstddef>
#include <cstdint>

#include "platform/RKSysGlobalMemory.h"
#include "platform/RKSysMetaFileHandle.h"
#include "platform/RKSysRect.h"

class RKSysBitmap;
class RKSysDC;
class RKSysMetaHandleTable;
class RKSysPalette;

enum : uint16_t {
    kMetafileNoBits = 801, // the system did not deliver the bitmap's bits
};

// Filled while the records are enumerated the second time.
struct MetafilePaletteCapture {
    RKSysPalette* captured = nullptr;     // made here from the palette selected last
    RKSysPalette* selectedLast = nullptr; // the metafile's, by its handle table
};

// Draws the frame (logical units; empty: 0, 0, width, height) of the
// metafile into width x height pixels (below 1: 100) over white and stores a
// new packed bitmap in *result: 0, 101 (no result place), 102 or 801.
uint16_t MetafileToBitmap(RKSysHMETAFILE metafile, const RKSysRect& frame, int32_t width, int32_t height,
                          RKSysHGLOBAL* result);
// The bitmap (selected into no context) as a packed bitmap of 1, 4, 8 or 24
// bits through the palette (null: the system palette on a palette screen,
// else the default one), which stays the caller's: 0, 101, 102 or 801.
uint16_t BitmapToPackedDib(const RKSysBitmap* bitmap, RKSysPalette* palette, RKSysHGLOBAL* result);
// The enumeration callback of the second play: plays each record, noting the
// palette a SELECTPALETTE record names and capturing a copy of it at each
// REALIZEPALETTE. Always 1 (go on).
int MetafilePaletteProc(RKSysDC* dc, RKSysMetaHandleTable* table, const uint8_t* record, size_t size,
                        MetafilePaletteCapture* capture);
