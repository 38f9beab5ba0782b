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

    // What the users of a heap do on first use: take the manager from the
    // current application's singletons (or, on a thread without one, from a
    // process-wide manager of its own), ask it for the pair and return the heap
    // with a reference added for the caller.
    static RKMiniHeap* ObtainHeap(uint32_t blockSize, uint32_t blocksPerChunk);

private:
    RKList<RKMiniHeap*> m_heaps;
};

// Creator for the base library's class table.
IRKUnknown* RKCreateMiniHeapManager(void* argument);
