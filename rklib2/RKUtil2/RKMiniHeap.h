#pragma once
// A small-block heap: fixed-size blocks carved from large chunks, freed blocks
// reused last-freed-first, memory returned only when the heap goes. Allocate
// and Free run under the heap's own lock, so any thread may use it.
#include <cstddef>
#include <cstdint>

#include "rklib2/RKUtil2/RKCriticalSection.h"
#include "rklib2/RKUtil2/RKList.h"
#include "rklib2/RKUtil2/RKUnknown.h"

class RKMiniHeap : public RKUnknown {
public:
    RKMiniHeap(uint32_t blockSize, uint32_t blocksPerChunk);
    ~RKMiniHeap() override;

    // A block of the heap's block size. Every block is aligned for any object
    // (blocks are spaced by the block size rounded up to 16 bytes). A request
    // larger than the block size is a caller's error and raises RKAssertException.
    void* Allocate(size_t size);
    // The block must come from this heap and not be freed twice.
    void Free(void* block);

    uint32_t GetBlockSize() const { return m_blockSize; }
    uint32_t GetBlocksPerChunk() const { return m_blocksPerChunk; }
    int32_t GetChunkCount();
    // Whether the block lies in one of the heap's chunks.
    bool Owns(const void* block);

private:
    struct Chunk {
        uint32_t handedOut;
        uint8_t* memory;
    };
    static constexpr uint32_t kSegmentSize = 100;
    struct Segment {
        void* blocks[kSegmentSize];
        uint32_t count;
        Segment* previous;
        Segment* next;
    };

    void Push(void* block);
    void* Pop();

    uint32_t m_blockSize;
    uint32_t m_blocksPerChunk;
    size_t m_stride;
    RKList<Chunk*> m_chunks;
    Segment* m_firstSegment = nullptr;
    Segment* m_currentSegment = nullptr;
    RKCriticalSection m_lock;
};
