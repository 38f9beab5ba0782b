#pragma once
// Blocks aligned to 16 bytes, for SSE loads and stores. Exhaustion raises
// RKNewFailException with the size asked for.
#include <cstddef>
#include <span>

#include "rklib2/RKUtil2/RKRoutineForm.h"

void* RKAlignedAlloc(size_t bytes);
void RKAlignedFree(void* block); // null does nothing

// The two forms: the runtime library's aligned allocation, and the SSE
// intrinsics' allocator. RKAlignedAlloc uses the first.
struct RKAlignedAllocForm {
    const char* name;
    uint32_t features;
    void* (*allocate)(size_t bytes);
    void (*free)(void* block);

    bool RunsOn(uint32_t featureWord) const { return (featureWord & features) == features; }
};
std::span<const RKAlignedAllocForm> RKAlignedAllocForms();
