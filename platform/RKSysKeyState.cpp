#include "platform/RKSysKeyState.h"

#include <atomic>

namespace {
std::atomic<bool> g_keys[256];
}

bool RKSysIsKeyDown(int32_t virtualKey)
{
    if (virtualKey < 0 || virtualKey > 255)
        return false;
    return g_keys[virtualKey].load(std::memory_order_relaxed);
}

void RKSysSetKeyState(int32_t virtualKey, bool down)
{
    if (virtualKey < 0 || virtualKey > 255)
        return;
    g_keys[virtualKey].store(down, std::memory_order_relaxed);
}

void RKSysClearKeyState()
{
    for (auto& key : g_keys)
        key.store(false, std::memory_order_relaxed);
}
