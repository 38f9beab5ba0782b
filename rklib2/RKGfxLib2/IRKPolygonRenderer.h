#pragma once
// The anti-aliased scan-line renderer: rasterises a polygon inside a draw
// request's update region and calls a line callback once per pixel row, top
// to bottom, with full (kind 1) and coverage (kind 2) spans.
#include <cstdint>

#include "rklib2/RKGfxLib2/IRKAlphaSurface.h"
#include "rklib2/RKGfxLib2/RKGfxDrawRequest.h"
#include "rklib2/RKGfxLib2/RKGfxSpanLine.h"
#include "rklib2/RKVector/IRKPolygon.h"

inline constexpr RKGUID IID_IRKPolygonRenderer = RKMakeGUID("{9791C49F-0B91-4871-8FFC-F7B658602BD0}");
inline constexpr RKGUID CLSID_RKPolygonRenderer = RKMakeGUID("{F60ACE64-6020-469E-907A-D825F5500B5D}");

// The row record of the renderer is the span line of the fills.
using RKPolygonLineData = RKGfxSpanLine;
using PolygonSpanCallback = RKGfxLineCallback;

class IRKPolygonRenderer : public virtual IRKUnknown {
public:
    // winding: nonzero rule when set, else even-odd. reserved: stored only.
    // wholeClip: the clip's parts outside the shape come as kind-0 spans.
    // mask: an 8-bit plane whose bytes take away coverage (255 removes all),
    // placed at the offset.
    virtual void RenderPolygon(PolygonSpanCallback callback, void* user, IRKPolygon* polygon,
                               const RKGfxTransformChain* transform, const RKGfxDrawRequest* request, uint8_t winding,
                               uint8_t reserved, uint8_t wholeClip, IRKAlphaSurface* mask,
                               const RKPoint* maskOffset) = 0;
    // The rows of a mask alone as coverage (inverted with the flag), inside
    // the request's update region.
    virtual void RenderMask(PolygonSpanCallback callback, void* user, IRKAlphaSurface* mask, const RKPoint* offset,
                            const RKGfxDrawRequest* request, uint8_t invert) = 0;

protected:
    ~IRKPolygonRenderer() = default;
};
