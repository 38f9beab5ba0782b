#include "platform/RKSysClock.h"

#include <atomic>
#include <ctime>

namespace {
std::atomic<uint32_t> g_offset{0};
std::atomic<bool> g_virtual{false};
std::atomic<uint64_t> g_virtualNow{0};
std::atomic<uint64_t> g_virtualStart{0};
std::atomic<int64_t> g_virtualSystemBase{0};
std::atomic<bool> g_virtualSleeps{false};
std::atomic<RKSysVirtualClockListener> g_listener{nullptr};

void RKSysClockMoved()
{
    if (RKSysVirtualClockListener listener = g_listener.load())
        listener(g_virtualNow.load());
}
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
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    g_virtualSystemBase.store(static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000);
    g_virtualStart.store(start);
    g_virtualNow.store(start);
    g_virtual.store(on);
}

bool RKSysGetVirtualSystemTime(int64_t& milliseconds)
{
    if (!g_virtual.load())
        return false;
    const uint64_t passed = g_virtualNow.load() - g_virtualStart.load();
    milliseconds = g_virtualSystemBase.load() + static_cast<int64_t>(passed);
    return true;
}

void RKSysAdvanceVirtualClock(uint32_t milliseconds)
{
    g_virtualNow.fetch_add(milliseconds);
    RKSysClockMoved();
}

void RKSysAdvanceVirtualClockTo(uint64_t time)
{
    uint64_t now = g_virtualNow.load();
    while (time > now && !g_virtualNow.compare_exchange_weak(now, time)) {
    }
    RKSysClockMoved();
}

bool RKSysIsVirtualClock()
{
    return g_virtual.load();
}

namespace RKSysClockHold {
std::atomic<int32_t> g_holds{0};
}

void RKSysHoldVirtualClock()
{
    ++RKSysClockHold::g_holds;
}

void RKSysReleaseVirtualClock()
{
    --RKSysClockHold::g_holds;
}

bool RKSysIsVirtualClockHeld()
{
    return RKSysClockHold::g_holds.load() > 0;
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
    RKSysClockMoved();
    return true;
}

void RKSysSetVirtualClockListener(RKSysVirtualClockListener listener)
{
    g_listener.store(listener);
}

bool RKSysHasVirtualClockListener()
{
    return g_listener.load() != nullptr;
}
