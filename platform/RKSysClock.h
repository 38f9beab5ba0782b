#pragma once
// The millisecond clock of the multimedia timer: a wrapping 32-bit count from
// an arbitrary start. Compare two times by signed difference, (int32_t)(a - b).
#include <cstdint>

uint32_t RKSysTimeGetTime();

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
