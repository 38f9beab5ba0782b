#pragma once
// The millisecond clock of the multimedia timer: a wrapping 32-bit count from
// an arbitrary start. Compare two times by signed difference, (int32_t)(a - b).
// The 64-bit count below is the same clock without the wrap (its low 32 bits
// are the 32-bit count): timers and waits run on it.
#include <cstdint>

uint32_t RKSysTimeGetTime();
uint64_t RKSysGetTickCount64();

// Tests and headless runs: shift the clock (to see it wrap), or replace it by
// a virtual clock that moves only when advanced.
void RKSysSetClockOffset(uint32_t offset);
void RKSysUseVirtualClock(bool on, uint32_t start = 0);
void RKSysAdvanceVirtualClock(uint32_t milliseconds);
bool RKSysIsVirtualClock();
// While the virtual clock runs, the system time (RKSysGetSystemTimeSince1970)
// moves with it too: milliseconds since 1970 are the real time when it was
// switched on plus the virtual milliseconds advanced since. False when it is
// off.
bool RKSysGetVirtualSystemTime(int64_t& milliseconds);
// Work another thread does in real time (a web request) holds the virtual
// clock: while any hold lasts, waits do not move it but wait for real, so a
// headless run's time does not run ahead of the work. Holds count.
void RKSysHoldVirtualClock();
void RKSysReleaseVirtualClock();
bool RKSysIsVirtualClockHeld();
// Moves the virtual clock forward to a 64-bit time (never backwards).
void RKSysAdvanceVirtualClockTo(uint64_t time);
// Headless runs: sleeps on the virtual clock move it by their length instead
// of waiting (tests keep a clock that moves only when advanced).
void RKSysSetVirtualSleeps(bool on);
// A sleep on the virtual clock with virtual sleeps on: advances it and
// answers true; false (nothing done) otherwise.
bool RKSysVirtualSleep(uint32_t milliseconds);
// Called on the advancing thread after every move of the virtual clock,
// with the new time (the mixer of headless runs renders up to it). Null
// removes it.
using RKSysVirtualClockListener = void (*)(uint64_t now);
void RKSysSetVirtualClockListener(RKSysVirtualClockListener listener);
bool RKSysHasVirtualClockListener();
