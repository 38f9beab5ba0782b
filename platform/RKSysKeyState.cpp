#include "platform/RKSysKeyState.h"

#include <atomic>

namespace {
std::atomic<bool> g_keys[256];
std::atomic<bool> g_pressed[256];
std::atomic<bool> g_toggled[256];
// Raised by RKSysClearKeyState: a thread's own state older than it is gone.
std::atomic<uint32_t> g_generation{1};

struct ThreadKeys {
    uint32_t generation = 0; // 0: none read yet, the system's state shows through
    RKSysKeySnapshot keys{};
};
thread_local ThreadKeys t_keys;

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

bool RKSysIsKeyToggled(int32_t virtualKey)
{
    return ValidKey(virtualKey) && g_toggled[virtualKey].load(std::memory_order_relaxed);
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
    bool down, toggled;
    if (t_keys.generation == g_generation.load(std::memory_order_acquire)) {
        down = (t_keys.keys[virtualKey] & 0x80u) != 0;
        toggled = (t_keys.keys[virtualKey] & 0x01u) != 0;
    } else {
        down = g_keys[virtualKey].load(std::memory_order_relaxed);
        toggled = g_toggled[virtualKey].load(std::memory_order_relaxed);
    }
    uint16_t v = down ? 0xFF80u : 0u;
    if (toggled)
        v |= 1u;
    return static_cast<int16_t>(v);
}

RKSysKeySnapshot RKSysTakeKeySnapshot()
{
    RKSysKeySnapshot keys{};
    for (int i = 0; i < 256; ++i)
        keys[i] = static_cast<uint8_t>((g_keys[i].load(std::memory_order_relaxed) ? 0x80u : 0u) |
                                       (g_toggled[i].load(std::memory_order_relaxed) ? 0x01u : 0u));
    return keys;
}

void RKSysAdoptKeySnapshot(const RKSysKeySnapshot& keys)
{
    t_keys.keys = keys;
    t_keys.generation = g_generation.load(std::memory_order_acquire);
}

void RKSysClearKeyState()
{
    for (int i = 0; i < 256; ++i) {
        g_keys[i].store(false, std::memory_order_relaxed);
        g_pressed[i].store(false, std::memory_order_relaxed);
        g_toggled[i].store(false, std::memory_order_relaxed);
    }
    g_generation.fetch_add(1, std::memory_order_acq_rel);
}
