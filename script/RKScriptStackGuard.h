#pragma once
// Recursion limit of the script engine: deeply nested script calls or source
// end in a script error instead of running the thread out of stack.
#include <cstddef>

class RKScriptStackGuard {
public:
    // Stack that must stay free below the point of a check. Sanitizer builds
    // use far larger frames.
#if defined(__SANITIZE_ADDRESS__)
    static constexpr size_t Reserve = 2u << 20;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    static constexpr size_t Reserve = 2u << 20;
#else
    static constexpr size_t Reserve = 256u << 10;
#endif
#else
    static constexpr size_t Reserve = 256u << 10;
#endif

    // True while enough stack is left (reserve: the amount that must stay free).
    static bool HasRoom(size_t reserve = Reserve);
    // Raises run-time error 1001 when the stack is nearly used up.
    static void Check();
};
