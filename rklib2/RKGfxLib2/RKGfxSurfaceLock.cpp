#include "rklib2/RKGfxLib2/RKGfxSurfaceLock.h"

#include "rklib2/RKGfxLib2/IRKAlphaSurface.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawTarget.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"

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
        plane = dynamic_cast<IRKAlphaSurface*>(target);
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
