#include "rklib2/RKUtil2/RKMiniHeapManager.h"

#include <mutex>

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

namespace {

// The process's one manager: the application's singleton creation and the
// heap users reach the same heaps. Never destroyed, so heaps outlive every
// object carved from them.
std::mutex g_processLock;

RKMiniHeapManager* ProcessManager()
{
    static RKMiniHeapManager* manager = new RKMiniHeapManager;
    return manager;
}

} // namespace

RKMiniHeap* RKMiniHeapManager::ObtainHeap(uint32_t blockSize, uint32_t blocksPerChunk)
{
    std::lock_guard<std::mutex> guard(g_processLock);
    RKMiniHeap* heap = ProcessManager()->GetHeap(blockSize, blocksPerChunk);
    heap->AddRef();
    return heap;
}

IRKUnknown* RKCreateMiniHeapManager(void*)
{
    RKMiniHeapManager* manager = ProcessManager();
    manager->AddRef();
    return static_cast<IRKUnknown*>(manager);
}
