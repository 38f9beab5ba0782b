#include "script/RKScriptStackGuard.h"

#include <cstdint>

#include "platform/RKSysStack.h"
#include "script/RKScriptRuntimeException.h"

bool RKScriptStackGuard::HasRoom(size_t reserve)
{
    return RKSysGetStackRemaining() > reserve;
}

constinit thread_local uintptr_t RKScriptStackGuard::s_floor = 0;
constinit thread_local bool RKScriptStackGuard::s_floorKnown = false;
constinit thread_local uint64_t RKScriptStackGuard::s_refusals = 0;

void RKScriptStackGuard::Check()
{
    const uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    if (!s_floorKnown) {
        const size_t remaining = RKSysGetStackRemaining();
        // Without known bounds every check passes.
        s_floor = remaining >= (static_cast<size_t>(1) << 30) ? 0 : here - remaining + Reserve;
        s_floorKnown = true;
    }
    if (here <= s_floor) {
        ++s_refusals;
        throw new RKScriptRuntimeException(RKScriptErrorInternal);
    }
}
