#pragma once
// The base of every pixel surface: the state all kinds share (rectangle,
// allocation, alpha plane, owner, session) and the drawing of one surface
// onto another. Kinds supply storage, pixel access and device contexts.
#include <cstdint>

#include "rklib2/RKGfxLib2/IRKAlphaSurface.h"
#include "rklib2/RKGfxLib2/IRKGfxSession.h"
#include "rklib2/RKGfxLib2/IRKGfxSurface.h"
#include "rklib2/RKGfxLib2/IRKGfxSurfaceOwner.h"
#include "rklib2/RKGfxLib2/RKGfxDrawRequest.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKUnknown.h"

class RKGfxPixelBuffer;
class RKGfxPixelFormat;


class RKGfxSurface : public RKUnknown, public virtual IRKGfxSurface {
public:
    RKGfxSurface(IRKGfxSurfaceOwner* owner, IRKGfxSession* session);
    ~RKGfxSurface() override;

    bool QueryInterface(RKREFIID iid, void** out) override;

    // IRKGfxDrawTarget
    const RKRect& GetRect() override { return m_rect; }
    void GetSession(RKInterfacePtr<IRKGfxSession>& session) override { session = m_session; }
    bool HasAlphaPlane() override { return m_alphaPlane && m_alphaIgnored != 1; }
    void GetAlphaSurface(RKInterfacePtr<IRKAlphaSurface>& plane) override;
    void GetAlphaPlane(RKInterfacePtr<IRKAlphaSurface>& plane) override;
    void GetDrawTarget(RKInterfacePtr<IRKGfxDrawTarget>& target) override;
    void BeginAccess() override {}
    void EndAccess() override {}

    // IRKGfxSurface
    void SetRect(const RKRect& rect, bool* changed) override;
    void OffsetRect(const RKPoint& point) override;
    void Close() override;
    void SetAlphaMode(int32_t mode) override { m_alphaMode = mode; }
    int32_t GetAlphaMode() override { return m_alphaMode; }
    void DrawStretched(IRKGfxDrawTarget* target, const RKRect& src, const RKRect& dst, const RKGfxRegion& clip,
                       int32_t opacity, uint32_t flags) override;
    void DrawTransformed(IRKGfxDrawTarget* target, const RKRect& src, const RKGfxTransformChain& chain,
                         const RKGfxRegion& clip, int32_t opacity, uint32_t flags) override;
    void DrawAt(IRKGfxDrawTarget* target, const RKRect& src, const RKPoint& offset, const RKGfxRegion& clip,
                int32_t opacity, uint32_t flags) override;
    void Draw(IRKGfxDrawTarget* target, const RKRect& src, const RKGfxTransformChain& chain,
              const RKGfxDrawRequest& request, uint32_t flags) override;
    void PaintShape(IRKGfxDrawTarget* target, const RKRect& src, const RKPoint* offset, const RKGfxRegion& clip,
                    IRKAlphaSurface* shape, uint8_t mappingFlag, uint8_t fillLevel) override;
    void PaintPolygon(IRKGfxDrawTarget* target, const RKRect& src, uint32_t value, const RKGfxRegion& clip,
                      IRKPolygon* polygon) override;
    bool DrawToDC(RKGfxDC*, const RKRect&, const RKRect&) override { return false; }
    void AlphaFromColourKey(const RKRect& rect, uint32_t colour, int32_t tolerance) override;
    void AlphaFromPixels(const RKRect& rect) override;
    bool CopyWithAlphaTo(RKInterfacePtr<IRKGfxSurface> target) override;
    void SplitAlphaTo(RKInterfacePtr<IRKGfxSurface> target) override;
    void MakeGreyMask(RKInterfacePtr<IRKGfxSurface> target, const RKRect& clip) override;
    RKPalette* GetPalette() override { return nullptr; }
    void SetTextureMode(int32_t mode) override { m_textureMode = mode; }
    void FillRect(const RKRect& rect, uint32_t colour) override;

    // Copies through the device contexts (used when the pixels cannot be
    // locked on both sides).
    virtual void BlitThroughDC(IRKGfxDrawTarget* target, const RKRect& src, const RKRect& dst, const RKRect& clip);

    int32_t GetAllocatedWidth() const { return m_allocatedWidth; }
    int32_t GetAllocatedHeight() const { return m_allocatedHeight; }
    int32_t GetDepthWord() const { return m_depth; }
    int32_t GetTextureMode() override { return m_textureMode; }
    IRKGfxSession* GetSessionPointer() const { return m_session.Get(); }

protected:
    // The region copy of a translation-only draw.
    void BlitRequest(IRKGfxDrawTarget* target, const RKRect& src, const RKPoint& offset,
                     const RKGfxDrawRequest& request, uint32_t flags);
    void BlitRegion(IRKGfxDrawTarget* target, const RKRect& src, const RKPoint& offset, const RKGfxRegion& region,
                    int32_t opacity, uint32_t flags);
    bool BlitRegionOpaque(IRKGfxDrawTarget* target, const RKRect& s, const RKPoint& offset, const RKRect* rects,
                          int32_t count, const RKGfxPixelBuffer* from, const RKGfxPixelBuffer* to, uint32_t flags);
    void BlitRect(IRKGfxDrawTarget* target, RKRect s, const RKPoint& offset, RKRect clip, int32_t opacity,
                  uint32_t flags);
    void BlitOpaque(IRKGfxDrawTarget* target, const RKRect& s, const RKRect& d, const RKRect& clip, uint32_t flags);
    void BlitBlended(IRKGfxDrawTarget* target, const RKRect& s, const RKRect& d, const RKRect& clip, int32_t opacity,
                     uint32_t flags);
    // The display-device copy when both sides are device surfaces; nothing
    // is drawn at all when the clip misses the destination.
    bool BlitOpaqueDD(IRKGfxDrawTarget* target, const RKRect& s, const RKRect& d, const RKRect& clip,
                      bool& drawnNothing);
    bool StretchBltDD(IRKGfxDrawTarget* target, const RKRect& src, const RKGfxTransformChain& chain,
                      const RKGfxDrawRequest& request);
    void BlitToYUV(IRKGfxDrawTarget* target, const RKRect& s, const RKRect& d, const RKRect& clip, uint32_t fourCC);
    bool SourceAlphaCounts(uint32_t flags) const
    {
        return m_alphaMode == 1 && !(flags & RKGfxDrawIgnoreSourceAlpha) && m_alphaIgnored != 1 && m_alphaPlane;
    }
    // The alpha plane's device context, for kinds lending one.
    RKSysDC* GetAlphaHDC() { return m_alphaPlane ? m_alphaPlane->GetHDC() : nullptr; }
    void ReleaseAlphaHDC()
    {
        if (m_alphaPlane)
            m_alphaPlane->ReleaseHDC();
    }

    RKRect m_rect;
    int32_t m_allocatedWidth = 0;
    int32_t m_allocatedHeight = 0;
    RKGfxDC* m_dc = nullptr;
    int32_t m_dcUseCount = 0;
    RKGfxPixelBuffer* m_pixelBuffer = nullptr;
    int32_t m_lockCount = 0;
    int32_t m_alphaMode = 0;
    int32_t m_depth = -1;
    RKInterfacePtr<IRKAlphaSurface> m_alphaPlane;
    RKInterfacePtr<IRKGfxSurfaceOwner> m_owner;
    RKInterfacePtr<IRKGfxSession> m_session;
    RKInterfacePtr<IRKUnknown> m_textureFill;
    int32_t m_alphaIgnored = 0;
    int32_t m_textureMode = 0;
};
