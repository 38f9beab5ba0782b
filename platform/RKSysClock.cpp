#include "platform/RKSysClock.h"

#include <atomic>
#include <ctime>

namespace {
std::atomic<uint32_t> g_offset{0};
std::atomic<bool> g_virtual{false};
std::atomic<uint64_t> g_virtualNow{0};
std::atomic<bool> g_virtualSleeps{false};
}

uint64_t RKSysGetTickCount64()
{
    if (g_virtual.load(std::memory_order_relaxed))
        return g_virtualNow.load(std::memory_order_relaxed);
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    return ms + g_offset.load(std::memory_order_relaxed);
}

uint32_t RKSysTimeGetTime()
{
    return static_cast<uint32_t>(RKSysGetTickCount64());
}

void RKSysSetClockOffset(uint32_t offset)
{
    g_offset.store(offset);
}

void RKSysUseVirtualClock(bool on, uint32_t start)
{
    g_virtualNow.store(start);
    g_virtual.store(on);
}

void RKSysAdvanceVirtualClock(uint32_t milliseconds)
{
    g_virtualNow.fetch_add(milliseconds);
}

void RKSysAdvanceVirtualClockTo(uint64_t time)
{
    uint64_t now = g_virtualNow.load();
    while (time > now && !g_virtualNow.compare_exchange_weak(now, time)) {
    }
}

bool RKSysIsVirtualClock()
{
    return g_virtual.load();
}

void RKSysSetVirtualSleeps(bool on)
{
    g_virtualSleeps.store(on);
}

bool RKSysVirtualSleep(uint32_t milliseconds)
{
    if (!g_virtual.load() || !g_virtualSleeps.load())
        return false;
    g_virtualNow.fetch_add(milliseconds);
    return true;
}
