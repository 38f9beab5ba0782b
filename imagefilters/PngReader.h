#pragma once
// The library's own PNG reader into packed bitmaps (1, 4, 8 or 24 bits), over
// its own inflater, and the row-level half of a PNG encoder on the same
// decode record: row gathering, filter choice, CRC-32 and big-endian helpers.
#include <cstdint>

#include "imagefilters/FilterParams.h"
#include "imagefilters/Inflater.h"
#include "platform/RKSysHFile.h"

enum : uint16_t {
    kPngBadFile = 551,      // not a PNG signature, an IHDR value outside the rules, tRNS with alpha
    kPngOutOfOrder = 552,   // IHDR, PLTE or tRNS out of order
    kPngBadHeader = 553,    // IHDR length other than 13
    kPngBadPalette = 554,   // PLTE length, or tRNS longer than the palette
    kPngNoHeader = 555,     // IDAT or IEND before IHDR
    kPngBadFilter = 556,    // a row filter type other than 0 to 4
};

constexpr uint32_t kPngPieceSize = 32767;
constexpr uint32_t kPngRowMargin = 8; // zero bytes before each row buffer's row

struct PngDecodeState {
    FilterParams* params;
    // Header values.
    uint32_t width, height;
    uint8_t bitDepth, colourType, interlace;
    uint32_t bitsPerPixel;
    uint32_t rowBytes;
    uint16_t bitCount; // the bitmap's
    // Passes: 1, or 7 with Adam7.
    uint8_t passes;
    uint32_t passPixels[7], passRowBytes[7], passRows[7];
    // Position.
    uint8_t pass;
    uint16_t row;
    uint32_t gathered;
    bool expectFilter;
    uint8_t filterType;
    uint16_t paletteCount;
    int16_t transparentIndex;
    // The bitmap.
    RKSysHGLOBAL bitmap;
    uint8_t* bitmapBase;
    uint8_t* pixels;
    uint32_t stride;
    // Working buffers: inflater input and output, and three rows.
    RKSysHGLOBAL bufferHandles[5];
    uint8_t* input;
    uint8_t* output;
    uint8_t* rawRow;       // rows start kPngRowMargin bytes in
    uint8_t* currentRow;
    uint8_t* priorRow;
    // Encoding: the alpha plane of colour types 4 and 6 (an 8-bit packed
    // bitmap of the image's size), and the buffer the filtered row is in.
    RKSysHGLOBAL alphaPlane;
    const uint8_t* alphaPixels;
    uint32_t alphaStride;
    uint8_t* filteredRow;
};

// The reader body of FilterImportPng (ImageFilters.h).
uint16_t PngReadFile(FilterParams* params);
uint16_t PngReadChunks(RKSysHFILE file, PngDecodeState& state);
uint16_t PngReadHeader(RKSysHFILE file, PngDecodeState& state, uint32_t length, InflateStream* stream);
uint16_t PngReadPalette(RKSysHFILE file, PngDecodeState& state, uint32_t length, InflateStream* stream);
uint16_t PngReadTransparency(RKSysHFILE file, PngDecodeState& state, uint32_t length, InflateStream* stream);
uint16_t PngReadImageData(RKSysHFILE file, PngDecodeState& state, uint32_t length, InflateStream* stream);
uint16_t PngAllocBuffers(PngDecodeState& state);
uint16_t PngTakeRows(PngDecodeState& state, InflateStream* stream);
uint16_t PngPlaceRow(PngDecodeState& state);
uint16_t PngUnfilterRow(PngDecodeState& state);
void PngFreeDecode(PngDecodeState& state, bool failed, InflateStream* stream);
uint32_t PngGetUInt32(const uint8_t* bytes);

// Adam7 pass tables, pass 0 to 6.
extern const uint8_t kPngStartColumn[7], kPngColumnStep[7], kPngStartRow[7], kPngRowStep[7];
// The Paeth predictor of PNG row filter 4 (ties to a, then b).
uint32_t PngPaeth(uint32_t a, uint32_t b, uint32_t c);
// Frees the five working buffers.
void PngFreeBuffers(PngDecodeState& state);

// The geometry that follows from the header values: bits per pixel, row
// bytes, the bitmap's bit count and the pass tables. Position at pass 0.
void PngSetGeometry(PngDecodeState& state);
// The bit count of the packed bitmap for a colour type and depth.
uint16_t PngBitmapBitCount(uint8_t colourType, uint8_t bitDepth);

// Encoding. PngBeginEncode sets the record up over a caller's bitmap (and
// alpha plane for colour types 4 and 6) whose size and bit count must match:
// 0, 101 or 102. The gathered row goes to currentRow, the filtered one is at
// filteredRow; PngNextRow moves to the next row of the pass or the next pass,
// false after the last. PngEndEncode frees the buffers and unlocks.
uint16_t PngBeginEncode(PngDecodeState& state, FilterParams* params, RKSysHGLOBAL bitmap, RKSysHGLOBAL alphaPlane,
                        uint8_t colourType, uint8_t bitDepth, uint8_t interlace);
bool PngNextRow(PngDecodeState& state);
void PngEndEncode(PngDecodeState& state);
uint16_t PngGatherRow(PngDecodeState& state, uint8_t filterType);
uint8_t PngChooseFilter(PngDecodeState& state);
uint16_t PngFilterRow(PngDecodeState& state, uint8_t filterType);

struct PngCrc {
    uint32_t reg;
    const uint32_t* table;
};
void PngCrcInit(PngCrc& crc);
void PngCrcMakeTable(PngCrc& crc, uint32_t* table);
uint32_t PngCrcUpdate(PngCrc& crc, const uint8_t* bytes, uint32_t count);

uint16_t PngGetUInt16(const uint8_t* bytes);
void PngPutUInt32(uint8_t* bytes, uint32_t value);
void PngPutUInt16(uint8_t* bytes, uint16_t value);

// An 8-bit bitmap with a grey table gets the identity ramp, its pixels
// remapped so the picture looks the same: 1 when grey, 0 otherwise.
int GreyPaletteToRamp(RKSysHGLOBAL bitmap);
