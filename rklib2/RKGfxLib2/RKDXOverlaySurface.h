#pragma once
// A picture shown through the display's overlay: a flipping pair (the
// overlay and one back buffer) placed over a destination surface, scaled to
// a destination rectangle, seen where the destination shows the key colour.
// One overlay exists in the process at a time.
#include "rklib2/RKGfxLib2/IRKDXFlipSurface.h"
#include "rklib2/RKGfxLib2/IRKDXOverlaySurface.h"
#include "rklib2/RKGfxLib2/IRKGfxWindowPositionChangeNotify.h"
#include "rklib2/RKGfxLib2/RKDXSurface.h"
#include "rklib2/RKGfxUtil/RKGfxRegion.h"


class RKDXOverlaySurface : public RKDXSurface,
                           public virtual IRKDXFlipSurface,
                           public virtual IRKDXOverlaySurface,
                           public virtual IRKGfxWindowPositionChangeNotify {
public:
    static constexpr int32_t kFormatCount = 7;

    RKDXOverlaySurface(IRKGfxSurfaceOwner* owner, IRKGfxSession* session) : RKDXSurface(owner, session) {}
    ~RKDXOverlaySurface() override;

    bool QueryInterface(RKREFIID iid, void** out) override;

    virtual void SetOriginAndUpdate(const RKPoint& origin);
    virtual RKPoint GetOriginPoint() { return m_clientOrigin; }

    // IRKDXFlipSurface
    void PrepareFrame(RKGfxRectSet& set) override;
    void Flip() override;
    int32_t GetBufferCount() override { return m_bufferCount; }

    // IRKDXOverlaySurface
    void CreateWithFormat(const RKRect& rect, int32_t row) override;
    int32_t GetFormatCount() override { return kFormatCount; }
    int32_t UpdateOverlay() override;
    void SetDestinationRect(const RKRect& rect) override;
    void SetOverlayColorKey(int32_t colour) override { m_overlayKey = colour; }
    void Show() override { m_show = true; }
    void Hide() override { m_show = false; }

    // IRKGfxWindowPositionChangeNotify
    void OnWindowPositionChanged(const RKPoint& position, bool force) override;

    void Create(const RKRect& rect) override;
    void Close() override;
    void CreateWithPixelFormat(const RKRect& rect, const RKSysDDPixelFormat& format) override;

    void SetOwnPrimary(int32_t value) { m_ownPrimary = value; }
    const RKRect& GetDestinationRect() const { return m_destination; }
    IRKGfxSurface* GetOwnPrimarySurface() const { return m_primary.Get(); }
    // The rectangles of the last UpdateOverlay, after clipping.
    const RKRect& GetLastSource() const { return m_lastSource; }
    const RKRect& GetLastDestination() const { return m_lastDestination; }
    RKSysDDSurface* GetOverlaySurface() const { return m_overlay.Get(); }
    // The overlay surfaces created by format and not yet closed (0 or 1).
    static int32_t GetOverlayCount();
    // The fixed rows of the format table (0 to 5).
    static RKSysDDPixelFormat GetTableFormat(int32_t row);

private:
    void ReleasePair();

    RKSysDDRef<RKSysDDSurface> m_overlay;
    RKGfxRegion m_changed[3];
    int32_t m_current = 0;
    int32_t m_bufferCount = 2;
    RKPoint m_clientOrigin{0, 0};
    RKRect m_destination{0, 0, -1, -1};
    int32_t m_overlayKey = -1;
    bool m_show = false;
    int32_t m_ownPrimary = 0;
    RKInterfacePtr<IRKGfxSurface> m_primary;
    bool m_listening = false;
    // This object holds one of the process's overlay count.
    bool m_counted = false;
    RKRect m_lastSource{0, 0, -1, -1};
    RKRect m_lastDestination{0, 0, -1, -1};
};

// The module's creator: the argument is the session.
IRKUnknown* RKCreateDXOverlaySurface(void* session);
