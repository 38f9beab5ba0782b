#pragma once
// The graphics session of one window, as the surfaces, the compositing tree
// and the player see it. Operations past the first two have the answers of a
// session without a window unless a session class gives its own, so that
// small sessions made for surfaces alone need only the first two.
#include <cstdint>
#include <memory>

#include "platform/RKSysDirectDraw.h"
#include "platform/RKSysRegion.h"
#include "rklib2/RKGfxLib2/IRKGfxCaret.h"
#include "rklib2/RKGfxLib2/IRKGfxCursor.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawContextParent.h"
#include "rklib2/RKGfxLib2/IRKGfxScreen.h"
#include "rklib2/RKGfxLib2/IRKGfxSurface.h"
#include "rklib2/RKGfxLib2/IRKOffscreen.h"
#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKPoint.h"
#include "rklib2/RKUtil2/RKRect.h"

class RKDirectDrawCaps;
class RKGfxPixelFormat;
class RKSysDC;
struct RKSysDDPixelFormat;
class IRKGfxSurfaceOwner;
class IRKGfxWindowPositionChangeNotify;

inline constexpr RKGUID IID_IRKGfxSession = RKMakeGUID("{654A2068-8F51-47CA-A45F-C4A5652F0684}");

// What the current display device offers for overlays; all zero without one.
struct RKGfxOverlayCaps {
    bool supported = false;
    bool destinationKey = false;
    bool stretch = false;
    int32_t minStretch = 0;
    int32_t maxStretch = 0;
    int32_t maxVisible = 0;
    int32_t currentVisible = 0;
};

class IRKGfxSession : public virtual IRKUnknown {
public:
    // The value a new surface takes as its texture mode.
    virtual int32_t GetUserValue() = 0;
    // The format of the display the session draws on.
    virtual void GetScreenFormat(RKGfxPixelFormat& format) = 0;
    // The context of the session's window (null without one), counted:
    // each is given back with ReleaseWindowDC.
    virtual RKSysDC* GetWindowDC() = 0;
    virtual void ReleaseWindowDC(RKSysDC* dc) = 0;

    // Window handles are the display layer's (0: none).
    virtual bool Init(uint32_t /*window*/, int32_t /*mode*/, int32_t /*depth*/) { return false; }
    virtual void Close() {}
    virtual int32_t GetMode() { return 0; }
    // The display device surfaces are made on (null without one).
    virtual RKSysDDRef<RKSysDirectDraw> GetDevice() { return {}; }
    virtual uint32_t GetWindow() { return 0; }
    virtual void GetPixelFormat(RKSysDDPixelFormat* /*format*/) {}
    // A new, empty surface of the mode's kind.
    virtual RKInterfacePtr<IRKGfxSurface> CreateSurface() { return {}; }
    // A display-memory surface for the owner (display-device modes only).
    virtual RKInterfacePtr<IRKGfxSurface> CreateDisplaySurface(IRKGfxSurfaceOwner* /*owner*/) { return {}; }
    virtual void UpdateScreen(int32_t /*how*/) {}
    virtual void InvalidateScreenRect(const RKRect& /*rect*/) {}
    // A copy of the window's shape (window coordinates); null without one.
    virtual std::unique_ptr<RKSysRegion> GetWindowRegion() { return {}; }
    // The system owns the region afterwards.
    virtual int32_t SetWindowRegion(std::unique_ptr<RKSysRegion> /*region*/) { return 0; }
    virtual RKRect GetWindowRect(RKPoint* clientOffset)
    {
        if (clientOffset)
            *clientOffset = RKPoint(0, 0);
        return RKRect();
    }
    virtual RKPoint GetClientOrigin() { return RKPoint(0, 0); }
    virtual void OnWindowMoved() {}
    virtual RKInterfacePtr<IRKGfxDrawContextParent> GetOffscreenParent() { return {}; }
    virtual RKInterfacePtr<IRKOffscreen> GetOffscreen() { return {}; }
    virtual RKInterfacePtr<IRKOffscreen> GetOffscreenCopy() { return GetOffscreen(); }
    virtual RKInterfacePtr<IRKGfxScreen> GetScreen() { return {}; }
    virtual RKInterfacePtr<IRKGfxScreen> GetScreenCopy() { return GetScreen(); }
    virtual void AddWindowPositionNotify(IRKGfxWindowPositionChangeNotify* /*listener*/) {}
    virtual void RemoveWindowPositionNotify(IRKGfxWindowPositionChangeNotify* /*listener*/) {}
    virtual void ResetScreenSurfaces() {}
    virtual const RKGfxOverlayCaps* GetOverlayCaps() { return nullptr; }
    // The current device's capabilities (null without one).
    virtual const RKDirectDrawCaps* GetCaps() { return nullptr; }
    virtual bool BeginColorKey(int32_t* /*key*/, bool /*strict*/) { return false; }
    virtual void EndColorKey() {}
    virtual bool IsColorKeyed() { return false; }
    virtual bool BeginBackBuffer(bool /*strict*/) { return false; }
    virtual void EndBackBuffer() {}
    virtual bool IsBackBuffer() { return false; }
    virtual bool CanClipOverlappedWindows() { return false; }
    virtual bool BeginOverlapClipping() { return false; }
    virtual void EndOverlapClipping() {}
    virtual bool IsOverlapClipping() { return false; }
    virtual int32_t BeginWindowShaping(bool /*wholeReshape*/, bool /*layered*/) { return 0; }
    virtual void EndWindowShaping() {}
    virtual bool IsWindowShaping() { return false; }
    virtual bool IsWholeReshape() { return false; }
    virtual void RequestWholeReshape() {}
    virtual bool IsLayered() { return false; }
    virtual RKInterfacePtr<IRKGfxCursor> GetCursor() { return {}; }
    virtual void SetCursorMode(bool /*software*/, bool /*tracking*/, bool /*inOffscreen*/) {}
    virtual bool IsSoftwareCursor() { return false; }
    virtual void SetCursorPosition(const RKPoint& /*position*/) {}
    virtual void EnableCaret(bool /*on*/) {}
    virtual RKInterfacePtr<IRKGfxCaret> GetCaret() { return {}; }
    virtual bool IsOnEmulationDevice() { return false; }
    virtual RKRect GetDesktopRect() { return RKRect(); }
    virtual void SetUserValue(int32_t /*value*/) {}
    // Counted: the context stays out until the last ReleaseDC.
    // Transitions: the off-screen buffer held for the transition's drawing,
    // a lock of the screen by others, fast screen access for direct drawing
    // (each counted), and the screen brought in line after a transition.
    virtual bool LockOffscreen(int32_t /*flag*/) { return false; }
    virtual void UnlockOffscreen() {}
    virtual bool IsScreenLocked() { return false; }
    virtual bool BeginScreenAccess() { return false; }
    virtual void EndScreenAccess() {}
    virtual void SyncScreen() {}
    // Direct drawing of a page, counted; the has-background byte of the
    // outermost entry is kept (a transition then needs no old picture).
    virtual void EnterDirectMode(bool /*hasBackground*/, bool /*option*/) {}
    virtual void LeaveDirectMode() {}
    virtual bool IsDirectMode() { return false; }
    virtual bool GetDirectModeBackground() { return false; }
    // The display changed under the window: the buffers are made again for
    // it and the whole window is drawn anew.
    virtual void RefreshDisplay() {}
    virtual RKSysDC* GetDC() { return nullptr; }
    virtual void ReleaseDC() {}

protected:
    ~IRKGfxSession() = default;
};
