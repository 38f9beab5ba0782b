#pragma once
// The global functions that read the keyboard, the mouse buttons and the
// joystick, switch the lock keys, put text on the clipboard and open help:
// "IsKeyPressed", "IsMousePressed", "GetKeyState", "SetKeyState",
// "GetJoystickState", "ToClipboard", "WinHelp", "HtmlHelp".
#include <cstdint>
#include <string>

#include "PLXCommon/Script/PLXScriptMethodEntry.h"

class PLXScriptInputFunctions {
public:
    static const PLXScriptMethodEntry MethodTable[];

    // The virtual-key code of a key name ("up", "f12", "numpad3" ...; lower
    // case), 0 for none.
    static int32_t KeyCode(const std::string& name);
    // The lock key a name chooses by its first letter (C, N, S), 0 for none.
    static int32_t LockKey(const std::string& name);
};
