#pragma once
// Recursion limit of the script engine: deeply nested script calls or source
// end in a script error instead of running the thread out of stack.
#include <cstddef>
#include <cstdint>

#include "rklib2/RKUtil2/RKSanitizer.h"

class RKScriptStackGuard {
public:
    // Stack that must stay free below the point of a check. Sanitizer builds
    // use far larger frames.
    static constexpr size_t Reserve = RK_ASAN ? 2u << 20 : 256u << 10;

    // True while enough stack is left (reserve: the amount that must stay free).
    static bool HasRoom(size_t reserve = Reserve);
    // Raises run-time error 1001 when the stack is nearly used up.
    static void Check();
    // Check, asked inline: well above the floor the caller's frame passes
    // as Check's own would; near it (or before the floor is known) Check
    // decides.
    // How often Check has refused on this thread: a run that reached the
    // limit ended where its frames' sizes put it, which differs between
    // builds and between the step loop's two dispatchers.
    static uint64_t GetRefusalCount() { return s_refusals; }
    static void CheckQuick()
    {
        const uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
        if (!s_floorKnown || here <= s_floor + kQuickMargin)
            Check();
    }

private:
    static constexpr uintptr_t kQuickMargin = 4096;
    // The lowest frame address at which Check still passes, found on the
    // thread's first check (0: no limit known, or not found yet).
    static constinit thread_local uintptr_t s_floor;
    static constinit thread_local bool s_floorKnown;
    static constinit thread_local uint64_t s_refusals;
};
