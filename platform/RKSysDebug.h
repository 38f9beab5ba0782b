#pragma once
// Debugger output and the message box of last resort.
#include <cstdint>
#include <functional>
#include <string>

// To standard error when tracing is on (RK_TRACE set in the environment, or
// switched on here), nothing otherwise.
void RKSysOutputDebugString(const char* text);
void RKSysSetTracing(bool on);
bool RKSysIsTracing();

// Message box flags and answers, with the original system's values.
enum : uint32_t {
    RK_MB_OK = 0x0000,
    RK_MB_OKCANCEL = 0x0001,
    RK_MB_YESNO = 0x0004,
    RK_MB_ICONERROR = 0x0010,
    RK_MB_ICONQUESTION = 0x0020,
    RK_MB_ICONWARNING = 0x0030,
    RK_MB_ICONINFORMATION = 0x0040,
    RK_MB_TASKMODAL = 0x2000,
};
enum : int { RK_IDOK = 1, RK_IDCANCEL = 2, RK_IDYES = 6, RK_IDNO = 7 };

// Shows a message box and returns the button chosen. Until the display layer
// installs a handler (and always in tests and headless runs) the text goes to
// standard error as "caption: text" and the answer is the default button (the second one with flag 0x100).
int RKSysMessageBox(const char* text, const char* caption, uint32_t flags);
// The "User32" entry point of the same box: the owner is the window the box
// is modal to (the layer's box takes the active window itself).
int RKSysMessageBoxA(uint32_t owner, const char* text, const char* caption, uint32_t flags);
using RKSysMessageBoxAProc = int (*)(uint32_t owner, const char* text, const char* caption, uint32_t flags);
// Registers it in "User32" with its declared kinds (once).
void RKSysRegisterMessageBoxLibrary();
using RKSysMessageBoxHandler = std::function<int(const char* text, const char* caption, uint32_t flags)>;
void RKSysSetMessageBoxHandler(RKSysMessageBoxHandler handler);
