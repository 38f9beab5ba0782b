#pragma once
// The root of a session's compositing tree: a buffered group whose surface
// is the window's primary surface (or a back buffer presented to it), with
// the window's client origin and visible region and a save-under surface
// through which areas under software cursors reach the screen in one copy.
#include "rklib2/RKGfxLib2/IRKGfxScreen.h"
#include "rklib2/RKGfxLib2/RKGfxDrawContextGroup.h"

class RKDXOverlaySurface;

class RKGfxScreen : public RKGfxDrawContextGroup, public virtual IRKGfxScreen {
public:
    // Composing is retried this often after lost surfaces, then the loss goes on.
    static constexpr int32_t kComposeAttempts = 3;

    explicit RKGfxScreen(IRKGfxSession* session);
    ~RKGfxScreen() override;

    bool QueryInterface(RKREFIID iid, void** out) override;

    void EnterBufferedMode() override { SetMode(RKGfxGroupBuffered); }
    void Close() override;
    void Update(const RKRect* clip, bool composeOnly, bool copyTransition) override;
    void SetOrigin(const RKPoint& origin) override;
    RKPoint GetOrigin() override { return m_clientOrigin; }
    void GetDisplayPixelFormat(RKSysDDPixelFormat* format) override;
    void GetPrimarySurface(RKInterfacePtr<IRKGfxSurface>& out) override;
    bool SetBackBuffer(bool use, bool videoMemory) override;
    bool GetBackBuffer(bool* videoMemory) override;
    void SetWindowRegion(const RKGfxRegion& region) override { m_windowRegion = region; }

    void ReleaseSurfaces(uint32_t flags) override;
    void PrepareBuffer() override;
    bool GetClipRect(RKRect&) override { return false; }
    // The frame preparation of the group (the screen's own Update composes).
    void Update(uint32_t flags) override { RKGfxDrawContextGroup::Update(flags); }

    const RKGfxRegion& GetCursorArea() const { return m_cursorArea; }
    IRKGfxSurface* GetSaveUnder() const { return m_saveUnder.Get(); }
    IRKGfxSurface* GetSecondSurfacePointer() const { return m_secondSurface.Get(); }
    RKDXOverlaySurface* GetOverlay() const { return m_overlay.Get(); }

private:
    void DropBackBuffer();
    void Compose(const RKGfxRegion& area);

    RKPoint m_clientOrigin;
    bool m_useBackBuffer = false;
    bool m_backBufferInVideo = false;
    RKGfxRegion m_windowRegion;
    RKInterfacePtr<IRKGfxSurface> m_saveUnder;
    RKGfxRegion m_cursorArea;
    // Per screen: a surface operation during the build must not start another.
    bool m_building = false;
    // The overlay of the overlay mode, made once.
    RKInterfacePtr<RKDXOverlaySurface> m_overlay;
};
