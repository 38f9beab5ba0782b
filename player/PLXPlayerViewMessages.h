#pragma once
// The routing of the player view window's messages ("PLX_VIEW_CLASS") to
// the run view's handlers. Before the first page made a graphics session
// only painting is handled. Alt key presses reach the key handler with the
// virtual key unchanged (Alt+F4 is 0x73). The messages other programs sent
// to read and write publication variables (0x40A, 0x40B) carried pointers
// into the sender's memory: they answer 0 and do nothing, as 0x40C does.
#include <cstdint>

#include "platform/RKSysWindowDefs.h"

class PLXPlayerViewHandlers;

class PLXPlayerViewMessages {
public:
    static constexpr uint32_t kReadVariable = 0x40A;
    static constexpr uint32_t kWriteVariable = 0x40B;
    static constexpr uint32_t kForeignMessage = 0x40C;

    // True when handled (result set); false: the default procedure answers.
    static bool Route(PLXPlayerViewHandlers& view, uint32_t message, RKSysWPARAM wParam, RKSysLPARAM lParam,
                      RKSysLRESULT& result);
};
