#pragma once
// Scope lock of a rectangle of an alpha plane; unlocks when it ends. Holds
// no reference on the plane.
#include <cstdint>

#include "rklib2/RKGfxLib2/IRKAlphaSurface.h"

class RKGfxSurfaceLock {
public:
    RKGfxSurfaceLock() = default;
    ~RKGfxSurfaceLock() { Unlock(); }
    RKGfxSurfaceLock(const RKGfxSurfaceLock&) = delete;
    RKGfxSurfaceLock& operator=(const RKGfxSurfaceLock&) = delete;

    // Locks at once (first flag 1, second the given flag).
    RKGfxSurfaceLock& Lock(IRKAlphaSurface* surface, const RKRect& rect, uint8_t flag)
    {
        LockRect(surface, rect, flag);
        return *this;
    }
    RKGfxPixelBuffer* LockRect(IRKAlphaSurface* surface, const RKRect& rect, uint8_t flag)
    {
        Unlock();
        m_surface = surface;
        m_bits = surface ? surface->LockBits(rect, 1, flag) : nullptr;
        return m_bits;
    }
    // The same with both flags given.
    RKGfxPixelBuffer* LockFlags(IRKAlphaSurface* surface, const RKRect& rect, uint8_t first, uint8_t second)
    {
        Unlock();
        m_surface = surface;
        m_bits = surface ? surface->LockBits(rect, first, second) : nullptr;
        return m_bits;
    }
    void Unlock()
    {
        if (m_surface)
            m_surface->UnlockBits();
        m_surface = nullptr;
        m_bits = nullptr;
    }
    RKGfxPixelBuffer* GetBits() const { return m_bits; }
    RKGfxPixelBuffer* GetSurfaceBits() const { return m_bits; }

private:
    RKGfxPixelBuffer* m_bits = nullptr;
    IRKAlphaSurface* m_surface = nullptr;
};
