#pragma once
// The entry points of the image-filter library. Each fills a zero-filled
// FilterParams of its own, runs its reader or writer body and answers a
// 16-bit result code, 0 for success (codes: FilterParams.h and each format's
// header). A reader's bitmap, a packed DIB in movable global memory, becomes
// the caller's on 0 only (freed with RKSysGlobalFree); on any other code the
// caller's handle is untouched, and nothing stays allocated or open.
#include <cstdint>

#include "imagefilters/FilterParams.h"

// Binary CGM files: the picture rasterised at 600 pixels on its longer side
// (24 bits, or 8 bits with the realized palette on a palette screen).
uint16_t FilterImportCgm(FilterProgressProc progress, int32_t userData, const char* fileName, RKSysHGLOBAL* dib);
// JPEG files and "Photo - JPEG" picture files: 8-bit grey or 24-bit DIBs.
uint16_t FilterImportJpeg(FilterProgressProc progress, int32_t userData, const char* fileName, RKSysHGLOBAL* dib);
// PCX files: 1-, 4-, 8- or 24-bit DIBs.
uint16_t FilterImportPcx(FilterProgressProc progress, int32_t userData, const char* fileName, RKSysHGLOBAL* dib);
// TGA files: 24-bit (true colour) or 8-bit DIBs. The second handle is left
// untouched.
uint16_t FilterImportTga(FilterProgressProc progress, int32_t userData, const char* fileName, RKSysHGLOBAL* dib,
                         RKSysHGLOBAL* second);
// PNG files through the library's own reader and inflater: 1-, 4-, 8- or
// 24-bit DIBs; the second handle is set to null and the transparent index to
// the palette entry the file marks fully transparent, -1 for none.
uint16_t FilterImportPng(FilterProgressProc progress, int32_t userData, const char* fileName, RKSysHGLOBAL* dib,
                         RKSysHGLOBAL* second, int16_t* transparentIndex);

// Writers. The bitmap stays the caller's. A file left by a failed PCX or TGA
// export is deleted; a JPEG export abandoned by the callback (100) or the
// library (309) leaves its partly written file.

// 24-bit bitmaps as colour JPEG, 8-bit ones as greyscale of their pixel
// values; quality 100 - compression, progressive unless baseline is set,
// the density in dots per inch.
uint16_t FilterExportJpeg(FilterProgressProc progress, int32_t userData, const char* fileName, RKSysHGLOBAL dib,
                          uint8_t baseline, uint8_t compression, uint16_t density);
// 1-, 4-, 8- and 24-bit bitmaps as run-length encoded PCX.
uint16_t FilterExportPcx(FilterProgressProc progress, int32_t userData, const char* fileName, RKSysHGLOBAL dib,
                         uint8_t version, uint16_t resolution);
// 8-bit bitmaps at depth 8, 24-bit ones at depth 16 or 24; run-length
// encoded when runLength is non-zero.
uint16_t FilterExportTga(FilterProgressProc progress, int32_t userData, const char* fileName, RKSysHGLOBAL dib,
                         uint8_t depth, uint8_t runLength);
