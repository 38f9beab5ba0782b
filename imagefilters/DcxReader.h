#pragma once
// The DCX reader: a multi-page PCX file, one packed bitmap per page in page
// order in the result list. No entry point calls it; callers run the body
// over their own FilterParams and take the bitmaps from the list.
#include <cstdint>

#include "imagefilters/FilterParams.h"
#include "imagefilters/PcxReader.h"

enum : uint16_t {
    kDcxBadFile = 334, // not the DCX signature, no pages, or more than kDcxMaxPages
};

constexpr uint32_t kDcxSignature = 0x3ADE68B1;
constexpr uint16_t kDcxMaxPages = 1024;

uint16_t DcxReadFile(FilterParams* params);
// Reads the offsets after the signature into a new table block of
// kDcxMaxPages entries (movable global memory) and counts them.
uint16_t DcxReadPageTable(RKSysHFILE file, RKSysHGLOBAL* table, uint16_t* count);
// Moves to the page's offset from the file's start and decodes it there.
uint16_t DcxDecodePage(PcxReadContext& context, uint32_t offset, PcxPage& page);
