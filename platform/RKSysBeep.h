#pragma once
// The message beep: a short tone whose pitch tells the sound type (0 the
// default, 16 error, 32 question, 48 warning, 64 information, 0xFFFFFFFF the
// plain beep). Headless runs play nothing and keep a record instead.
#include <cstdint>
#include <vector>

bool RKSysMessageBeep(uint32_t type);
// Headless runs: the types beeped so far in this process, oldest first.
std::vector<uint32_t> RKSysGetRecordedBeeps();
