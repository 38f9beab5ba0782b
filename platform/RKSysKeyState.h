#pragma once
// Key state (in place of GetAsyncKeyState and GetKeyState): which virtual
// keys are held down at this moment, which were pressed since the last
// asynchronous query, and the toggle of each key (Caps Lock, Num Lock ...).
// The display backend records presses and releases as it reads them;
// headless runs never press anything unless a test or scripted input does.
#include <cstdint>

constexpr int32_t RKSYS_VK_ESCAPE = 0x1B;

// True while the key with the given virtual-key code is held down.
bool RKSysIsKeyDown(int32_t virtualKey);

// Records a press (true) or release (false); codes outside 0..255 are
// ignored. A press flips the key's toggle.
void RKSysSetKeyState(int32_t virtualKey, bool down);
// Sets a toggle (the lock keys' state as the system reports it).
void RKSysSetKeyToggle(int32_t virtualKey, bool on);

// 0x8000 while down, plus 0x0001 when pressed since the previous call.
int16_t RKSysGetAsyncKeyState(int32_t virtualKey);
// 0x8000 (as a negative number) while down, plus 0x0001 while toggled.
int16_t RKSysGetKeyState(int32_t virtualKey);

// Releases every key and clears the toggles.
void RKSysClearKeyState();
