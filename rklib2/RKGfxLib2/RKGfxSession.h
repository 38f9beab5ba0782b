#pragma once
// The per-window root of the graphics library: how the window is drawn, the
// screen, off-screen buffer, software cursor and caret it draws through, the
// surfaces of its mode, and the nested states of colour keying, back
// buffers, overlap clipping and window shaping.
#include <memory>
#include <vector>

#include "rklib2/RKGfxLib2/IRKGfxSession.h"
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
    uint32_t GetWindow() override { return m_window; }
    void GetPixelFormat(RKSysDDPixelFormat* format) override;
    RKInterfacePtr<IRKGfxSurface> CreateSurface() override;
    void UpdateScreen(int32_t how) override;
    void InvalidateScreenRect(const RKRect& rect) override;
    std::unique_ptr<RKSysRegion> GetWindowRegion() override;
    int32_t SetWindowRegion(std::unique_ptr<RKSysRegion> region) override;
    RKRect GetWindowRect(RKPoint* clientOffset) override;
    RKPoint GetClientOrigin() override { return m_lastPosition; }
    void OnWindowMoved() override;
    RKInterfacePtr<IRKGfxDrawContextParent> GetOffscreenParent() override;
    RKInterfacePtr<IRKOffscreen> GetOffscreen() override;
    RKInterfacePtr<IRKGfxScreen> GetScreen() override;
    void AddWindowPositionNotify(IRKGfxWindowPositionChangeNotify* listener) override;
    void RemoveWindowPositionNotify(IRKGfxWindowPositionChangeNotify* listener) override;
    void ResetScreenSurfaces() override;
    const RKGfxOverlayCaps* GetOverlayCaps() override { return &m_overlayCaps; }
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
    RKRect GetDesktopRect() override { return RKRect(); }
    RKSysDC* GetDC() override;
    void ReleaseDC() override;

    bool IsInitialised() const { return m_initialised; }
    bool IsSystemCursorShown() const { return m_systemCursorShown; }

    static int32_t GetProcessorClass();
    static void SetProcessorClass(int32_t value);
    static bool IsDirectDrawAvailable();

private:
    bool StartDirectDraw();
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
    int32_t m_colorKeyCount = 0;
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
