#pragma once
// The keyboard repeat-speed setting as the Windows one reads: 0 (about 2.5
// repeats a second) to 31 (about 30 a second), and the interval between
// repeats it stands for.
#include <cstdint>

// False when the display cannot report its repeat rate (headless runs
// among them); the speed is then left as it was.
bool RKSysGetKeyboardSpeed(uint32_t& speed);
// Milliseconds between repeats for a speed of 0-31 (larger values count as 31).
uint32_t RKSysKeyboardRepeatInterval(uint32_t speed);
