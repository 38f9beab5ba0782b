#include "platform/RKSysDrawEdge.h"

#include <algorithm>

#include "platform/RKSysBrush.h"
#include "platform/RKSysColors.h"
#include "platform/RKSysDC.h"

namespace RKSysDrawEdgeImpl {

void Fill(RKSysDC& dc, int32_t left, int32_t top, int32_t right, int32_t bottom, RKSysColorRef colour)
{
    if (right <= left || bottom <= top)
        return;
    RKSysBrush* brush = RKSysBrush::CreateSolidBrush(colour);
    dc.FillRect(RKSysRect{left, top, right, bottom}, brush);
    RKSysGdiObject::DeleteObject(brush);
}

// One ring of width 1 on the chosen sides; the bottom-right colour is drawn
// last, so it owns the top-right and bottom-left corners.
void Ring(RKSysDC& dc, RKSysRect& r, uint32_t flags, RKSysColorRef topLeft, RKSysColorRef bottomRight)
{
    if (flags & RK_BF_TOP)
        Fill(dc, r.left, r.top, r.right, r.top + 1, topLeft);
    if (flags & RK_BF_LEFT)
        Fill(dc, r.left, r.top, r.left + 1, r.bottom, topLeft);
    if (flags & RK_BF_BOTTOM)
        Fill(dc, r.left, r.bottom - 1, r.right, r.bottom, bottomRight);
    if (flags & RK_BF_RIGHT)
        Fill(dc, r.right - 1, r.top, r.right, r.bottom, bottomRight);
    if (flags & RK_BF_LEFT)
        ++r.left;
    if (flags & RK_BF_TOP)
        ++r.top;
    if (flags & RK_BF_RIGHT)
        --r.right;
    if (flags & RK_BF_BOTTOM)
        --r.bottom;
}

} // namespace RKSysDrawEdgeImpl

bool RKSysDrawEdge(RKSysDC* dc, RKSysRect* rect, uint32_t edge, uint32_t flags)
{
    using namespace RKSysDrawEdgeImpl;
    if (!dc || !rect)
        return false;
    RKSysRect r = *rect;
    // Edges past any surface are brought in to where one ring more cannot
    // overflow; what is drawn stays the same.
    for (int32_t* v : {&r.left, &r.top, &r.right, &r.bottom})
        *v = std::clamp(*v, -0x3fffffff, 0x3fffffff);
    const RKSysColorRef light = RKSysGetSysColor(RK_COLOR_3DLIGHT);
    const RKSysColorRef highlight = RKSysGetSysColor(RK_COLOR_BTNHIGHLIGHT);
    const RKSysColorRef shadow = RKSysGetSysColor(RK_COLOR_BTNSHADOW);
    const RKSysColorRef dark = RKSysGetSysColor(RK_COLOR_3DDKSHADOW);
    if (edge & RK_BDR_RAISEDOUTER)
        Ring(*dc, r, flags, light, dark);
    else if (edge & RK_BDR_SUNKENOUTER)
        Ring(*dc, r, flags, shadow, highlight);
    if (edge & RK_BDR_RAISEDINNER)
        Ring(*dc, r, flags, highlight, shadow);
    else if (edge & RK_BDR_SUNKENINNER)
        Ring(*dc, r, flags, dark, light);
    if (flags & RK_BF_MIDDLE)
        Fill(*dc, r.left, r.top, r.right, r.bottom, RKSysGetSysColor(RK_COLOR_BTNFACE));
    if (flags & RK_BF_ADJUST)
        *rect = r;
    return true;
}
