#pragma once
// The base of the streams whose frames land in display surfaces: it keeps
// the display mode and falls back from one to the next when a mode cannot
// be set up, owns the video and overlay surfaces, paints the overlay's key
// into the page, follows window moves and copies frames into the overlay.
// The derived stream decodes; this class presents.
#include <functional>
#include <vector>

#include "rklib2/RKGfxLib2/IRKDXOverlaySurface.h"
#include "rklib2/RKGfxLib2/IRKGfxSession.h"
#include "rklib2/RKGfxLib2/IRKGfxSurface.h"
#include "rklib2/RKGfxLib2/IRKGfxWindowPositionChangeNotify.h"
#include "rklib2/RKVideoLib/IRKDXVideoStream.h"
#include "rklib2/RKVideoLib/RKVideoStream.h"

struct RKSysMediaPicture;

class RKDXVideoStream : public RKVideoStream,
                        public virtual IRKDXVideoStream,
                        public virtual IRKGfxWindowPositionChangeNotify {
public:
    enum : int32_t { kOverlay = 0, kSessionOverlay = 1, kOffscreenFallback = 2, kOffscreen = 3, kNone = 4 };
    static constexpr int32_t kOverlayKey = 0x80008;
    static constexpr int32_t kSessionOverlayKey = 8;
    static constexpr uint32_t kOverlayGraceMs = 250;

    RKDXVideoStream() = default;
    ~RKDXVideoStream() override = default;

    bool QueryInterface(RKREFIID iid, void** out) override;

    // IRKDXVideoStream
    void SetPreferredMode(int32_t mode) override { m_preferredMode = mode; }
    int32_t GetMode() override { return m_mode; }
    void DrawToTarget(IRKGfxDrawTarget* target, const RKRect& rect, const RKGfxTransformChain* transform,
                      int32_t unused) override;

    // IRKGfxWindowPositionChangeNotify
    void OnWindowPositionChanged(const RKPoint& value, bool force) override;

    // IRKVideoStream parts of this base
    void Close() override;
    void Draw(IRKGfxDrawTarget* target, const RKRect& rect, const RKGfxTransformChain* transform,
              const RKGfxDrawRequest& state) override;
    bool IsTransparent() override { return HasColorKey(); }
    void SetRect(const RKRect& rect) override;
    void SetOwner(IRKGfxVideoStreamImage* owner) override;

    bool HasColorKey() const { return m_keyColor != -1; }
    int32_t GetPreferredMode() const { return m_preferredMode; }
    const RKRect& GetDisplayRect() const { return m_displayRect; }
    const RKRect& GetOverlayRect() const { return m_overlayRect; }
    int32_t GetOverlayKey() const { return m_overlayKey; }
    bool IsOverlayPlaced() const { return m_overlayPlaced; }
    bool IsTroublePending() const { return m_troublePending; }
    bool CopiesToOverlay() const { return m_copyToOverlay; }
    IRKGfxSurface* GetVideoSurface() const { return m_videoSurface.Get(); }
    IRKDXOverlaySurface* GetOverlaySurface() const { return m_overlaySurface.Get(); }

protected:
    // Sets up the surfaces of the mode in use; false when it cannot be used.
    virtual bool PrepareMode() = 0;
    // A stream may leave its newest frame out of the video surface until it
    // is drawn: the frame goes straight into a target that allows it
    // (true when drawn so), or into the surface before the surface is read.
    virtual bool DrawFrameStraight(IRKGfxDrawTarget*, const RKRect&, const RKGfxTransformChain*,
                                   const RKGfxDrawRequest&)
    {
        return false;
    }
    virtual void SettleFrame() {}
    // Hands convert the target's pixels as a picture of the frame's shape
    // and format (data, pitch and slack set) when the target allows a frame
    // drawn straight; true when it was.
    bool DrawStraight(IRKGfxDrawTarget* target, const RKRect& rect, const RKGfxTransformChain* transform,
                      const RKGfxDrawRequest& state, RKSysMediaPicture picture,
                      const std::function<bool(const RKSysMediaPicture&)>& convert);

    void RegisterWindowPositionNotify();
    // The session holds a reference to each listener: a stream that failed
    // to open lets go, or the two would keep each other.
    void UnregisterWindowPositionNotify();
    void SetMode(int32_t mode, bool force);
    bool CreateVideoSurface(int32_t firstFormat, bool overlayOnly);
    bool CreateOffscreenSurface();
    bool EnterSessionOverlay();
    void LeaveSessionOverlay();
    void UpdateOverlay();
    void CheckOverlay();
    bool RetryMode();
    // The video surface gives up its display resources and is dropped.
    void DropVideoSurface();
    void FreeOverlay();

    int32_t m_preferredMode = kOffscreen;
    int32_t m_mode = kNone;
    RKInterfacePtr<IRKGfxSurface> m_videoSurface;
    RKInterfacePtr<IRKDXOverlaySurface> m_overlaySurface;
    bool m_copyToOverlay = false;
    // The converter's own rows for a frame drawn straight into a page whose
    // rows it would not write as its own.
    std::vector<uint8_t> m_straightRows;
    RKInterfacePtr<IRKGfxSession> m_session;
    RKRect m_frameRect{0, 0, -1, -1};
    int32_t m_overlayKey = -1;
    RKRect m_displayRect{0, 0, -1, -1};
    bool m_overlayPlaced = false;
    RKInterfacePtr<IRKGfxVideoStreamImage> m_overlayImage;
    uint32_t m_troubleSince = 0;
    bool m_troublePending = false;
    // Never armed: a set-up that failed is not retried by itself.
    int32_t m_retryCount = -1;
    RKRect m_overlayRect{0, 0, -1, -1};
    bool m_listening = false;
    bool m_inSessionOverlay = false;

private:
    RKRect ScreenRect(const RKRect& rect, const RKGfxTransformChain* transform) const;
    void PaintOverlayKey(IRKGfxDrawTarget* target, const RKGfxDrawRequest& state, const RKRect& screen);
    void MoveOrigin(bool forward);
};
