#pragma once
// The layer's one way to the X server, for what SDL does not report (the
// keyboard's repeat rate among them): a connection of its own to the server
// the SDL backend shows its windows on. Null under the headless backend,
// under SDL on another video driver, or when the server cannot be reached.
struct _XDisplay;

_XDisplay* RKSysX11Display();

#include <cstdint>
#include <optional>
#include <string>

// The CLIPBOARD selection offered to other programs: text (UTF8_STRING,
// text/plain;charset=utf-8, STRING in Latin-1, TEXT) and a picture
// (image/png), together, with the TARGETS list; values over a chunk go in
// pieces (INCR). Served from a thread of its own with its own connection to
// the same server. False when there is no X11 display (headless, or another
// video driver). The offer ends when another program takes the selection or
// on Withdraw.
bool RKSysX11OfferClipboard(std::optional<std::string> utf8Text, std::string png);
void RKSysX11WithdrawClipboard();
// The text the CLIPBOARD selection's owner holds (UTF-8; this process's own
// when it is the owner),
// waited for up to the time-out; false without an X11 display, an owner
// or an answer in text.
bool RKSysX11ReadClipboardText(std::string& utf8, int32_t timeoutMs);

// Locks or unlocks the modifier of a lock key (RK_VK_CAPITAL, RK_VK_NUMLOCK,
// RK_VK_SCROLL) through the keyboard extension; false without an X11
// display, the extension, or a modifier bound to the key.
bool RKSysX11SetLockKey(int32_t virtualKey, bool on);
