#pragma once
// The per-window root of the graphics library: how the window is drawn, the
// screen, off-screen buffer, software cursor and caret it draws through, the
// surfaces of its mode, and the nested states of colour keying, back
// buffers, overlap clipping and window shaping.
#include <memory>
#include <optional>
#include <vector>

#include "platform/RKSysDirectDraw.h"
#include "platform/RKSysMonitor.h"
#include "rklib2/RKGfxLib2/IRKGfxSession.h"
#include "rklib2/RKGfxLib2/RKDirectDrawCaps.h"
#include "rklib2/RKUtil2/RKUnknown.h"

class RKSysWindowDC;
class RKGfxScreen;
class RKGfxOffscreen;
class RKGfxCursor;
class RKGfxCaret;

class RKGfxSession : public RKUnknown, public virtual IRKGfxSession {
public:
    RKGfxSession();
    ~RKGfxSession() override;

    bool QueryInterface(RKREFIID iid, void** out) override;

    int32_t GetUserValue() override { return m_userValue; }
    void SetUserValue(int32_t value) override { m_userValue = value; }
    void GetScreenFormat(RKGfxPixelFormat& format) override;
    RKSysDC* GetWindowDC() override { return GetDC(); }
    void ReleaseWindowDC(RKSysDC*) override { ReleaseDC(); }

    bool Init(uint32_t window, int32_t mode, int32_t depth) override;
    void Close() override;
    int32_t GetMode() override { return m_mode; }
    bool LockOffscreen(int32_t flag) override;
    void UnlockOffscreen() override;
    bool IsScreenLocked() override { return m_screenLockCount > 0; }
    bool BeginScreenAccess() override;
    void EndScreenAccess() override;
    void SyncScreen() override { UpdateScreen(0); }
    void EnterDirectMode(bool hasBackground, bool option) override;
    void LeaveDirectMode() override;
    bool IsDirectMode() override { return m_directModeCount > 0; }
    bool GetDirectModeBackground() override { return m_directModeBackground; }
    void RefreshDisplay() override;
    int32_t GetOffscreenLockCount() const { return m_offscreenLockCount; }
    uint32_t GetWindow() override { return m_window; }
    void GetPixelFormat(RKSysDDPixelFormat* format) override;
    RKInterfacePtr<IRKGfxSurface> CreateSurface() override;
    RKInterfacePtr<IRKGfxSurface> CreateDisplaySurface(IRKGfxSurfaceOwner* owner) override;
    void UpdateScreen(int32_t how) override;
    void InvalidateScreenRect(const RKRect& rect) override;
    std::unique_ptr<RKSysRegion> GetWindowRegion() override;
    int32_t SetWindowRegion(std::unique_ptr<RKSysRegion> region) override;
    RKRect GetWindowRect(RKPoint* clientOffset) override;
    RKPoint GetClientOrigin() override;
    void OnWindowMoved() override;
    RKInterfacePtr<IRKGfxDrawContextParent> GetOffscreenParent() override;
    RKInterfacePtr<IRKOffscreen> GetOffscreen() override;
    RKInterfacePtr<IRKGfxScreen> GetScreen() override;
    void AddWindowPositionNotify(IRKGfxWindowPositionChangeNotify* listener) override;
    void RemoveWindowPositionNotify(IRKGfxWindowPositionChangeNotify* listener) override;
    void ResetScreenSurfaces() override;
    const RKGfxOverlayCaps* GetOverlayCaps() override;
    bool BeginColorKey(int32_t* key, bool strict) override;
    void EndColorKey() override;
    bool IsColorKeyed() override { return m_colorKeyCount > 0; }
    bool BeginBackBuffer(bool strict) override;
    void EndBackBuffer() override;
    bool IsBackBuffer() override { return m_backBufferCount > 0; }
    bool CanClipOverlappedWindows() override;
    bool BeginOverlapClipping() override;
    void EndOverlapClipping() override;
    bool IsOverlapClipping() override { return m_overlapCount > 0; }
    int32_t BeginWindowShaping(bool wholeReshape, bool layered) override;
    void EndWindowShaping() override;
    bool IsWindowShaping() override { return m_shapingCount > 0; }
    bool IsWholeReshape() override { return m_wholeReshape; }
    void RequestWholeReshape() override;
    bool IsLayered() override { return m_layered; }
    RKInterfacePtr<IRKGfxCursor> GetCursor() override;
    void SetCursorMode(bool software, bool tracking, bool inOffscreen) override;
    bool IsSoftwareCursor() override { return m_softwareCursor; }
    void SetCursorPosition(const RKPoint& position) override;
    void EnableCaret(bool on) override;
    RKInterfacePtr<IRKGfxCaret> GetCaret() override;
    RKRect GetDesktopRect() override;
    bool IsOnEmulationDevice() override;
    RKSysDDRef<RKSysDirectDraw> GetDevice() override { return m_device; }
    const RKDirectDrawCaps* GetCaps() override { return m_currentCaps; }
    RKSysDC* GetDC() override;
    void ReleaseDC() override;

    bool IsInitialised() const { return m_initialised; }
    // The current device's display mode; a depth of -1 keeps the window's.
    bool SetDisplayMode(int32_t width, int32_t height, int32_t depth);
    int32_t GetDeviceCount() const { return m_deviceCount; }
    // The sessions that hold the display-device library.
    static int32_t GetLibraryUsers();
    bool IsSystemCursorShown() const { return m_systemCursorShown; }

    static int32_t GetProcessorClass();
    static void SetProcessorClass(int32_t value);
    static bool IsDirectDrawAvailable();

    // One display device per monitor.
    struct DeviceRecord {
        RKSysDDGuid guid{};
        RKSysMonitorHandle monitor = nullptr;
        RKSysDDRef<RKSysDirectDraw> device;
        RKDirectDrawCaps caps;
    };

private:
    bool StartDirectDraw();
    void StopDirectDraw();
    bool SelectDevice();
    bool SwitchDevice(RKSysDDRef<RKSysDirectDraw> device);
    RKSysMonitorHandle FindWindowMonitor();
    static bool EnumerateDevice(const RKSysDDGuid* guid, const char*, const char*, void* context,
                                RKSysMonitorHandle monitor);
    void CreateScreenObjects();
    void TrackCursor();
    void RecomputeOverlap();
    static void ClassifyProcessor();

    RKSysWindowDC* m_windowDC = nullptr;
    int32_t m_dcCount = 0;
    uint32_t m_window = 0;
    int32_t m_mode = -1;
    RKInterfacePtr<RKGfxScreen> m_screen;
    RKInterfacePtr<RKGfxOffscreen> m_offscreen;
    bool m_initialised = false;
    RKRect m_clientRect;
    std::vector<IRKGfxWindowPositionChangeNotify*> m_listeners;
    RKGfxOverlayCaps m_overlayCaps;
    int32_t m_deviceCount = -1;
    RKSysDDRef<RKSysDirectDraw> m_device;
    RKSysDDRef<RKSysDirectDraw> m_defaultDevice;
    std::vector<DeviceRecord> m_devices;
    RKDirectDrawCaps* m_currentCaps = nullptr;
    RKDirectDrawCaps m_defaultCaps;
    // Unknown before the first check (the -1 of the monitor field); null
    // while the window spans monitors.
    bool m_monitorKnown = false;
    RKSysMonitorHandle m_currentMonitor = nullptr;
    bool m_overlayCapsValid = false;
    bool m_holdsLibrary = false;
    int32_t m_colorKeyCount = 0;
    int32_t m_offscreenLockCount = 0;
    int32_t m_screenLockCount = 0;
    int32_t m_screenAccessCount = 0;
    int32_t m_directModeCount = 0;
    bool m_directModeBackground = false;
    bool m_directModeOption = false;
    int32_t m_colorKey = -1;
    int32_t m_backBufferCount = 0;
    RKPoint m_lastPosition{-100000, -100000};
    int32_t m_overlapCount = 0;
    int32_t m_shapingCount = 0;
    bool m_wholeReshape = false;
    bool m_layered = false;
    int32_t m_depth = -1;
    RKInterfacePtr<RKGfxCursor> m_cursor;
    bool m_systemCursorShown = true;
    bool m_softwareCursor = false;
    bool m_tracking = true;
    RKInterfacePtr<RKGfxCaret> m_caret;
    bool m_caretEnabled = false;
    bool m_repaintPending = false;
    bool m_newSystem = true;
    int32_t m_userValue = 0;
};

// The module's creator (the argument is not used).
IRKUnknown* RKCreateGfxSession(void*);
