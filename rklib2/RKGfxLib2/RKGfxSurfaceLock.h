#pragma once
// Locks an alpha plane for a scope. The plane's owner keeps it alive; the
// scope holds no reference.
#include <cstdint>

#include "rklib2/RKUtil2/RKRect.h"

class IRKAlphaSurface;
class IRKGfxDrawTarget;
class RKGfxPixelBuffer;

// The target as an alpha plane, or null: a dynamic_cast, its offset kept
// per thread for the last kind of target seen. A subobject's table pointer
// names the whole object's class and the subobject's place in it, which
// fix the cast, so a target with the same table casts alike.
IRKAlphaSurface* RKGfxTargetAsPlane(IRKGfxDrawTarget* target);

class RKGfxSurfaceLock {
public:
    RKGfxSurfaceLock() = default;
    // The plane's LockBits (rect, first, second).
    RKGfxSurfaceLock(IRKAlphaSurface* plane, const RKRect& rect, int32_t first, int32_t second);
    // The target's alpha plane or, without one, the target itself when it is
    // an alpha plane.
    RKGfxSurfaceLock(IRKGfxDrawTarget* target, const RKRect& rect, int32_t first, int32_t second);
    RKGfxSurfaceLock(IRKGfxDrawTarget* target, const RKRect& rect, int32_t second);
    ~RKGfxSurfaceLock();
    RKGfxSurfaceLock(const RKGfxSurfaceLock&) = delete;
    RKGfxSurfaceLock& operator=(const RKGfxSurfaceLock&) = delete;

    // LockBits (rect, 1, flag); one scope locks once.
    void Lock(IRKAlphaSurface* plane, const RKRect& rect, int32_t flag);
    void Lock(IRKAlphaSurface* plane, int32_t flag, const RKRect& rect) { Lock(plane, rect, flag); }
    // LockBits (rect, first, second).
    void Lock(IRKAlphaSurface* plane, const RKRect& rect, int32_t first, int32_t second)
    {
        LockPlane(plane, rect, first, second);
    }

    RKGfxPixelBuffer* GetBits() const { return m_buffer; }

private:
    void LockPlane(IRKAlphaSurface* plane, const RKRect& rect, int32_t first, int32_t second);

    RKGfxPixelBuffer* m_buffer = nullptr;
    IRKAlphaSurface* m_plane = nullptr;
};
