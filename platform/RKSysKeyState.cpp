#include "platform/RKSysKeyState.h"

#include <atomic>

namespace {
std::atomic<bool> g_keys[256];
std::atomic<bool> g_pressed[256];
std::atomic<bool> g_toggled[256];

bool ValidKey(int32_t virtualKey)
{
    return virtualKey >= 0 && virtualKey <= 255;
}
}

bool RKSysIsKeyDown(int32_t virtualKey)
{
    if (!ValidKey(virtualKey))
        return false;
    return g_keys[virtualKey].load(std::memory_order_relaxed);
}

void RKSysSetKeyState(int32_t virtualKey, bool down)
{
    if (!ValidKey(virtualKey))
        return;
    bool was = g_keys[virtualKey].exchange(down, std::memory_order_relaxed);
    if (down && !was) {
        g_pressed[virtualKey].store(true, std::memory_order_relaxed);
        g_toggled[virtualKey].store(!g_toggled[virtualKey].load(std::memory_order_relaxed), std::memory_order_relaxed);
    }
}

void RKSysSetKeyToggle(int32_t virtualKey, bool on)
{
    if (ValidKey(virtualKey))
        g_toggled[virtualKey].store(on, std::memory_order_relaxed);
}

int16_t RKSysGetAsyncKeyState(int32_t virtualKey)
{
    if (!ValidKey(virtualKey))
        return 0;
    uint16_t v = g_keys[virtualKey].load(std::memory_order_relaxed) ? 0x8000u : 0u;
    if (g_pressed[virtualKey].exchange(false, std::memory_order_relaxed))
        v |= 1u;
    return static_cast<int16_t>(v);
}

int16_t RKSysGetKeyState(int32_t virtualKey)
{
    if (!ValidKey(virtualKey))
        return 0;
    uint16_t v = g_keys[virtualKey].load(std::memory_order_relaxed) ? 0xFF80u : 0u;
    if (g_toggled[virtualKey].load(std::memory_order_relaxed))
        v |= 1u;
    return static_cast<int16_t>(v);
}

void RKSysClearKeyState()
{
    for (int i = 0; i < 256; ++i) {
        g_keys[i].store(false, std::memory_order_relaxed);
        g_pressed[i].store(false, std::memory_order_relaxed);
        g_toggled[i].store(false, std::memory_order_relaxed);
    }
}
