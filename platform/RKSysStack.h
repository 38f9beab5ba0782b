#pragma once
// How much of the calling thread's stack is left: recursive walkers (the
// script compiler, script calls) stop with an error before they run out.
#include <cstddef>

// Bytes between the current stack position and the end of the thread's
// stack; a large number when the bounds cannot be found.
size_t RKSysGetStackRemaining();
