#pragma once
// An incremental inflater of zlib streams (deflate data in a zlib wrapper)
// with 16-bit input and output counts. The caller hands it whatever
// compressed bytes it has and an output area, and calls it again with more
// input or fresh room; every decoding position survives between calls.
// Decoded bytes pass through a 32,768-byte window of movable global memory.
// The zlib header is checked; the Adler-32 value is consumed, not compared.
#include <cstdint>

#include "platform/RKSysGlobalMemory.h"

enum : int {
    kInflateProgress = 0,    // input ran out or the room is used up, inside the deflate data
    kInflateStreamEnd = 1,   // the last block and the whole check value are consumed
    kInflateNoInput = -2,    // no input pointer
    kInflateBadData = -3,
    kInflateNoMemory = -4,
    kInflateNeedByte = -5,   // the header or the check value needs another byte
};

constexpr uint32_t kInflateWindowSize = 32768;

// One entry of a decoding table: what a code means and how many bits it
// takes (at its level).
struct InflateCode {
    uint8_t op;    // kind, and the extra bits or sub-table bits
    uint8_t bits;  // bits this entry consumes at its level
    uint16_t value; // literal, base value or sub-table offset
};

// A decoding table: a first level of 2^rootBits entries followed by its
// sub-tables, in one heap block.
struct InflateTable {
    InflateCode* codes;
    uint8_t rootBits;
};

// Allocated zero-filled by the caller and kept for one compressed stream.
struct InflateStream {
    // Input side.
    const uint8_t* nextIn;
    uint16_t availIn;
    uint32_t totalIn;
    // Output side.
    uint8_t* nextOut;
    uint16_t availOut;
    uint32_t totalOut;

    uint8_t streamMode; // 0 method, 1 flags, 2 blocks, 3..6 check value
    uint8_t method;
    bool finished;      // the check value's last byte is taken
    uint8_t blockMode;
    bool lastBlock;

    uint64_t bitBuffer; // bits taken in, least significant first
    uint16_t bitCount;

    uint16_t storedLeft;

    // Dynamic table header and code lengths.
    uint16_t lengthCodes, distanceCodes, lengthLengths; // HLIT, HDIST, HCLEN
    uint16_t lengthIndex;
    uint16_t lengths[320];
    InflateTable codeLengthTable;

    // The current block's tables and the Huffman-data decoder's state.
    InflateTable literalTable;
    InflateTable distanceTable;
    uint16_t copyLength;
    uint16_t copyDistance;
    uint8_t extraBits;

    // The window.
    RKSysHGLOBAL windowHandle;
    uint8_t* window;
    uint16_t writePosition;
    uint32_t pending; // decoded bytes not yet handed out, before writePosition
};

// 0, or -4 when the window cannot be had.
int InflateStart(InflateStream* stream);
// Decodes as far as input and room allow (results above).
int InflateData(InflateStream* stream);
// Frees the window and every table the stream holds. 0.
int InflateEnd(InflateStream* stream);
