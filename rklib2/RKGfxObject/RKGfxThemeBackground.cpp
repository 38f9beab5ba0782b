#include "rklib2/RKGfxObject/RKGfxThemeBackground.h"

#include "rklib2/RKGfxLib2/IRKGfxDrawContextHost.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawTarget.h"
#include "rklib2/RKGfxLib2/RKGfxDC.h"
#include "rklib2/RKGfxUtil/RKGfxObjectRect.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "rklib2/RKUtil2/IRKThemeManager.h"

bool RKGfxThemeBackground::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKGfxThemeBackground))
        return Answer(static_cast<IRKGfxThemeBackground*>(this), out);
    return RKGfxObject::QueryInterface(iid, out);
}

void RKGfxThemeBackground::OnTransformChanged(uint32_t changes)
{
    if (!(changes & 0xE))
        return;
    const RKGfxTransformChain* chain = GetHost() ? GetHost()->GetTransformChain() : nullptr;
    const int32_t wanted = chain && (chain->GetKindFlags() & 0x44) ? kCacheWhole : kNoCache;
    if (wanted == GetCacheMode())
        return;
    SetCacheMode(wanted);
    Invalidate();
}

void RKGfxThemeBackground::DrawRect(IRKGfxDrawTarget* target, const RKGfxTransformChain& chain, const RKRect& rect,
                                    int32_t)
{
    RKGfxObjectRect area = GetArea();
    area.Transform(chain);
    const RKRect q = area.GetOuterRect();
    RKRect c;
    // Before its theme is set there is nothing to draw with.
    if (!target || !m_themeManager || !c.Intersect(rect, q) || c.IsEmpty())
        return;
    RKGfxDC* dc = target->GetDC(false);
    if (!dc)
        return;
    dc->SetClipRect(c);
    // The face goes where the area is in the context's own coordinates.
    RKPoint origin;
    dc->GetOrigin(origin);
    RKRect d(0, 0, q.Width(), q.Height());
    d.Offset(int64_t(q.left) - origin.x, int64_t(q.top) - origin.y);
    m_themeManager->DrawButtonBackground(reinterpret_cast<RKSysThemeDC>(dc->GetHDC()), &d, m_themeState);
    dc->ClearClip();
    target->ReleaseDC();
}

IRKUnknown* RKCreateGfxThemeBackground(void*)
{
    return static_cast<IRKGfxObject*>(new RKGfxThemeBackground);
}
