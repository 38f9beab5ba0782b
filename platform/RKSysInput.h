#pragma once
// Input of the layer: the one table from SDL scan codes to virtual-key codes
// (with the PC scan codes key messages carry), and the routing of mouse and
// keyboard input to windows as the messages the procedures decode: packed
// signed 16-bit points, MK_ flags, double clicks for CS_DBLCLKS classes, the
// wheel in 120ths of a notch, key messages with their lParam bits, WM_CHAR in
// the ANSI code page. Both backends feed it.
#include <cstdint>
#include <string_view>

#include "platform/RKSysWindowDefs.h"

class RKSysInput {
public:
    enum Button : int32_t { Left = 0, Right = 1, Middle = 2 };

    // SDL_Scancode to a virtual-key code (sided keys give the generic code:
    // RK_VK_SHIFT, RK_VK_CONTROL, RK_VK_MENU); 0 for an unknown key.
    static int32_t VirtualKeyFromScancode(int32_t sdlScancode, int32_t* sidedKey = nullptr);
    // The SDL scan code of a virtual key (-1 when none).
    static int32_t ScancodeFromVirtualKey(int32_t virtualKey);
    // The PC scan code a key message carries (bits 16-23) and its extended bit.
    static bool ScanCodeOf(int32_t virtualKey, uint32_t& scanCode, bool& extended);
    // lParam of a key message: repeat count, scan code, extended, context
    // (Alt), previous state, transition.
    static RKSysLPARAM MakeKeyLParam(int32_t virtualKey, bool up, bool previouslyDown, bool alt, uint32_t repeat = 1);
    // The character TranslateMessage makes of a control key (Return,
    // Backspace, Tab, Escape, Ctrl+letter); -1 for the others.
    static int32_t ControlCharOf(int32_t virtualKey);

    // Input events; points are screen coordinates.
    static void MouseMove(int32_t x, int32_t y);
    static void MouseButton(Button button, bool down, int32_t x, int32_t y);
    static void MouseWheel(int32_t delta, int32_t x, int32_t y);
    // sidedKey: RK_VK_LSHIFT ... for the state of the sided codes (0: none).
    static void Key(int32_t virtualKey, bool down, int32_t sidedKey = 0, bool repeat = false);
    // Characters in the ANSI code page, each a WM_CHAR to the focus.
    static void Text(std::string_view ansi);

    static RKSysPoint GetCursorPos();
    static bool SetCursorPos(int32_t x, int32_t y);
    // MK_ flags of the buttons held and of Shift and Ctrl.
    static uint32_t GetMouseKeyFlags();

    // Tests: forget buttons, position and the double-click memory.
    static void Reset();
};

// Shaped like the system calls.
bool RKSysGetCursorPos(RKSysPoint& point);
bool RKSysSetCursorPos(int32_t x, int32_t y);
