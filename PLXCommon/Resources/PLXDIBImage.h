#pragma once
// The common base of the bitmap kinds: the decoded picture as a surface of
// the graphics session, handed to an RKGfxBitmapImage drawable through the
// source interface in the asking session's screen format, cut to the
// request's rectangle. Converted copies are made once per screen format and
// kept, up to four.
#include <array>
#include <cstdint>

#include "PLXCommon/Resources/PLXGfxImage.h"
#include "rklib2/RKGfxLib2/IRKGfxSession.h"
#include "rklib2/RKGfxLib2/IRKGfxSurface.h"
#include "rklib2/RKGfxObject/IRKGfxBitmapImage.h"
#include "rklib2/RKUtil2/RKRect.h"

class RKDIBSurface;

class PLXDIBImage : public PLXGfxImage, public virtual IRKGfxBitmapImageSrc {
public:
    static constexpr int32_t kConvertedSlots = 4;

    // transparentKey: -1 none, a COLORREF, or 0x01000000 plus a palette
    // index; the rectangle (unset: all of it) is the part handed out;
    // display mode 1 sets the surfaces' mode flag.
    PLXDIBImage(uint32_t transparentKey, int32_t tolerance, IRKGfxSession* session, const RKRect& sourceRect,
                int32_t displayMode);

    bool QueryInterface(RKREFIID iid, void** out) override;

    void CreateDrawable(RKInterfacePtr<IRKGfxImage>& out) override;
    void AttachDrawable(IRKGfxImage*) override {}
    void Reload() override { Load(); }

    // The source interface's one operation: the picture for a session.
    void CreateSurface(RKInterfacePtr<IRKGfxSurface>& out, IRKGfxSession* session) override;

    // Rebuilds the base surface from a DIB surface holding the decoded
    // picture: its bits, its alpha plane, or the key colour made
    // transparent. False without a session, or when the surface could not
    // be built (it stays as far as it got).
    bool SetBitmap(RKDIBSurface* dib);

    uint32_t GetKey() const { return m_transparentKey; }
    IRKGfxSurface* GetBaseSurface() const { return m_baseSurface.Get(); }
    IRKGfxSurface* GetConvertedSurface(int32_t slot) const { return m_converted[size_t(slot)].Get(); }

protected:
    ~PLXDIBImage() override;
    void SetKey(uint32_t key) { m_transparentKey = key; }
    int32_t GetTolerance() const { return m_tolerance; }

private:
    void FreeSurfaces();
    bool HasSourceRect() const { return m_sourceRect.right >= m_sourceRect.left && m_sourceRect.bottom >= m_sourceRect.top; }

    RKInterfacePtr<IRKGfxSession> m_graphicsSession;
    RKInterfacePtr<IRKGfxSurface> m_baseSurface;
    std::array<RKInterfacePtr<IRKGfxSurface>, kConvertedSlots> m_converted;
    uint32_t m_transparentKey;
    int32_t m_tolerance;
    RKRect m_sourceRect;
    int32_t m_displayMode;
};
