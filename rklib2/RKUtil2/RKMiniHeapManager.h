#pragma once
// The process-wide owner of the small-block heaps: one heap per (block size,
// blocks per chunk) pair. Created through the application's singleton
// creation with CLSID_RKMiniHeapManager, asked for IID_IRKUnknown.
#include <cstdint>

#include "rklib2/RKUtil2/RKList.h"
#include "rklib2/RKUtil2/RKMiniHeap.h"
#include "rklib2/RKUtil2/RKUnknown.h"

class RKMiniHeapManager : public RKUnknown {
public:
    RKMiniHeapManager() = default;
    ~RKMiniHeapManager() override;

    // The heap of the pair, made on first request. The manager keeps its own
    // reference; a caller that stores the heap adds one. Not locked: callers
    // serialise their first use.
    RKMiniHeap* GetHeap(uint32_t blockSize, uint32_t blocksPerChunk);
    int32_t GetHeapCount() const { return m_heaps.GetCount(); }

    // What the users of a heap do on first use (under a lock of its own):
    // ask the process's manager for the pair and return the heap with a
    // reference added for the caller.
    static RKMiniHeap* ObtainHeap(uint32_t blockSize, uint32_t blocksPerChunk);

private:
    RKList<RKMiniHeap*> m_heaps;
};

// Creator for the base library's class table: the process's manager (the one
// ObtainHeap uses) with a reference added, so the application's singleton and
// the heap users share the heaps.
IRKUnknown* RKCreateMiniHeapManager(void* argument);
