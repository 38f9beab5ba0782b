#pragma once
// A pixel surface: storage of a kind, drawn onto targets through regions,
// transforms and requests.
#include <cstdint>

#include "rklib2/RKGfxLib2/IRKGfxDrawTarget.h"
#include "rklib2/RKUtil2/RKPoint.h"

class RKGfxDC;
class RKGfxRegion;
class RKGfxTransformChain;
class RKGfxDrawRequest;
class RKPalette;
class IRKPolygon;

inline constexpr RKGUID IID_IRKGfxSurface = RKMakeGUID("{29D00FC6-EFA7-474D-88D3-5606E8001709}");

class IRKGfxSurface : public virtual IRKGfxDrawTarget {
public:
    // Grows the storage when the rectangle is wider or taller than it.
    virtual void SetRect(const RKRect& rect, bool* changed) = 0;
    virtual void OffsetRect(const RKPoint& point) = 0;
    // Storage of at least the rectangle's size; throws
    // RKGfxSurfaceInitFailedException when it cannot be made.
    virtual void Create(const RKRect& rect) = 0;
    virtual void Close() = 0;
    // Mode 1 keeps a separate 8-bit alpha plane.
    virtual void SetAlphaMode(int32_t mode) = 0;
    virtual int32_t GetAlphaMode() = 0;
    virtual void DrawStretched(IRKGfxDrawTarget* target, const RKRect& src, const RKRect& dst, const RKGfxRegion& clip,
                               int32_t opacity, uint32_t flags) = 0;
    virtual void DrawTransformed(IRKGfxDrawTarget* target, const RKRect& src, const RKGfxTransformChain& chain,
                                 const RKGfxRegion& clip, int32_t opacity, uint32_t flags) = 0;
    virtual void DrawAt(IRKGfxDrawTarget* target, const RKRect& src, const RKPoint& offset, const RKGfxRegion& clip,
                        int32_t opacity, uint32_t flags) = 0;
    virtual void Draw(IRKGfxDrawTarget* target, const RKRect& src, const RKGfxTransformChain& chain,
                      const RKGfxDrawRequest& request, uint32_t flags) = 0;
    // Paints src through a coverage mask in target coordinates, src placed
    // at the offset; a nonzero mapping flag paints outside the mask instead.
    virtual void PaintShape(IRKGfxDrawTarget* target, const RKRect& src, const RKPoint* offset, const RKGfxRegion& clip,
                            IRKAlphaSurface* shape, uint8_t mappingFlag, uint8_t fillLevel) = 0;
    virtual void PaintPolygon(IRKGfxDrawTarget* target, const RKRect& src, uint32_t value, const RKGfxRegion& clip,
                              IRKPolygon* polygon) = 0;
    virtual bool DrawToDC(RKGfxDC* dc, const RKRect& src, const RKRect& dst) = 0;
    virtual void AlphaFromColourKey(const RKRect& rect, uint32_t colour, int32_t tolerance) = 0;
    virtual void AlphaFromPixels(const RKRect& rect) = 0;
    virtual bool CopyWithAlphaTo(RKInterfacePtr<IRKGfxSurface> target) = 0;
    virtual void SplitAlphaTo(RKInterfacePtr<IRKGfxSurface> target) = 0;
    virtual void MakeGreyMask(RKInterfacePtr<IRKGfxSurface> target, const RKRect& clip) = 0;
    virtual RKPalette* GetPalette() = 0;
    virtual void Clone(RKInterfacePtr<IRKGfxSurface>& out) = 0;
    // The option value the surface keeps (its texture mode).
    virtual void SetTextureMode(int32_t mode) = 0;
    virtual int32_t GetTextureMode() = 0;
    // Colours are 0x00BBGGRR.
    virtual void FillRect(const RKRect& rect, uint32_t colour) = 0;

protected:
    ~IRKGfxSurface() = default;
};
