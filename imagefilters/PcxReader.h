#pragma once
// The PCX reader (ZSoft PCX, run-length encoded): one page at the file's
// position into a packed bitmap of 1, 4, 8 or 24 bits. The DCX reader runs
// the same page decoder once per page.
#include <cstdint>

#include "imagefilters/FilterParams.h"
#include "platform/RKSysHFile.h"

enum : uint16_t {
    kPcxBadHeader = 314,   // not a run-length ZSoft file, or a layout it has no bitmap for
    kPcxTooLarge = 602,    // width or height above 32,767
};

constexpr uint32_t kPcxReadBufferSize = 10240;
constexpr int32_t kPcxMaxSide = 32767;

// One page's header values and, once decoded, its bitmap.
struct PcxPage {
    uint8_t version;
    uint8_t encoding;
    uint8_t bitsPerPlane;
    uint8_t planes;
    int32_t width;
    int32_t height;
    int32_t bytesPerLine;
    RKSysHGLOBAL bitmap;
};

// What a page decode reads from and reports to: progress runs from start
// over span for this page.
struct PcxReadContext {
    RKSysHFILE file;
    FilterParams* params;
    int32_t progressStart;
    int32_t progressSpan;
};

uint16_t PcxReadFile(FilterParams* params);
// Reads the header at the file's position and decodes the page into a new
// bitmap (page.bitmap). On failure page.bitmap is null.
uint16_t PcxDecodePage(PcxReadContext& context, PcxPage& page);
// Reads the next whole block into the buffer and sets the position to 0. A
// failed or short read counts as the bytes it got; the rest of the buffer is
// zero, so a file that ends inside its rows reads as zero bytes after it.
// Answers the bytes read.
uint32_t PcxFillBuffer(RKSysHFILE file, uint8_t* buffer, uint32_t& position);
// A result list of count entries holding the pages' bitmaps in order; on
// failure the list is freed and the bitmaps stay the caller's.
uint16_t PcxStorePages(FilterParams* params, PcxPage* pages, uint16_t count);
// Frees each page's bitmap and clears its handle.
void PcxFreePages(PcxPage* pages, uint16_t count);
