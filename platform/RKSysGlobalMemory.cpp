#include "platform/RKSysGlobalMemory.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <new>
#include <unordered_map>

#include "platform/RKSysError.h"
#include "platform/RKSysPageBlocks.h"

namespace {

constexpr uint32_t kKnownFlags = RK_GMEM_MOVEABLE | RK_GMEM_ZEROINIT | RK_GMEM_DDESHARE;

struct Block {
    void* data = nullptr;
    size_t size = 0;
    bool moveable = false;
    uint32_t locks = 0;
};

// Blocks by handle and by address. A movable block's handle is the address
// of its Block record, which is never a data address.
struct Heap {
    std::mutex lock;
    std::unordered_map<const void*, Block*> byHandle;
    std::unordered_map<const void*, Block*> byAddress;
};

Heap& TheHeap()
{
    static Heap* heap = new Heap; // blocks may be freed from static destructors
    return *heap;
}

Block* Find(Heap& heap, RKSysHGLOBAL handle)
{
    auto it = heap.byHandle.find(handle);
    if (it == heap.byHandle.end()) {
        RKSysSetLastError(EINVAL);
        return nullptr;
    }
    return it->second;
}

RKSysHGLOBAL HandleOf(Block* block)
{
    return block->moveable ? static_cast<RKSysHGLOBAL>(block) : block->data;
}

} // namespace

RKSysHGLOBAL RKSysGlobalAlloc(uint32_t flags, size_t size)
{
    if (flags & ~kKnownFlags) {
        RKSysSetLastError(EINVAL);
        return nullptr;
    }
    // At least one byte, so that every block has an address of its own.
    // Big blocks (decoded pictures, made again at each load) take pages
    // already in place.
    void* data = RKSysTakeBytes(size, (flags & RK_GMEM_ZEROINIT) != 0);
    Block* block = data ? new (std::nothrow) Block : nullptr;
    if (!block) {
        RKSysGiveBytes(static_cast<uint8_t*>(data), size);
        RKSysSetLastError(ENOMEM);
        return nullptr;
    }
    block->data = data;
    block->size = size;
    block->moveable = (flags & RK_GMEM_MOVEABLE) != 0;
    Heap& heap = TheHeap();
    RKSysHGLOBAL handle = HandleOf(block);
    std::lock_guard<std::mutex> guard(heap.lock);
    try {
        heap.byHandle.emplace(handle, block);
        heap.byAddress.emplace(data, block);
    } catch (...) {
        heap.byHandle.erase(handle); // none of the block's entries may stay
        RKSysGiveBytes(static_cast<uint8_t*>(data), size);
        delete block;
        RKSysSetLastError(ENOMEM);
        return nullptr;
    }
    return handle;
}

RKSysHGLOBAL RKSysGlobalFree(RKSysHGLOBAL handle)
{
    Heap& heap = TheHeap();
    Block* block;
    {
        std::lock_guard<std::mutex> guard(heap.lock);
        block = Find(heap, handle);
        if (!block)
            return handle;
        heap.byHandle.erase(handle);
        heap.byAddress.erase(block->data);
    }
    RKSysGiveBytes(static_cast<uint8_t*>(block->data), block->size);
    delete block;
    return nullptr;
}

void* RKSysGlobalLock(RKSysHGLOBAL handle)
{
    Heap& heap = TheHeap();
    std::lock_guard<std::mutex> guard(heap.lock);
    Block* block = Find(heap, handle);
    if (!block)
        return nullptr;
    if (block->moveable && block->locks < 0xFFFFFFFFu)
        ++block->locks;
    return block->data;
}

bool RKSysGlobalUnlock(RKSysHGLOBAL handle)
{
    Heap& heap = TheHeap();
    std::lock_guard<std::mutex> guard(heap.lock);
    Block* block = Find(heap, handle);
    if (!block)
        return false;
    if (block->locks > 0)
        --block->locks;
    RKSysSetLastError(0);
    return block->locks > 0;
}

RKSysHGLOBAL RKSysGlobalHandle(const void* address)
{
    Heap& heap = TheHeap();
    std::lock_guard<std::mutex> guard(heap.lock);
    auto it = heap.byAddress.find(address);
    if (it == heap.byAddress.end()) {
        RKSysSetLastError(EINVAL);
        return nullptr;
    }
    return HandleOf(it->second);
}

size_t RKSysGlobalSize(RKSysHGLOBAL handle)
{
    Heap& heap = TheHeap();
    std::lock_guard<std::mutex> guard(heap.lock);
    Block* block = Find(heap, handle);
    return block ? block->size : 0;
}

size_t RKSysGlobalCount()
{
    Heap& heap = TheHeap();
    std::lock_guard<std::mutex> guard(heap.lock);
    return heap.byHandle.size();
}
