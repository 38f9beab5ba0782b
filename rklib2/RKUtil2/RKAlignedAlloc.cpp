#include "rklib2/RKUtil2/RKAlignedAlloc.h"

#include <xmmintrin.h>

#include <cstdlib>

#include "rklib2/RKUtil2/RKCpuFeatures.h"
#include "rklib2/RKUtil2/RKException.h"

namespace {

constexpr size_t kAlignment = 16;

void* AllocatePlain(size_t bytes)
{
    void* block = nullptr;
    // A zero-byte request still gets a distinct block.
    if (posix_memalign(&block, kAlignment, bytes ? bytes : 1) != 0)
        return nullptr;
    return block;
}

void FreePlain(void* block)
{
    std::free(block);
}

void* AllocateSSE(size_t bytes)
{
    return _mm_malloc(bytes ? bytes : 1, kAlignment);
}

void FreeSSE(void* block)
{
    if (block)
        _mm_free(block);
}

} // namespace

void* RKAlignedAlloc(size_t bytes)
{
    void* block = AllocatePlain(bytes);
    if (!block)
        throw RKNewFailException(bytes);
    return block;
}

void RKAlignedFree(void* block)
{
    FreePlain(block);
}

std::span<const RKAlignedAllocForm> RKAlignedAllocForms()
{
    static const RKAlignedAllocForm forms[] = {
        {"plain", 0, AllocatePlain, FreePlain},
        {"SSE", RK_CPU_SSE, AllocateSSE, FreeSSE},
    };
    return forms;
}
