#pragma once
// The layer's one way to the X server, for what SDL does not report (the
// keyboard's repeat rate among them): a connection of its own to the server
// the SDL backend shows its windows on. Null under the headless backend,
// under SDL on another video driver, or when the server cannot be reached.
struct _XDisplay;

_XDisplay* RKSysX11Display();

#include <string>

// The CLIPBOARD selection offered to other programs as image/png (and the
// TARGETS list), served from a thread of its own with its own connection
// to the same server. False when there is no X11 display (headless, or
// another video driver): the picture then stays in the process. The offer
// ends when another program takes the selection or on Withdraw.
bool RKSysX11OfferClipboardImage(std::string png);
void RKSysX11WithdrawClipboardImage();
