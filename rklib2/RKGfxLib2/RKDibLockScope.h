#pragma once
// Locks the pixels of a surface (or anything lockable) for a scope.
#include <cstdint>

#include "rklib2/RKGfxLib2/IRKGfxSurfaceDibOwner.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKRect.h"

class RKGfxPixelBuffer;

class RKDibLockScope {
public:
    // Flags 1: read only, 0: read and write.
    RKDibLockScope(IRKGfxSurfaceDibOwner* object, const RKRect& rect, int32_t flags);
    // Read only.
    RKDibLockScope(IRKGfxSurfaceDibOwner* object, const RKRect& rect);
    ~RKDibLockScope();
    RKDibLockScope(const RKDibLockScope&) = delete;
    RKDibLockScope& operator=(const RKDibLockScope&) = delete;

    // Null when the lock failed.
    RKGfxPixelBuffer* GetBuffer() const { return m_buffer; }

private:
    RKGfxPixelBuffer* m_buffer = nullptr;
    RKInterfacePtr<IRKGfxSurfaceDibOwner> m_object;
    RKRect m_rect;
    int32_t m_flags;
};
