#include "platform/RKSysStack.h"

#include <pthread.h>

#include <cstdint>

namespace {
thread_local uintptr_t t_stackLow = 0;
thread_local bool t_known = false;
thread_local bool t_tried = false;

void FindBounds()
{
    t_tried = true;
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0)
        return;
    void* address = nullptr;
    size_t size = 0;
    if (pthread_attr_getstack(&attr, &address, &size) == 0 && address) {
        t_stackLow = reinterpret_cast<uintptr_t>(address);
        t_known = true;
    }
    pthread_attr_destroy(&attr);
}
}

size_t RKSysGetStackRemaining()
{
    if (!t_tried)
        FindBounds();
    if (!t_known)
        return static_cast<size_t>(1) << 30;
    // The stack grows down on every platform this runs on.
    uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    return here > t_stackLow ? static_cast<size_t>(here - t_stackLow) : 0;
}
