#pragma once
// What ends a blocking transition loop early: the reader closing the main
// window or the program being asked to quit (the loop pumps no messages, so
// it looks for them in the queue and leaves them there for the main loop),
// and a bound on how long a stored duration can hold the reader.
#include <algorithm>
#include <cstdint>

#include "platform/RKSysMessage.h"
#include "platform/RKSysWindow.h"
#include "platform/RKSysWindowDefs.h"

namespace PLXBlockingTransition {

// A session that never reports its end stops this long after its duration.
constexpr uint32_t kOverrunMs = 10000;
// No blocking transition holds the reader longer than this, whatever its
// stored duration (authoring tools offer effects of seconds).
constexpr uint32_t kLongestMs = 60000;

// How long a loop may run for a transition of the stored duration.
inline uint32_t Limit(int32_t durationMs)
{
    const uint64_t wanted = uint64_t(std::max(durationMs, 0)) + kOverrunMs;
    return uint32_t(std::min<uint64_t>(wanted, kLongestMs));
}

// True when a quit or a close of the main window waits in the queue (real
// or scripted input is turned into messages first).
inline bool QuitWaiting()
{
    const RKSysHWND main = RKSysGetMainWindow();
    RKSysMSG msg;
    // A waiting quit is answered whatever the filter.
    if (RKSysPeekMessage(msg, main, RK_WM_CLOSE, RK_WM_CLOSE, RK_PM_NOREMOVE))
        return true;
    return RKSysPeekMessage(msg, main, RK_WM_SYSCOMMAND, RK_WM_SYSCOMMAND, RK_PM_NOREMOVE) &&
           (msg.wParam & 0xFFF0) == RK_SC_CLOSE;
}

} // namespace PLXBlockingTransition
