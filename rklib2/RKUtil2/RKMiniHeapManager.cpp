#include "rklib2/RKUtil2/RKMiniHeapManager.h"

#include <mutex>
#include <new>

RKMiniHeapManager::~RKMiniHeapManager()
{
    while (!m_heaps.IsEmpty())
        m_heaps.RemoveHead()->Release();
}

RKMiniHeap* RKMiniHeapManager::GetHeap(uint32_t blockSize, uint32_t blocksPerChunk)
{
    for (auto pos = m_heaps.GetHeadPosition(); pos;) {
        RKMiniHeap* heap = m_heaps.GetNext(pos);
        if (heap->GetBlockSize() == blockSize && heap->GetBlocksPerChunk() == blocksPerChunk)
            return heap;
    }
    RKMiniHeap* heap = new RKMiniHeap(blockSize, blocksPerChunk);
    try {
        m_heaps.AddTail(heap);
    } catch (...) {
        heap->Release();
        throw;
    }
    return heap;
}

RKMiniHeap* RKMiniHeapManager::ObtainHeap(uint32_t blockSize, uint32_t blocksPerChunk)
{
    // One manager for the process, kept to its end: heaps outlive every
    // object carved from them.
    static std::mutex lock;
    static RKMiniHeapManager* manager = nullptr;
    std::lock_guard<std::mutex> guard(lock);
    if (!manager)
        manager = new RKMiniHeapManager;
    RKMiniHeap* heap = manager->GetHeap(blockSize, blocksPerChunk);
    heap->AddRef();
    return heap;
}

IRKUnknown* RKCreateMiniHeapManager(void*)
{
    RKMiniHeapManager* manager = new (std::nothrow) RKMiniHeapManager;
    return manager ? static_cast<IRKUnknown*>(manager) : nullptr;
}
