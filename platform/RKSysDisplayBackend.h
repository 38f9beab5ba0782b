#pragma once
// What the window layer asks of the machine's display: native top-level
// windows, presenting their pixels, input events, the cursor, the text
// clipboard. Two backends, chosen once by RK_DISPLAY=sdl|headless (tests and
// machines without a display default to headless).
#include <cstdint>
#include <span>
#include <string>

#include "platform/RKSysWindowDefs.h"

struct RKSysNativeWindowLook {
    RKSysRect client;        // screen coordinates of the client area
    uint32_t style = 0;      // RK_WS_*
    uint32_t exStyle = 0;    // RK_WS_EX_*
    std::string titleUtf8;
};

class RKSysDisplayBackend {
public:
    virtual ~RKSysDisplayBackend() = default;

    virtual bool IsHeadless() const = 0;

    virtual bool CreateNative(RKSysHWND hwnd, const RKSysNativeWindowLook& look) = 0;
    virtual void DestroyNative(RKSysHWND hwnd) = 0;
    virtual void SetNativeTitle(RKSysHWND hwnd, const std::string& titleUtf8) = 0;
    // visible, and the RK_SW_ command that showed it
    virtual void ShowNative(RKSysHWND hwnd, bool visible, int32_t showCommand) = 0;
    virtual void MoveNative(RKSysHWND hwnd, const RKSysRect& client) = 0;
    virtual void SetNativeTopMost(RKSysHWND hwnd, bool topMost) = 0;
    // Full screen on a monitor (index from 0); false when refused.
    virtual bool SetNativeFullScreen(RKSysHWND hwnd, bool on, int32_t monitor) = 0;
    virtual bool SetNativeOpacity(RKSysHWND hwnd, float opacity) = 0;

    // The native area's pixels (32-bit BGRX, top-down: the client at the
    // top left, window scroll bars right and below it) with what changed.
    virtual void Present(RKSysHWND hwnd, const uint32_t* pixels, int32_t width, int32_t height, int32_t pitchBytes,
                         std::span<const RKSysRect> damage, const RKSysSize& client, const std::string& titleAnsi) = 0;

    // Turns waiting events (real or scripted and due) into input of the layer.
    virtual void PumpEvents() = 0;
    // The time (64-bit clock) of the next scripted event; UINT64_MAX for none.
    virtual uint64_t GetNextEventTime() const { return UINT64_MAX; }
    // Waits up to the time-out for an event; only the thread that pumps.
    virtual void WaitEvents(uint32_t milliseconds) = 0;
    // From any thread: ends a WaitEvents early.
    virtual void Wake() = 0;
    // True when the calling thread's waits must go through WaitEvents.
    virtual bool IsEventThread() const = 0;

    virtual void SetCursor(RKSysHCURSOR cursor) = 0;
    virtual void ShowCursor(bool visible) = 0;
    virtual void WarpCursor(int32_t screenX, int32_t screenY) = 0;
    virtual void CaptureMouse(bool on) = 0;

    virtual bool SetClipboardText(const std::string& utf8) = 0;
    virtual bool GetClipboardText(std::string& utf8) = 0;
    virtual void AllowScreenSaver(bool allow) = 0;
    // Keys the window manager would take go to the window instead, where
    // the system lets a program ask (its own shortcuts stay beyond reach).
    virtual bool GrabKeyboard(RKSysHWND hwnd, bool on)
    {
        (void)hwnd;
        (void)on;
        return false;
    }
    // Switches a lock key (RK_VK_CAPITAL, RK_VK_NUMLOCK, RK_VK_SCROLL) of
    // the reader's keyboard on or off; false when the system has no way.
    virtual bool SetLockKey(int32_t virtualKey, bool on)
    {
        (void)virtualKey;
        (void)on;
        return false;
    }
};

// The backend in use (chosen on first use).
RKSysDisplayBackend& RKSysGetDisplayBackend();
