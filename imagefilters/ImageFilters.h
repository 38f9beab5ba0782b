#pragma once
// The entry points of the image-filter library. Each fills a zero-filled
// FilterParams of its own, runs its reader or writer body and answers a
// 16-bit result code, 0 for success (codes: FilterParams.h and each format's
// header). A reader's bitmap, a packed DIB in movable global memory, becomes
// the caller's on 0 only (freed with RKSysGlobalFree); on any other code the
// caller's handle is untouched, and nothing stays allocated or open.
#include <cstdint>

#include "imagefilters/FilterParams.h"

// JPEG files and "Photo - JPEG" picture files: 8-bit grey or 24-bit DIBs.
uint16_t FilterImportJpeg(FilterProgressProc progress, int32_t userData, const char* fileName, RKSysHGLOBAL* dib);
