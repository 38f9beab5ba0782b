#pragma once
// Recursion limit of the script engine: deeply nested script calls or source
// end in a script error instead of running the thread out of stack.
#include <cstddef>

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
};
