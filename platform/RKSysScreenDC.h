#pragma once
// The screen's context (GetDC of no window), the system palette of an 8-bit
// screen, and GetDIBits.
//
// The screen's context draws into nothing; it answers the screen's device
// capabilities (at 8 bits a palette device: RC_PALETTE, SIZEPALETTE 256)
// and is the model for compatible contexts and bitmaps: at 8 bits those
// bitmaps take the system palette as their table and follow it when a
// palette is realized into a context that holds them.
//
// The system palette has 256 entries: the twenty static colours at 0 to 9
// and 246 to 255, the rest black until a realized palette fills them with
// its colours not among the static ones, in order.
#include <cstddef>
#include <cstdint>

#include "platform/RKSysBitmapInfo.h"
#include "platform/RKSysGdiTypes.h"

class RKSysBitmap;
class RKSysDC;
class RKSysPalette;

// A new context of the screen at its present mode; RKSysReleaseScreenDC ends it.
RKSysDC* RKSysGetScreenDC();
bool RKSysReleaseScreenDC(RKSysDC* dc);

// GetSystemPaletteEntries: 0 unless dc is of a palette device.
uint32_t RKSysGetSystemPaletteEntries(const RKSysDC* dc, uint32_t first, uint32_t count, RKSysPaletteEntry* entries);
// Maps the palette's colours into the system palette (foreground); answers
// how many entries took a colour of it.
int RKSysRealizeSystemPalette(const RKSysPalette* palette);
// The system palette as a colour table of 256 entries.
void RKSysGetSystemPaletteTable(RKSysRGBQuad* table);
// Tests: the system palette back to its start.
void RKSysResetSystemPalette();

// GetDIBits: rows start .. start + lines - 1 (counted from the bottom, as a
// bottom-up DIB stores them) of the bitmap, in the format of info (1, 4, 8,
// 24 or 32 bits, BI_RGB, either row order), into bits. With
// RKSYS_DIB_RGB_COLORS the colour table of an 8-bit result is the palette
// selected into dc (a palette of the twenty static colours goes where the
// system palette keeps them), of a 4-bit one the sixteen standard colours,
// of a 1-bit one black and white; pixels take the nearest entry. Null bits
// fill in the header (size and image size) only. Answers the rows copied, 0
// on failure. The bitmap may not be selected into a context other than dc.
int RKSysGetDIBits(const RKSysDC* dc, const RKSysBitmap* bitmap, uint32_t start, uint32_t lines, void* bits,
                   RKSysBitmapInfo* info, uint32_t usage);
// A row of count 32-bit pixels (blue in the low byte, the top byte unused)
// as packed 24-bit ones, and the same one pixel at a time (the model the
// wide forms are checked against).
void RKSysPackBgrxRow(const uint32_t* in, size_t count, uint8_t* out);
void RKSysPackBgrxRowPlain(const uint32_t* in, size_t count, uint8_t* out);
// The other way: count packed 24-bit pixels as 32-bit words (top byte 0),
// each then masked, and the same one pixel at a time. Reads exactly the
// count's bytes and writes exactly its words.
void RKSysExpandBgrRow(const uint8_t* in, size_t count, uint32_t* out, uint32_t mask);
void RKSysExpandBgrRowPlain(const uint8_t* in, size_t count, uint32_t* out, uint32_t mask);
