#pragma once
// The block codec of compressed container streams: a sliding-window coder
// whose packed blocks ("JC", unpacked length, bit stream of 32-bit words) are
// stored in every compressed publication and state file.
#include <cstddef>
#include <cstdint>
#include <vector>

// Memory for the packer's tables; the packer zeroes what it gets.
using RKBlockAllocFn = void* (*)(size_t bytes);
using RKBlockFreeFn = void (*)(void* memory);
// Told (input bytes done, output bytes done) every 96 coding steps and once at
// the end; false makes the packer give up. The context is the one passed to
// RKBlockPack.
using RKBlockProgressFn = bool (*)(void* context, uint32_t inputDone, uint32_t outputDone);

// Bytes the packer may need beyond the header for n source bytes; the output
// buffer must hold RKBlockPackBound(n) + 10 bytes.
inline uint32_t RKBlockPackBound(uint32_t n) { return n + 4; }

// Packs n bytes into out (RKBlockPackBound(n) + 10 bytes). Answers the packed
// length (header included), or 0 when the block does not shrink, memory was
// missing or the progress callback said stop. Null callbacks use the heap and
// no progress reports.
uint32_t RKBlockPack(const uint8_t* source, uint32_t n, uint8_t* out, uint32_t windowSize,
                     RKBlockAllocFn allocate = nullptr, RKBlockFreeFn release = nullptr,
                     RKBlockProgressFn progress = nullptr, void* context = nullptr);

// The unpacked length U of a packed block; 0 when the pointer is null, the
// block is shorter than its header or the tag is not "JC".
uint32_t RKBlockUnpackedLength(const uint8_t* packed, size_t packedLength);

// Unpacks a block into out (outCapacity bytes, normally U). Answers the bytes
// produced, 0 on any inconsistency: wrong tag, U above the capacity, a bit
// stream that runs past the block, a copy from before the first byte or past
// U, a K of 0.
uint32_t RKBlockUnpack(const uint8_t* packed, size_t packedLength, uint8_t* out, size_t outCapacity);

// Follows a block's commands without producing anything: the bytes it would
// unpack to (its U when the block is consistent), 0 where RKBlockUnpack
// would fail. Lets a reader check a block that claims to unpack to far more
// than its size before making room for it.
uint32_t RKBlockCheck(const uint8_t* packed, size_t packedLength);

// Where a block's unpacking stands between calls of RKBlockUnpackSome.
struct RKBlockUnpackState {
    size_t input = 0; // bytes of the bit stream taken
    uint64_t bits = 0;
    unsigned bitCount = 0;
    uint64_t lastDistance = 1;
    unsigned width = 8;
    uint32_t base = 0;
    unsigned k = 8;
    uint32_t produced = 0;
    uint64_t pendingDistance = 0;
    uint64_t pendingLength = 0; // of a copy cut at the last stop
};

// Unpacks a block piece by piece into out, which grows with what is produced
// (never past U and a few bytes of slack), until at least `until` bytes
// exist. A block that claims much more than its bits give, or whose bits
// give much more than is read, so costs no more memory than was asked for.
// Answers 1 when it stopped there, 2 when the block ended (state.produced
// bytes in all), 0 on any inconsistency.
int RKBlockUnpackSome(const uint8_t* packed, size_t packedLength, RKBlockUnpackState& state,
                      std::vector<uint8_t>& out, uint32_t until);
