#include "rklib2/RKGfxLib2/RKGfxSurfaceLock.h"

#include <cstddef>
#include <cstring>

#include "rklib2/RKGfxLib2/IRKAlphaSurface.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawTarget.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"

IRKAlphaSurface* RKGfxTargetAsPlane(IRKGfxDrawTarget* target)
{
    if (!target)
        return nullptr;
    struct Last {
        const void* table = nullptr;
        ptrdiff_t offset = 0;
        bool plane = false;
    };
    thread_local Last last;
    const void* table;
    std::memcpy(&table, static_cast<const void*>(target), sizeof table);
    char* at = reinterpret_cast<char*>(target);
    if (table != last.table) {
        IRKAlphaSurface* plane = dynamic_cast<IRKAlphaSurface*>(target);
        last = Last{table, plane ? reinterpret_cast<char*>(plane) - at : 0, plane != nullptr};
        return plane;
    }
    return last.plane ? reinterpret_cast<IRKAlphaSurface*>(at + last.offset) : nullptr;
}

RKGfxSurfaceLock::RKGfxSurfaceLock(IRKAlphaSurface* plane, const RKRect& rect, int32_t first, int32_t second)
{
    LockPlane(plane, rect, first, second);
}

RKGfxSurfaceLock::RKGfxSurfaceLock(IRKGfxDrawTarget* target, const RKRect& rect, int32_t first, int32_t second)
{
    if (!target)
        return;
    IRKAlphaSurface* plane = nullptr;
    {
        // The plane's owner keeps it alive; the reference goes at once.
        RKInterfacePtr<IRKAlphaSurface> p;
        target->GetAlphaPlane(p);
        plane = p.Get();
    }
    if (!plane)
        plane = RKGfxTargetAsPlane(target);
    LockPlane(plane, rect, first, second);
}

RKGfxSurfaceLock::RKGfxSurfaceLock(IRKGfxDrawTarget* target, const RKRect& rect, int32_t second)
    : RKGfxSurfaceLock(target, rect, 1, second)
{
}

void RKGfxSurfaceLock::LockPlane(IRKAlphaSurface* plane, const RKRect& rect, int32_t first, int32_t second)
{
    if (!plane || m_plane)
        return;
    m_plane = plane;
    m_buffer = plane->LockBits(rect, first, second);
}

void RKGfxSurfaceLock::Lock(IRKAlphaSurface* plane, const RKRect& rect, int32_t flag)
{
    LockPlane(plane, rect, 1, flag);
}

RKGfxSurfaceLock::~RKGfxSurfaceLock()
{
    if (m_plane)
        m_plane->UnlockBits();
}
