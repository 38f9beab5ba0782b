#pragma once
// The JPEG reader: JPEG files, and picture files whose header names the
// "Photo - JPEG" compressor and hold the image as bands of JPEG streams one
// under the other, into packed bitmaps of 8 (grey) or 24 bits.
#include <cstdint>
#include <cstdio>

#include "imagefilters/FilterParams.h"

enum : uint16_t {
    kJpegBadData = 309,      // no start-of-image marker, or the library reported an error
    kJpegTooManyBands = 512, // a picture of more than kJpegMaxStreams streams
};

constexpr int kJpegMaxStreams = 1024;

// The reader body; a result code of the filter library.
uint16_t JpegReadFile(FilterParams* params);
// Whether a file of up to 1 MB is read whole first and decoded from memory
// (the same results either way; off only to compare the two).
void JpegSetReadWhole(bool on);
// Whether the bitmap's rows start zeroed, or each row's unwritten bytes and
// the rows never reached are cleared as the read goes (the same bitmap
// either way; on only to compare the two).
void JpegSetZeroRowsFirst(bool on);
// True for a "Photo - JPEG" picture, positioned after its 701-byte header,
// with the header's width and height; false puts the position back.
bool JpegProbePictBands(FILE* file, int32_t* width, int32_t* height);
// Reads forward to the bytes FF D8 FF, puts the position on that FF D8 and
// returns the position; -1 at the end of the file.
int64_t JpegFindNextSoi(FILE* file);
