#pragma once
// Key state (in place of GetAsyncKeyState and GetKeyState). Two views, as on
// the original system:
// - the system's (asynchronous) state: which virtual keys are held down at
//   this moment, which were pressed since the last asynchronous query, and
//   the toggle of each key (Caps Lock, Num Lock ...); the display backend
//   records presses and releases as it reads them;
// - each thread's own state, which moves only as the thread reads key and
//   mouse-button messages from its queue: the keys as they were when the last
//   message it read was made. A thread that has read none sees the system's.
// Headless runs never press anything unless a test or scripted input does.
#include <array>
#include <cstdint>

constexpr int32_t RKSYS_VK_ESCAPE = 0x1B;

// True while the key with the given virtual-key code is held down (system).
bool RKSysIsKeyDown(int32_t virtualKey);

// Records a press (true) or release (false) in the system's state; codes
// outside 0..255 are ignored. A press flips the key's toggle.
void RKSysSetKeyState(int32_t virtualKey, bool down);
// Sets a toggle (the lock keys' state as the system reports it).
void RKSysSetKeyToggle(int32_t virtualKey, bool on);
// The system's toggle of a key.
bool RKSysIsKeyToggled(int32_t virtualKey);

// 0x8000 while down, plus 0x0001 when pressed since the previous call.
int16_t RKSysGetAsyncKeyState(int32_t virtualKey);
// The calling thread's state: 0x8000 (as a negative number) while down, plus
// 0x0001 while toggled.
int16_t RKSysGetKeyState(int32_t virtualKey);

// The system's state of every key (0x80 down, 0x01 toggled), as the message
// layer keeps it with each key and button message; the thread that reads
// such a message takes it as its own.
using RKSysKeySnapshot = std::array<uint8_t, 256>;
RKSysKeySnapshot RKSysTakeKeySnapshot();
void RKSysAdoptKeySnapshot(const RKSysKeySnapshot& keys);

// Releases every key and clears the toggles, in the system's state and in
// every thread's.
void RKSysClearKeyState();
