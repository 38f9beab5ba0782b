#pragma once
// Asynchronous key state (in place of GetAsyncKeyState): which virtual keys are
// held down at this moment. The display backend records key presses and
// releases as it reads them; headless runs never press anything unless a test
// or a scripted input sets the state.
#include <cstdint>

constexpr int32_t RKSYS_VK_ESCAPE = 0x1B;

// True while the key with the given virtual-key code is held down.
bool RKSysIsKeyDown(int32_t virtualKey);

// Records a press (true) or release (false); codes outside 0..255 are ignored.
void RKSysSetKeyState(int32_t virtualKey, bool down);

// Releases every key.
void RKSysClearKeyState();
