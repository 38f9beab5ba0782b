#include "script/RKScriptStackGuard.h"

#include <cstdint>

#include "platform/RKSysStack.h"
#include "script/RKScriptRuntimeException.h"

bool RKScriptStackGuard::HasRoom(size_t reserve)
{
    return RKSysGetStackRemaining() > reserve;
}

namespace {
// The lowest frame address at which Check still passes, found on the
// thread's first check (0: no limit known, or not found yet).
thread_local uintptr_t t_floor = 0;
thread_local bool t_floorKnown = false;
}

void RKScriptStackGuard::Check()
{
    const uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    if (!t_floorKnown) {
        const size_t remaining = RKSysGetStackRemaining();
        // Without known bounds every check passes.
        t_floor = remaining >= (static_cast<size_t>(1) << 30) ? 0 : here - remaining + Reserve;
        t_floorKnown = true;
    }
    if (here <= t_floor)
        throw new RKScriptRuntimeException(RKScriptErrorInternal);
}
