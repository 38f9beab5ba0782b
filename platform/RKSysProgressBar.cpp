#include "platform/RKSysProgressBar.h"

#include <algorithm>
#include <map>

#include "platform/RKSysBrush.h"
#include "platform/RKSysControlSupport.h"
#include "platform/RKSysDC.h"
#include "platform/RKSysGdiObject.h"
#include "platform/RKSysMessage.h"
#include "platform/RKSysWindow.h"
#include "platform/RKSysWindowDC.h"

namespace RKSysProgressBarImpl {

struct BarState {
    int32_t low = 0, high = 100, pos = 0, step = 10;
};

std::map<RKSysHWND, BarState>& Bars()
{
    static std::map<RKSysHWND, BarState> bars;
    return bars;
}

void Paint(RKSysHWND h, const BarState& bar)
{
    RKSysPaintControl(h, 0x00E6E6E6u, [&](RKSysWindowDC& wdc, const RKSysRect& client) {
        int64_t span = int64_t(bar.high) - bar.low;
        int32_t inner = client.right - client.left - 2;
        if (span > 0 && inner > 0) {
            int32_t done = static_cast<int32_t>((int64_t(bar.pos) - bar.low) * inner / span);
            if (done > 0)
                wdc.FillSolid(RKSysRect{1, 1, 1 + done, client.bottom - 1}, RK_PROGRESS_BAR_COLOR);
        }
        if (RKSysDC* dc = wdc.GetDC())
            RKSysFrameControl(*dc, client, 0x00BCBCBCu);
    });
}

RKSysLRESULT SetPos(RKSysHWND h, BarState& bar, int64_t pos)
{
    int32_t old = bar.pos;
    bar.pos = static_cast<int32_t>(std::clamp<int64_t>(pos, bar.low, std::max(bar.low, bar.high)));
    if (bar.pos != old)
        RKSysInvalidateRect(h, nullptr, false);
    return old;
}

RKSysLRESULT SetRange(RKSysHWND h, BarState& bar, int32_t low, int32_t high)
{
    RKSysLRESULT old = (static_cast<uint32_t>(bar.low) & 0xFFFF) | ((static_cast<uint32_t>(bar.high) & 0xFFFF) << 16);
    bar.low = low;
    bar.high = high;
    SetPos(h, bar, bar.pos);
    RKSysInvalidateRect(h, nullptr, false);
    return old;
}

RKSysLRESULT ProgressProc(RKSysHWND h, uint32_t m, RKSysWPARAM w, RKSysLPARAM l)
{
    BarState& bar = Bars()[h];
    switch (m) {
    case RK_WM_PAINT:
        Paint(h, bar);
        return 0;
    case RK_WM_NCDESTROY:
        Bars().erase(h);
        return RKSysDefWindowProc(h, m, w, l);
    case RK_PBM_SETRANGE: {
        // Both ends are unsigned 16-bit words.
        uint32_t packed = static_cast<uint32_t>(l);
        return SetRange(h, bar, static_cast<int32_t>(packed & 0xFFFF), static_cast<int32_t>(packed >> 16));
    }
    case RK_PBM_SETRANGE32:
        return SetRange(h, bar, static_cast<int32_t>(w), static_cast<int32_t>(l));
    case RK_PBM_GETRANGE:
        return w ? bar.low : bar.high;
    case RK_PBM_SETPOS:
        return SetPos(h, bar, static_cast<int32_t>(w));
    case RK_PBM_DELTAPOS:
        return SetPos(h, bar, int64_t(bar.pos) + static_cast<int32_t>(w));
    case RK_PBM_SETSTEP: {
        int32_t old = bar.step;
        bar.step = static_cast<int32_t>(w);
        return old;
    }
    case RK_PBM_STEPIT: {
        // Stepping past the end wraps to the start.
        int64_t next = int64_t(bar.pos) + bar.step;
        if (next > bar.high)
            next = bar.low + (next - bar.high);
        return SetPos(h, bar, next);
    }
    case RK_PBM_GETPOS:
        return bar.pos;
    default:
        return RKSysDefWindowProc(h, m, w, l);
    }
}

} // namespace RKSysProgressBarImpl

void RKSysRegisterProgressBarClass()
{
    RKSysRegisterClassOnce(
        {.proc = RKSysProgressBarImpl::ProgressProc, .background = 0x00E6E6E6u, .className = "msctls_progress32"});
}
