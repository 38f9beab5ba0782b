#pragma once
// The loop of the layer's own modal windows (message box, print dialog).
#include <functional>

#include "platform/RKSysWindowDefs.h"

// Shows the window and runs its loop with its top-level owner (0: none)
// disabled, dispatching every message until done() answers true or the
// window is gone; then enables and activates the owner, destroys the window
// and gives the keys back to the window that had them. A quit that comes
// meanwhile ends the loop and is posted again: true then. So does a close of
// another window (RKSysModalHoldsClose).
bool RKSysRunModalLoop(RKSysHWND window, RKSysHWND top, const std::function<bool()>& done);

// Whether msg closes a window outside the modal window and the windows it
// owns: such a close ends the modal loop first and is posted again after it,
// so that the code waiting on the modal window never runs on after the
// window it works for is gone (closing the main window quits the player).
bool RKSysModalHoldsClose(const RKSysMSG& msg, RKSysHWND modal);
