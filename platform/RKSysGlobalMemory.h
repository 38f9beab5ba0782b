#pragma once
// Global memory blocks, shaped like the original system's GlobalAlloc family:
// packed bitmaps, clipboard data and the image importers' results travel in
// them, and their owner frees them by handle.
//
// A fixed block's handle is its address. A movable block's handle is not an
// address: RKSysGlobalLock answers the address (and counts the lock),
// RKSysGlobalHandle finds the handle again from the address. Blocks never
// actually move. Every call checks its handle against the live blocks, so a
// stale or foreign handle gets a failure result (last error EINVAL), never a
// crash. Safe from any thread.
#include <cstddef>
#include <cstdint>

using RKSysHGLOBAL = void*;

enum : uint32_t {
    RK_GMEM_FIXED = 0x0000,
    RK_GMEM_MOVEABLE = 0x0002,
    RK_GMEM_ZEROINIT = 0x0040,
    RK_GMEM_DDESHARE = 0x2000, // accepted; memory is never shared here
    RK_GPTR = RK_GMEM_FIXED | RK_GMEM_ZEROINIT,
    RK_GHND = RK_GMEM_MOVEABLE | RK_GMEM_ZEROINIT,
};

// Null when the memory cannot be had (ENOMEM) or the flags hold a bit not
// listed above (EINVAL). A size of 0 still gives a block of size 0.
RKSysHGLOBAL RKSysGlobalAlloc(uint32_t flags, size_t size);
// Null on success; the handle itself when it names no block. Freeing a
// locked movable block is allowed.
RKSysHGLOBAL RKSysGlobalFree(RKSysHGLOBAL block);
// The block's address (a fixed block's is its handle); null for a bad handle.
void* RKSysGlobalLock(RKSysHGLOBAL block);
// True while the block stays locked; false when it is unlocked afterwards
// (last error 0; a fixed block or one that was not locked included), and for
// a bad handle (last error EINVAL).
bool RKSysGlobalUnlock(RKSysHGLOBAL block);
// The handle of the block at this address; null when none is there.
RKSysHGLOBAL RKSysGlobalHandle(const void* address);
// The block's size in bytes; 0 for a bad handle.
size_t RKSysGlobalSize(RKSysHGLOBAL block);
// The number of blocks allocated and not yet freed, for tests that check a
// caller leaves nothing behind.
size_t RKSysGlobalCount();
