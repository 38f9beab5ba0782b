#pragma once
// The message box as the layer's own modal window: the text, the buttons the
// flags ask for (OK, OK/Cancel, Yes/No, Yes/No/Cancel, Retry/Cancel), the
// owner disabled while it shows. Keys answer it much as the system's do
// (Return the default button, the buttons' letters; Escape Cancel, else No,
// else the only button), so headless runs answer it with scripted keys; a
// click on a button answers too. Closing it answers as Escape does.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/RKSysWindowDefs.h"

class RKSysMessageBoxWindow {
public:
    enum : uint32_t { MB_YESNOCANCEL = 3, MB_RETRYCANCEL = 5, MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200 };
    enum : int { IDRETRY = 4 };

    // Runs the box; answers the button chosen (RK_IDOK ...).
    static int Show(RKSysHWND owner, const char* text, const char* caption, uint32_t flags);
    // Makes RKSysMessageBox use this window from now on.
    static void Install();

    // The buttons for the flags, in order, with the default's index.
    static std::vector<int> ButtonsFor(uint32_t flags, size_t& defaultIndex);
};
