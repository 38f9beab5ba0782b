#pragma once
// The result list a reader hangs off its parameter block, and the checks and
// progress reports every reader body shares.
#include <cstdint>

#include "imagefilters/FilterParams.h"

// One entry of the result list; the bitmap handle is the field anyone reads.
struct FilterResult {
    RKSysHGLOBAL bitmap;
    uint32_t reserved[4];
};

// Allocates count zero-filled entries into resultTable (101 bad block, 102
// no memory).
uint16_t FilterAllocResults(FilterParams* params, uint16_t count);
// Clears entry index and stores the bitmap in it (101 bad block, no list, an
// index outside the list or no bitmap).
uint16_t FilterSetResult(FilterParams* params, uint16_t index, RKSysHGLOBAL bitmap);
// The one-image form: a list of one entry holding the bitmap. On failure
// nothing stays allocated and the bitmap is still the caller's.
uint16_t FilterStoreResult(FilterParams* params, RKSysHGLOBAL bitmap);
// Frees the list alone (not the bitmaps it names) and clears the fields.
void FilterFreeResults(FilterParams* params);

// True when the block is present and carries the signature.
bool FilterCheckParams(const FilterParams* params);
// The opening steps of a reader body: the block check, the 0 % report (its
// answer not looked at), the file-name check, and an empty result list.
// Answers 0 or 101.
uint16_t FilterBeginRead(FilterParams* params);
// Reports done of 100 when a callback is set; true when it asks to stop.
bool FilterReportProgress(FilterParams* params, int32_t done);
