#pragma once
// What the layer's own controls share: a class registered the first time it
// is asked for, the scroll requests of a vertical list, and the wheel turned
// into line scrolls.
#include <cstdint>

#include "platform/RKSysWindow.h"
#include "platform/RKSysWindowDC.h"

// A control's paint between BeginPaint and EndPaint: the client area filled
// with the background, then draw(wdc, client).
template <class Draw>
void RKSysPaintControl(RKSysHWND h, RKSysColorRef background, Draw&& draw)
{
    RKSysPaintStruct ps;
    RKSysWindowDC* wdc = RKSysBeginPaint(h, ps);
    if (!wdc)
        return;
    RKSysRect client;
    RKSysGetClientRect(h, client);
    wdc->FillSolid(client, background);
    draw(*wdc, client);
    RKSysEndPaint(h, ps);
}

// A one-pixel frame of the colour round the rectangle.
void RKSysFrameControl(RKSysDC& dc, const RKSysRect& rect, RKSysColorRef colour);

// Registers the class unless one of its name is known already (that one is
// kept). Answers whether the class is known now.
bool RKSysRegisterClassOnce(const RKSysWndClass& wc);

// The first visible row after a WM_VSCROLL request (its wParam): a line or a
// page up or down, or the thumb's position from the high word; other requests
// keep the row. The caller bounds the result.
int32_t RKSysScrolledTop(RKSysWPARAM request, int32_t top, int32_t page);

// A WM_MOUSEWHEEL turn (its wParam) sent to the window as one WM_VSCROLL line
// up or down.
void RKSysWheelAsLineScroll(RKSysHWND h, RKSysWPARAM turn);
