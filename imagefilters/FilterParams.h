#pragma once
// The parameter block every entry point of the image-filter library fills
// for one call, the progress record handed to the caller's callback, and the
// library's shared result codes.
#include <cstdint>

#include "platform/RKSysGlobalMemory.h"

enum : int32_t {
    kFilterSignature = 4157,
};

// Result codes shared by every reader and writer; each format adds its own.
enum : uint16_t {
    kFilterOk = 0,
    kFilterCancelled = 100,
    kFilterBadParams = 101,
    kFilterNoMemory = 102,
    kFilterCannotCreate = 200,
    kFilterCannotOpen = 201,
    kFilterReadError = 202,
    kFilterWriteError = 203,
};

// Longest file name a block holds, without its terminating zero.
constexpr int kFilterMaxFileName = 511;

// Largest packed bitmap a reader makes (and the most the JPEG library may
// hold for one picture). Header sizes up to 65535 x 65535 at 3 bytes a pixel
// would ask for 12 GiB; past the limit a reader answers 102. 1 GiB unless set.
uint64_t FilterMaxImageBytes();
void FilterSetMaxImageBytes(uint64_t bytes);

struct FilterProgress {
    int32_t userData; // the caller's value, handed back unchanged
    int32_t done;     // 0 .. total
    int32_t total;    // always 100
};

// Non-zero asks the reader or writer to stop.
using FilterProgressProc = int (*)(FilterProgress* progress);

struct FilterParams {
    int32_t signature;
    FilterProgressProc progressProc;
    FilterProgress progress;
    char fileName[kFilterMaxFileName + 1];
    // Export settings (zero unless an export entry point sets them).
    int16_t jpegQuality;
    uint16_t jpegDensity;
    uint32_t jpegOptions;
    uint16_t tgaRunLength;
    uint16_t pcxVersion;
    uint16_t pcxResolution;
    uint8_t tgaDepth;
    int16_t transparentIndex; // the PNG reader's fully transparent palette index, -1 for none
    uint16_t resultCount;
    RKSysHGLOBAL resultTable; // FilterResult entries, movable global memory
    RKSysHGLOBAL sourceImage; // the packed bitmap an export entry point writes
};

// JPEG export option bits.
enum : uint32_t {
    kJpegOptionProgressive = 0x01,
    kJpegOptionOptimize = 0x04,
    kJpegOptionFloatDct = 0x08,
    kJpegOptionFastDct = 0x10,
};
