#include "rklib2/RKGfxLib2/RKGfxSurface.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/RKSysDirectDraw.h"
#include "platform/RKSysThread.h"
#include "rklib2/RKGfxLib2/IRKDXSurface.h"
#include "rklib2/RKGfxLib2/IRKGfxPrimarySurface.h"
#include "rklib2/RKGfxLib2/RKDXClipGuard.h"
#include "rklib2/RKGfxLib2/RKDirectDrawCaps.h"
#include "rklib2/RKGfxUtil/RKGfxObjectRect.h"
#include "rklib2/RKUtil2/RKTrace.h"
#include "rklib2/RKGfxLib2/RKDibLockScope.h"
#include "rklib2/RKGfxLib2/RKGfxDC.h"
#include "rklib2/RKGfxLib2/IRKGfxBrush.h"
#include "rklib2/RKGfxLib2/IRKGfxFillTexture.h"
#include "rklib2/RKGfxLib2/RKGfxBrushMapBase.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKVector/RKPolygon.h"
#include "rklib2/RKGfxLib2/RKGfxAlphaComposite.h"
#include "rklib2/RKGfxLib2/RKGfxBlitParams.h"
#include "rklib2/RKGfxLib2/RKGfxBlitTable.h"
#include "rklib2/RKGfxLib2/RKGfxColourKey.h"
#include "rklib2/RKGfxLib2/RKGfxGreyMask.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxLib2/RKGfxPixelFormat.h"
#include "rklib2/RKGfxLib2/RKGfxSurfaceInitFailedException.h"
#include "rklib2/RKGfxLib2/RKGfxSurfaceLock.h"
#include "rklib2/RKGfxLib2/RKGfxYUV.h"
#include "rklib2/RKGfxUtil/RKGfxRegion.h"
#include "rklib2/RKGfxUtil/RKGfxTransform.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "rklib2/RKGfxUtil/RKPalette.h"
#include "rklib2/RKUtil2/RKCpuFeatures.h"

namespace RKGfxSurfaceDetail {

// Truncates toward zero; false for values no 32-bit offset can hold.
bool TruncateOffset(float v, int32_t* out)
{
    if (!std::isfinite(v) || v >= 2147483520.0f || v <= -2147483520.0f)
        return false;
    *out = static_cast<int32_t>(v);
    return true;
}

// The colour of a locked pixel, palette indices resolved.
uint32_t ColourAt(const RKGfxPixelBuffer& b, int32_t x, int32_t y, const RKSysRGBQuad* table, int32_t count)
{
    uint32_t c = b.GetPixel(x, y);
    if (b.BitsPerPixel() <= 8) {
        uint32_t i = c & 0xFF;
        if (b.BitsPerPixel() == 1)
            return (c & 1) ? 0xFFFFFF : 0;
        if (!table || i >= static_cast<uint32_t>(count))
            return b.BitsPerPixel() == 8 ? (i | (i << 8) | (i << 16)) : 0;
        return table[i].rgbRed | (uint32_t(table[i].rgbGreen) << 8) | (uint32_t(table[i].rgbBlue) << 16);
    }
    return c;
}

// Pixels of rectangle s of one buffer in another format, in a buffer of
// their own over the same rectangle.
class Converted {
public:
    Converted(const RKGfxPixelBuffer& source, const RKRect& s, const RKGfxPixelFormat& format, RKPalette* palette,
              RKPalette* targetPalette)
    {
        int64_t pitch = RKGfxPixelBuffer::DibPitch(s.Width(), format.bitsPerPixel);
        m_bytes.assign(static_cast<size_t>(pitch * s.Height() + 4), 0);
        m_buffer = RKGfxPixelBuffer(format, s, static_cast<int32_t>(pitch), m_bytes.data(), false);
        if (Direct(source, s, format))
            return;
        const RKSysRGBQuad* table = palette ? palette->GetColourTable() : nullptr;
        int32_t count = palette ? palette->GetCount() : 0;
        for (int32_t y = s.top; y < s.bottom; ++y)
            for (int32_t x = s.left; x < s.right; ++x) {
                uint32_t c = ColourAt(source, x, y, table, count);
                if (format.bitsPerPixel <= 8) {
                    int32_t i = targetPalette ? targetPalette->FindNearest(c) : -1;
                    c = i >= 0 ? static_cast<uint32_t>(i) : ((c & 0xFF) * 77 + ((c >> 8) & 0xFF) * 150 +
                                                             ((c >> 16) & 0xFF) * 29) >> 8;
                }
                m_buffer.SetPixel(x, y, c);
            }
    }
    const RKGfxPixelBuffer* Get() const { return &m_buffer; }

private:
    // 24- and 32-bit blue-green-red sources into the common layouts.
    bool Direct(const RKGfxPixelBuffer& source, const RKRect& s, const RKGfxPixelFormat& format)
    {
        int32_t from = source.BitsPerPixel(), depth = format.GetDepth();
        if ((from != 24 && from != 32) || source.format.blueMask != 0xFF || source.format.redMask != 0xFF0000)
            return false;
        bool bgr = format.blueMask == 0xFF && format.redMask == 0xFF0000;
        if (!((depth == 16 && format.redMask == 0xF800) || depth == 15 || ((depth == 24 || depth == 32) && bgr)))
            return false;
        int32_t step = from / 8;
        for (int32_t y = s.top; y < s.bottom; ++y) {
            const uint8_t* p = source.GetPixelAddress(s.left, y);
            uint8_t* q = m_buffer.GetPixelAddress(s.left, y);
            for (int32_t x = 0; x < s.Width(); ++x, p += step) {
                uint32_t b = p[0], g = p[1], r = p[2];
                if (depth == 16) {
                    uint32_t v = ((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3);
                    q[0] = uint8_t(v);
                    q[1] = uint8_t(v >> 8);
                    q += 2;
                } else if (depth == 15) {
                    uint32_t v = ((r & 0xF8) << 7) | ((g & 0xF8) << 2) | (b >> 3);
                    q[0] = uint8_t(v);
                    q[1] = uint8_t(v >> 8);
                    q += 2;
                } else {
                    q[0] = uint8_t(b);
                    q[1] = uint8_t(g);
                    q[2] = uint8_t(r);
                    if (depth == 32)
                        q[3] = from == 32 ? p[3] : 0;
                    q += depth / 8;
                }
            }
        }
        return true;
    }

    std::vector<uint8_t> m_bytes;
    RKGfxPixelBuffer m_buffer;
};

RKPalette* PaletteOf(IRKGfxDrawTarget* target)
{
    auto* surface = dynamic_cast<IRKGfxSurface*>(target);
    return surface ? surface->GetPalette() : nullptr;
}

// The surface's texture fill, made on first use and kept in the slot; null
// without an application that has the fills.
IRKGfxFillTexture* TextureFillOf(RKInterfacePtr<IRKUnknown>& slot)
{
    if (!slot) {
        RKApp* app = RKApp::GetCurrent();
        RKInterfacePtr<IRKGfxFillTexture> fill;
        if (!app || !app->CreateInstance(CLSID_RKGfxFillTexture, IID_IRKGfxFillTexture, fill) || !fill)
            return nullptr;
        slot = RKInterfacePtr<IRKUnknown>(static_cast<IRKUnknown*>(fill.Get()));
    }
    return dynamic_cast<IRKGfxFillTexture*>(slot.Get());
}

// Paints the source rectangle of a surface through the texture fill: the
// polygon (or src itself) onto the target, through the chain when there is
// one. The fill holds no reference on the surface afterwards.
// With a shape (a coverage mask in target coordinates) the brush paints
// that instead, with src placed at the offset.
struct TexturedShape {
    IRKAlphaSurface* mask = nullptr;
    const RKPoint* offset = nullptr;
    uint8_t invert = 0;
};

void PaintTextured(RKInterfacePtr<IRKUnknown>& slot, IRKGfxSurface* self, IRKGfxDrawTarget* target,
                   const RKRect& src, const RKGfxTransformChain* chain, const RKGfxDrawRequest& request,
                   IRKPolygon* polygon, uint8_t preTransformed, uint8_t opacity, int32_t mappingMode,
                   const TexturedShape& shape = {})
{
    IRKGfxFillTexture* fill = TextureFillOf(slot);
    auto* asFill = dynamic_cast<IRKGfxFill*>(fill);
    if (!fill || !asFill)
        return;
    RKInterfacePtr<IRKGfxSurface> texture(self);
    fill->SetTexture(texture);
    asFill->SetOpacity(opacity);
    RKInterfacePtr<IRKGfxBrush> brush;
    asFill->CreateBrush(brush);
    auto* textureBrush = dynamic_cast<IRKGfxBrushTexture*>(brush.Get());
    auto* mapping = dynamic_cast<IRKGfxBrushMapBase*>(brush.Get());
    RKInterfacePtr<IRKPolygon> area;
    if (!polygon && !shape.mask) {
        if (RKApp* app = RKApp::GetCurrent(); app && app->CreateInstance(CLSID_RKPolygon, IID_IRKPolygon, area) &&
                                               area) {
            RKFloatRect r(float(src.left), float(src.top), float(src.right), float(src.bottom));
            area->AddRectangle(&r, false);
            polygon = area.Get();
        }
    }
    if (textureBrush && mapping && (polygon || shape.mask)) {
        mapping->SetPolygonPreTransformed(preTransformed);
        mapping->SetSourceRect(src);
        mapping->SetInvert(shape.invert);
        textureBrush->SetMappingMode(mappingMode);
        if (shape.mask)
            brush->FillAt(target, shape.mask, shape.offset, &request);
        else
            brush->FillTransformed(target, polygon, 0, chain, &request, nullptr, nullptr);
    }
    RKInterfacePtr<IRKGfxSurface> none;
    fill->SetTexture(none);
}

} // namespace RKGfxSurfaceDetail

RKGfxSurface::RKGfxSurface(IRKGfxSurfaceOwner* owner, IRKGfxSession* session) : m_owner(owner), m_session(session)
{
    if (m_session)
        m_textureMode = m_session->GetUserValue();
}

RKGfxSurface::~RKGfxSurface()
{
    m_textureFill.Release();
    m_session.Release();
    m_owner.Release();
    m_alphaPlane.Release();
}

bool RKGfxSurface::QueryInterface(RKREFIID iid, void** out)
{
    if (!out)
        return false;
    if (IsEqualGUID(iid, IID_IRKGfxSurface))
        return Answer(static_cast<IRKGfxSurface*>(this), out);
    if (IsEqualGUID(iid, IID_IRKGfxDrawTarget))
        return Answer(static_cast<IRKGfxDrawTarget*>(this), out);
    if (IsEqualGUID(iid, IID_IRKGfxSurfaceDibOwner))
        return Answer(static_cast<IRKGfxSurfaceDibOwner*>(this), out);
    if (IsEqualGUID(iid, IID_IRKGfxDCOwner))
        return Answer(static_cast<IRKGfxDCOwner*>(this), out);
    return RKUnknown::QueryInterface(iid, out);
}

void RKGfxSurface::GetAlphaSurface(RKInterfacePtr<IRKAlphaSurface>& plane)
{
    if (m_alphaIgnored == 1)
        plane.Release();
    else
        plane = m_alphaPlane;
}

void RKGfxSurface::GetAlphaPlane(RKInterfacePtr<IRKAlphaSurface>& plane)
{
    GetAlphaSurface(plane);
}

void RKGfxSurface::GetDrawTarget(RKInterfacePtr<IRKGfxDrawTarget>& target)
{
    target.Release();
    QueryInterface(IID_IRKGfxDrawTarget, target.GetVoidAddressOf());
}

void RKGfxSurface::SetRect(const RKRect& rect, bool* changed)
{
    bool grew = false;
    if (rect.Width() > m_allocatedWidth || rect.Height() > m_allocatedHeight) {
        RKRect r = rect;
        if (r.Width() < m_allocatedWidth)
            r.right = r.left + m_allocatedWidth;
        if (r.Height() < m_allocatedHeight)
            r.bottom = r.top + m_allocatedHeight;
        try {
            Create(r);
        } catch (const RKGfxSurfaceInitFailedException&) {
            m_allocatedWidth = 0;
            m_allocatedHeight = 0;
            throw;
        }
        grew = true;
    }
    m_rect = rect;
    if (m_alphaPlane) {
        bool planeChanged = false;
        m_alphaPlane->SetRect(rect, &planeChanged);
        grew = grew || planeChanged;
    }
    if (changed)
        *changed = grew;
}

void RKGfxSurface::OffsetRect(const RKPoint& point)
{
    m_rect.Offset(point.x, point.y);
    if (m_alphaPlane)
        m_alphaPlane->SetRect(m_rect, nullptr);
}

void RKGfxSurface::Close()
{
    if (m_alphaPlane) {
        RKInterfacePtr<IRKAlphaSurface> plane = std::move(m_alphaPlane);
        plane->Close();
    }
    m_owner.Release();
    m_session.Release();
    m_textureFill.Release();
}

void RKGfxSurface::DrawStretched(IRKGfxDrawTarget* target, const RKRect& src, const RKRect& dst,
                                 const RKGfxRegion& clip, int32_t opacity, uint32_t flags)
{
    if (src.Width() == dst.Width() && src.Height() == dst.Height()) {
        DrawAt(target, src, RKPoint(dst.left - src.left, dst.top - src.top), clip, opacity, flags);
        return;
    }
    if (src.Width() == 0 || src.Height() == 0)
        return;
    RKGfxTransform t;
    t.TranslateMatrix(float(-src.left), float(-src.top), 0.0f);
    t.Scale(float(dst.Width()) / float(src.Width()), float(dst.Height()) / float(src.Height()), 1.0f);
    t.TranslateMatrix(float(dst.left), float(dst.top), 0.0f);
    RKGfxTransformChain chain;
    t.GetChain(chain);
    DrawTransformed(target, src, chain, clip, opacity, flags);
}

void RKGfxSurface::DrawAt(IRKGfxDrawTarget* target, const RKRect& src, const RKPoint& offset, const RKGfxRegion& clip,
                          int32_t opacity, uint32_t flags)
{
    RKGfxTransform t;
    t.Offset(float(offset.x), float(offset.y), 0.0f);
    RKGfxTransformChain chain;
    t.GetChain(chain);
    DrawTransformed(target, src, chain, clip, opacity, flags);
}

void RKGfxSurface::DrawTransformed(IRKGfxDrawTarget* target, const RKRect& src, const RKGfxTransformChain& chain,
                                   const RKGfxRegion& clip, int32_t opacity, uint32_t flags)
{
    RKGfxDrawRequest request(clip, opacity);
    if (flags & RKGfxDrawKeepTargetAlpha) {
        request.layer1Region.SetInfinite();
        flags &= ~uint32_t(RKGfxDrawKeepTargetAlpha);
    } else if (flags & RKGfxDrawLayer2) {
        request.layer2Region.SetInfinite();
        flags &= ~uint32_t(RKGfxDrawLayer2);
    }
    Draw(target, src, chain, request, flags);
}

void RKGfxSurface::Draw(IRKGfxDrawTarget* target, const RKRect& src, const RKGfxTransformChain& chain,
                        const RKGfxDrawRequest& request, uint32_t flags)
{
    if (request.opacity == 0 || !target)
        return;
    uint32_t kind = chain.GetKindFlags();
    if (kind <= 1) {
        RKFloatPoint t;
        chain.GetTranslation(t);
        int32_t dx, dy;
        if (!RKGfxSurfaceDetail::TruncateOffset(t.x, &dx) || !RKGfxSurfaceDetail::TruncateOffset(t.y, &dy))
            return;
        BlitRequest(target, src, RKPoint(dx, dy), request, flags);
        return;
    }
    // A DirectDraw stretch has no per-pixel alpha: a picture whose alpha
    // counts goes the textured way, or its transparent parts would show.
    if (kind <= 3 && !SourceAlphaCounts(flags) && StretchBltDD(target, src, chain, request))
        return;
    RKGfxSurfaceDetail::PaintTextured(m_textureFill, this, target, src, &chain, request, nullptr, 0, 255,
                                      m_textureMode);
}

void RKGfxSurface::PaintShape(IRKGfxDrawTarget* target, const RKRect& src, const RKPoint* offset,
                              const RKGfxRegion& clip, IRKAlphaSurface* shape, uint8_t mappingFlag, uint8_t fillLevel)
{
    if (!target || !shape)
        return;
    // The texture covers its own rectangle at the offset and nothing more,
    // whatever the shape or src reaches.
    RKRect placed = src;
    if (!placed.Intersect(GetRect()))
        return;
    if (offset)
        placed.Offset(offset->x, offset->y);
    RKGfxDrawRequest request(clip, 255);
    request.updateRegion.ClipToRect(placed);
    if (request.updateRegion.IsEmpty())
        return;
    RKGfxSurfaceDetail::TexturedShape area;
    area.mask = shape;
    area.offset = offset;
    area.invert = mappingFlag;
    RKGfxSurfaceDetail::PaintTextured(m_textureFill, this, target, src, nullptr, request, nullptr, 1, fillLevel,
                                      m_textureMode, area);
}

void RKGfxSurface::PaintPolygon(IRKGfxDrawTarget* target, const RKRect& src, uint32_t, const RKGfxRegion& clip,
                                IRKPolygon* polygon)
{
    if (!target || !polygon)
        return;
    RKGfxDrawRequest request(clip, 255);
    RKGfxSurfaceDetail::PaintTextured(m_textureFill, this, target, src, nullptr, request, polygon, 1, 255,
                                      m_textureMode);
}

namespace RKGfxSurfaceDetail {
// The display-device side of a draw target, when it has one.
RKInterfacePtr<IRKDXSurface> DXOf(IRKUnknown* object)
{
    RKInterfacePtr<IRKDXSurface> dx;
    if (object)
        object->QueryInterface(IID_IRKDXSurface, dx.GetVoidAddressOf());
    return dx;
}

// A destination rectangle in the target's device pixels: less its top-left,
// plus the client origin of a primary.
RKSysRect DeviceRect(IRKGfxDrawTarget* target, const RKRect& r)
{
    RKRect d = r - target->GetRect().TopLeft();
    RKInterfacePtr<IRKGfxPrimarySurface> primary;
    if (target->QueryInterface(IID_IRKGfxPrimarySurface, primary.GetVoidAddressOf())) {
        RKPoint origin;
        primary->GetOrigin(origin);
        d += origin;
    }
    return RKSysRect{d.left, d.top, d.right, d.bottom};
}

void TraceFormat(const char* fourCCText, const char* depthText, IRKGfxDrawTarget* t)
{
    RKGfxPixelFormat f;
    t->GetPixelFormat(f);
    if (f.fourCC != 0)
        RKTRACE("%s", fourCCText);
    else
        RKTRACE(depthText, f.bitsPerPixel);
}
} // namespace RKGfxSurfaceDetail

bool RKGfxSurface::BlitOpaqueDD(IRKGfxDrawTarget* target, const RKRect& s, const RKRect& d, const RKRect& clip,
                                bool& drawnNothing)
{
    using namespace RKGfxSurfaceDetail;
    drawnNothing = false;
    RKInterfacePtr<IRKDXSurface> source = DXOf(static_cast<IRKGfxSurface*>(this));
    RKInterfacePtr<IRKDXSurface> dest = DXOf(target);
    if (!source || !dest)
        return false;
    source->CheckLost();
    dest->CheckLost();
    RKRect e;
    if (!e.Intersect(clip, d)) {
        drawnNothing = true;
        return true;
    }
    RKDXClipGuard guard(dest.Get(), clip);
    // A primary source lies at its client's place on the device, as a target does.
    RKSysRect from = DeviceRect(static_cast<IRKGfxDrawTarget*>(this), s);
    RKSysRect to = DeviceRect(target, d);
    RKSysDDSurface* a = source->GetDirectDrawSurface();
    RKSysDDSurface* b = dest->GetDirectDrawSurface();
    if (!a || !b)
        return false;
    uint32_t bltFlags = RKSYS_DDBLT_ASYNC | (source->HasColorKey() ? RKSYS_DDBLT_KEYSRC : 0u);
    RKSysHRESULT hr = b->Blt(&to, a, &from, bltFlags, nullptr);
    if (hr == RKSYS_DD_OK)
        return true;
    RKTRACE("RKDXBlitter failed! = %08x\n", static_cast<uint32_t>(hr));
    TraceFormat("Dest = YUV \n", "Dst = %d\n", target);
    TraceFormat("Src = YUV \n", "Src = %d\n", static_cast<IRKGfxDrawTarget*>(this));
    return false;
}

namespace RKGfxSurfaceDetail {
// The target's alpha over a stretched rectangle: opaque, but for the part the
// request's layer-1 region keeps as it was.
void StretchAlphaOpaque(IRKAlphaSurface* plane, const RKRect& drawn, const RKGfxDrawRequest& request)
{
    RKGfxRegion area(drawn);
    if (!request.layer1Region.IsEmpty())
        area.Subtract(request.layer1Region);
    int32_t count = 0;
    const RKRect* rects = area.GetRects(&count);
    for (int32_t i = 0; i < count; ++i)
        plane->FillRect(rects[i], 255);
}
} // namespace RKGfxSurfaceDetail

bool RKGfxSurface::StretchBltDD(IRKGfxDrawTarget* target, const RKRect& src, const RKGfxTransformChain& chain,
                                const RKGfxDrawRequest& request)
{
    using namespace RKGfxSurfaceDetail;
    bool drawn = false;
    RKInterfacePtr<IRKDXSurface> source = DXOf(static_cast<IRKGfxSurface*>(this));
    RKInterfacePtr<IRKDXSurface> dest = DXOf(target);
    if (request.opacity == 255 && source && dest) {
        const RKDirectDrawCaps* caps = m_session ? m_session->GetCaps() : nullptr;
        if (caps && caps->GetStretchBltCaps(source->IsInVideoMemory() ? 1 : 0, dest->IsInVideoMemory() ? 1 : 0)) {
            source->CheckLost();
            dest->CheckLost();
            // A move and a scaling take src's edges onto the destination's:
            // the corners as edges, not as the pixel positions an object
            // rectangle keeps, whose last pixel plus one passes the scaled
            // edge when shrinking.
            float corners[4] = {float(src.left), float(src.top), float(src.right), float(src.bottom)};
            chain.TransformPoints(corners, 2);
            const RKRect bounds(int32_t(std::lrint(std::min(corners[0], corners[2]))),
                                int32_t(std::lrint(std::min(corners[1], corners[3]))),
                                int32_t(std::lrint(std::max(corners[0], corners[2]))),
                                int32_t(std::lrint(std::max(corners[1], corners[3]))));
            if (bounds.IsEmpty())
                return false;
            RKGfxRegion clip(request.updateRegion);
            if (clip.IsInfinite())
                clip.ClipToRect(bounds);
            // A blit writes colour only: where the target keeps an alpha
            // plane, the pixels drawn become opaque there too (as an opaque
            // copy makes them), except where the request keeps the target's
            // alpha. Left at 0 they would vanish when the target is composed.
            RKInterfacePtr<IRKAlphaSurface> plane;
            if (target->HasAlphaPlane())
                target->GetAlphaPlane(plane);
            int32_t count = 0;
            const RKRect* rects = clip.GetRects(&count);
            for (int32_t i = 0; i < count; ++i) {
                RKRect k;
                if (!k.Intersect(rects[i], bounds))
                    continue;
                RKDXClipGuard guard(dest.Get(), k);
                RKSysRect from = DeviceRect(static_cast<IRKGfxDrawTarget*>(this), src);
                RKSysRect to = DeviceRect(target, bounds);
                RKSysDDSurface* a = source->GetDirectDrawSurface();
                RKSysDDSurface* b = dest->GetDirectDrawSurface();
                if (!a || !b)
                    continue;
                while (b->GetBltStatus(RKSYS_DDGBS_ISBLTDONE) == RKSYS_DDERR_WASSTILLDRAWING &&
                       a->GetBltStatus(RKSYS_DDGBS_ISBLTDONE) == RKSYS_DDERR_WASSTILLDRAWING)
                    RKSysSleep(0);
                RKSysHRESULT hr = b->Blt(&to, a, &from, RKSYS_DDBLT_ASYNC, nullptr);
                if (hr == RKSYS_DD_OK) {
                    drawn = true;
                    if (plane)
                        StretchAlphaOpaque(plane.Get(), k, request);
                } else {
                    RKTRACE("RKDXBlitter failed! = %08x\n", static_cast<uint32_t>(hr));
                    RKTRACE("rs = %d,%d,%d,%d\n", from.left, from.top, from.right, from.bottom);
                    RKTRACE("rd = %d,%d,%d,%d\n", to.left, to.top, to.right, to.bottom);
                }
            }
        }
    }
    if (!drawn && source && source->IsInVideoMemory())
        RKTRACE("****** SLOOOOOOWWWWW blit from video memory!!!\n *********");
    return drawn;
}

void RKGfxSurface::BlitRequest(IRKGfxDrawTarget* target, const RKRect& src, const RKPoint& offset,
                               const RKGfxDrawRequest& request, uint32_t flags)
{
    if (!target->HasAlphaPlane()) {
        BlitRegion(target, src, offset, request.updateRegion, request.opacity, flags);
        return;
    }
    RKGfxRegion rest(request.updateRegion);
    if (!request.layer1Region.IsEmpty()) {
        RKGfxRegion part(request.layer1Region);
        part.Intersect(rest);
        if (!part.IsEmpty()) {
            BlitRegion(target, src, offset, part, request.opacity, flags | RKGfxDrawKeepTargetAlpha);
            rest.Subtract(part);
        }
    }
    if (!request.layer2Region.IsEmpty()) {
        RKGfxRegion part(request.layer2Region);
        part.Intersect(rest);
        if (!part.IsEmpty()) {
            BlitRegion(target, src, offset, part, request.opacity, flags | RKGfxDrawLayer2);
            rest.Subtract(part);
        }
    }
    if (!rest.IsEmpty())
        BlitRegion(target, src, offset, rest, request.opacity, flags);
}

void RKGfxSurface::BlitRegion(IRKGfxDrawTarget* target, const RKRect& src, const RKPoint& offset,
                              const RKGfxRegion& region, int32_t opacity, uint32_t flags)
{
    RKRect s;
    if (!s.Intersect(src, m_rect))
        return;
    // Each rectangle is cut to the target in BlitRect; a region already
    // inside it needs no copy.
    const RKGfxRegion* use = &region;
    RKGfxRegion clipped;
    if (region.IsInfinite() || !target->GetRect().ContainsRect(region.GetBounds())) {
        clipped = region;
        clipped.ClipToRect(target->GetRect());
        use = &clipped;
    }
    int32_t count = 0;
    const RKRect* rects = use->GetRects(&count);
    if (count == 0)
        return;
    // Memory surfaces stay locked across the rectangles, so each one costs
    // only its pixels; display-device surfaces must stay unlocked to blit.
    void* dx = nullptr;
    bool lockable = !QueryInterface(IID_IRKDXSurface, &dx) && !target->QueryInterface(IID_IRKDXSurface, &dx);
    if (dx)
        static_cast<IRKDXSurface*>(dx)->Release();
    bool hold = lockable && count > 1;
    RKDibLockScope sourceHold(hold ? static_cast<IRKGfxSurfaceDibOwner*>(this) : nullptr, s, 1);
    RKDibLockScope targetHold(hold ? static_cast<IRKGfxSurfaceDibOwner*>(target) : nullptr, target->GetRect(), 0);
    if (hold && opacity == 255 && !SourceAlphaCounts(flags) &&
        BlitRegionOpaque(target, s, offset, rects, count, sourceHold.GetBuffer(), targetHold.GetBuffer(), flags))
        return;
    for (int32_t i = 0; i < count; ++i)
        BlitRect(target, s, offset, rects[i], opacity, flags);
}

bool RKGfxSurface::BlitRegionOpaque(IRKGfxDrawTarget* target, const RKRect& s, const RKPoint& offset,
                                    const RKRect* rects, int32_t count, const RKGfxPixelBuffer* from,
                                    const RKGfxPixelBuffer* to, uint32_t flags)
{
    // Plain copies between locked pixels of one format, rectangle after
    // rectangle, as BlitRect and BlitOpaque would make them.
    if (!from || !to || to->format.fourCC != 0 || from->format.GetDepth() != to->format.GetDepth() ||
        from->BitsPerPixel() < 8)
        return false;
    RKInterfacePtr<IRKAlphaSurface> plane;
    if (!(flags & (RKGfxDrawKeepTargetAlpha | RKGfxDrawLeaveTargetAlpha)))
        target->GetAlphaPlane(plane);
    const RKRect d = s + offset;
    for (int32_t i = 0; i < count; ++i) {
        RKRect e;
        if (!e.Intersect(d, rects[i]))
            continue;
        RKRect se = e - offset;
        from->CopyRectTo(*to, se, e);
        if (plane)
            plane->FillRect(e, 255);
    }
    return true;
}

void RKGfxSurface::BlitRect(IRKGfxDrawTarget* target, RKRect s, const RKPoint& offset, RKRect clip, int32_t opacity,
                            uint32_t flags)
{
    RKRect d = s + offset;
    if (!clip.Intersect(d))
        return;
    if (d.left < clip.left) {
        s.left += clip.left - d.left;
        d.left = clip.left;
    }
    if (d.top < clip.top) {
        s.top += clip.top - d.top;
        d.top = clip.top;
    }
    if (d.right > clip.right) {
        s.right -= d.right - clip.right;
        d.right = clip.right;
    }
    if (d.bottom > clip.bottom) {
        s.bottom -= d.bottom - clip.bottom;
        d.bottom = clip.bottom;
    }
    if (SourceAlphaCounts(flags)) {
        int32_t kind = m_alphaPlane->Classify(s);
        if (kind == RKAlphaClassTransparent)
            return;
        if (kind == RKAlphaClassOpaque) {
            if (opacity == 255)
                BlitOpaque(target, s, d, clip, flags);
            else
                BlitBlended(target, s, d, clip, opacity, flags | RKGfxDrawIgnoreSourceAlpha);
            return;
        }
        BlitBlended(target, s, d, clip, opacity, flags);
        return;
    }
    if (opacity == 255)
        BlitOpaque(target, s, d, clip, flags);
    else
        BlitBlended(target, s, d, clip, opacity, flags);
}

void RKGfxSurface::BlitOpaque(IRKGfxDrawTarget* target, const RKRect& s, const RKRect& d, const RKRect& clip,
                              uint32_t flags)
{
    bool done = false;
    bool nothing = false;
    if (BlitOpaqueDD(target, s, d, clip, nothing)) {
        if (nothing)
            return;
        done = true;
    }
    RKGfxPixelFormat targetFormat;
    target->GetPixelFormat(targetFormat);
    if (!done && targetFormat.fourCC != 0) {
        BlitToYUV(target, s, d, clip, targetFormat.fourCC);
        done = true;
    }
    if (!done) {
        // Lockable on both sides: copy the pixels, converting when the formats
        // differ; otherwise through the device contexts.
        RKDibLockScope source(this, s, 1);
        RKDibLockScope destination(target, d, 0);
        RKGfxPixelBuffer* from = source.GetBuffer();
        RKGfxPixelBuffer* to = destination.GetBuffer();
        if (from && to) {
            RKRect e;
            if (e.Intersect(d, clip)) {
                RKRect se(s.left + (e.left - d.left), s.top + (e.top - d.top), 0, 0);
                se.right = se.left + e.Width();
                se.bottom = se.top + e.Height();
                if (from->format.GetDepth() == to->format.GetDepth() && from->BitsPerPixel() >= 8) {
                    from->CopyRectTo(*to, se, e);
                } else {
                    RKGfxSurfaceDetail::Converted c(*from, se, to->format, GetPalette(),
                                                    RKGfxSurfaceDetail::PaletteOf(target));
                    c.Get()->CopyRectTo(*to, se, e);
                }
            }
            done = true;
        }
    }
    if (!done)
        BlitThroughDC(target, s, d, clip);
    if (!(flags & (RKGfxDrawKeepTargetAlpha | RKGfxDrawLeaveTargetAlpha))) {
        RKInterfacePtr<IRKAlphaSurface> plane;
        target->GetAlphaPlane(plane);
        if (plane)
            plane->FillRect(d, 255);
    }
}

namespace RKGfxSurfaceDetail {
// Lends a context for a scope.
class DCLoan {
public:
    explicit DCLoan(IRKGfxDCOwner* owner) : m_owner(owner), m_dc(owner ? owner->GetDC(false) : nullptr) {}
    ~DCLoan()
    {
        if (m_owner)
            m_owner->ReleaseDC();
    }
    DCLoan(const DCLoan&) = delete;
    DCLoan& operator=(const DCLoan&) = delete;
    RKGfxDC* Get() const { return m_dc; }

private:
    IRKGfxDCOwner* m_owner;
    RKGfxDC* m_dc;
};
} // namespace RKGfxSurfaceDetail

void RKGfxSurface::BlitThroughDC(IRKGfxDrawTarget* target, const RKRect& src, const RKRect& dst, const RKRect& clip)
{
    if (!target)
        return;
    RKGfxSurfaceDetail::DCLoan mine(this);
    RKGfxSurfaceDetail::DCLoan theirs(target);
    RKRect c;
    if (!mine.Get() || !theirs.Get() || !c.Intersect(clip, dst))
        return;
    theirs.Get()->SetClipRect(c);
    mine.Get()->Blt(theirs.Get(), src, dst);
    theirs.Get()->ClearClip();
}

void RKGfxSurface::BlitBlended(IRKGfxDrawTarget* target, const RKRect& s, const RKRect& d, const RKRect& clip,
                               int32_t opacity, uint32_t flags)
{
    RKDibLockScope source(this, s, 1);
    RKDibLockScope destination(target, clip, 0);
    if (!source.GetBuffer() || !destination.GetBuffer())
        return;
    RKGfxSurfaceLock sourceAlpha;
    if (m_alphaPlane && !(flags & RKGfxDrawIgnoreSourceAlpha) && m_alphaIgnored != 1)
        sourceAlpha.Lock(m_alphaPlane.Get(), s, 1);
    RKGfxSurfaceLock targetAlpha;
    if (!(flags & (RKGfxDrawKeepTargetAlpha | RKGfxDrawLeaveTargetAlpha))) {
        RKInterfacePtr<IRKAlphaSurface> plane;
        target->GetAlphaPlane(plane);
        if (plane)
            targetAlpha.Lock(plane.Get(), clip, 0, 0);
    }
    const RKGfxPixelBuffer* from = source.GetBuffer();
    const RKGfxPixelBuffer* to = destination.GetBuffer();
    int32_t depth = to->format.GetDepth();
    RKGfxBlitRoutine routine = RKGfxBlitTable::SelectBlitRoutine(depth, sourceAlpha.GetBits() != nullptr,
                                                                 targetAlpha.GetBits() != nullptr, opacity, false);
    if (!routine)
        return;
    // The routines need both sides in one format: convert a source of
    // another depth first.
    std::unique_ptr<RKGfxSurfaceDetail::Converted> converted;
    if (from->format.GetDepth() != depth || from->format != to->format) {
        converted = std::make_unique<RKGfxSurfaceDetail::Converted>(*from, s, to->format, GetPalette(),
                                                                    RKGfxSurfaceDetail::PaletteOf(target));
        from = converted->Get();
    }
    RKGfxBlitParams p;
    p.source = from;
    p.destination = to;
    p.sourceAlpha = sourceAlpha.GetBits();
    p.destinationAlpha = targetAlpha.GetBits();
    p.sourceRect = s;
    p.placeRect = d;
    p.clipRect = clip;
    p.clipRect.Intersect(d);
    p.transparency = 255 - opacity;
    routine(&p);
}

void RKGfxSurface::BlitToYUV(IRKGfxDrawTarget* target, const RKRect& s, const RKRect& d, const RKRect& clip,
                             uint32_t fourCC)
{
    RKRect e;
    if (!e.Intersect(d, clip))
        return;
    RKRect moved = s + RKPoint(e.left - d.left, e.top - d.top);
    RKDibLockScope source(this, moved, 1);
    RKDibLockScope destination(target, e, 0);
    if (!source.GetBuffer() || !destination.GetBuffer())
        return;
    RKGfxYUVRoutine routine = RKGfxSelectYUVRoutine(source.GetBuffer()->format.GetDepth());
    if (!routine)
        return;
    RKGfxBlitParams p;
    p.source = source.GetBuffer();
    p.destination = destination.GetBuffer();
    p.sourceRect = moved;
    p.placeRect = e;
    p.clipRect = clip;
    routine(&p, fourCC);
}

void RKGfxSurface::AlphaFromColourKey(const RKRect& rect, uint32_t colour, int32_t tolerance)
{
    if (m_alphaMode != 1 || !m_alphaPlane)
        return;
    RKRect r;
    if (!r.Intersect(rect, m_rect))
        return;
    RKGfxSurfaceLock plane(m_alphaPlane.Get(), r, 0, 0);
    RKDibLockScope pixels(this, r, 1);
    if (!plane.GetBits() || !pixels.GetBuffer())
        return;
    const RKGfxPixelBuffer* b = pixels.GetBuffer();
    int32_t depth = b->format.GetDepth();
    RKPalette* palette = GetPalette();
    uint32_t features = RKCpuGetFeatures();
    if (tolerance != 0 || (depth == 8 && !(colour & 0x01000000u))) {
        if (colour & 0x01000000u) {
            const RKSysRGBQuad* t = palette ? palette->GetColourTable() : nullptr;
            uint32_t i = colour & 0xFF;
            if (!t || i >= static_cast<uint32_t>(palette->GetCount()))
                return;
            colour = t[i].rgbRed | (uint32_t(t[i].rgbGreen) << 8) | (uint32_t(t[i].rgbBlue) << 16);
        }
        uint32_t low, high;
        RKGfxKeyBounds(colour, tolerance, &low, &high);
        if (depth == 8) {
            RKSysRGBQuad entries[256] = {};
            if (const RKSysRGBQuad* t = palette ? palette->GetColourTable() : nullptr)
                std::memcpy(entries, t, sizeof(RKSysRGBQuad) * static_cast<size_t>(palette->GetCount()));
            MakeKeyRangeMask8(b, plane.GetBits(), r, low, high, entries);
        } else if (RKGfxKeyRangeRoutine routine = RKGfxSelectKeyRangeRoutine(depth, features)) {
            routine(b, plane.GetBits(), r, low, high);
        }
        return;
    }
    if (depth == 8) {
        MakeKeyMask8(b, plane.GetBits(), r, colour & 0xFF);
    } else if (RKGfxKeyMaskRoutine routine = RKGfxSelectKeyMaskRoutine(depth, features)) {
        routine(b, plane.GetBits(), r, b->format.ColourToPixel(colour));
    }
}

void RKGfxSurface::AlphaFromPixels(const RKRect& rect)
{
    if (!m_alphaPlane)
        return;
    RKRect r;
    if (!r.Intersect(rect, m_rect))
        return;
    RKDibLockScope pixels(this, r, 1);
    RKGfxSurfaceLock plane(m_alphaPlane.Get(), r, 0, 0);
    const RKGfxPixelBuffer* b = pixels.GetBuffer();
    const RKGfxPixelBuffer* a = plane.GetBits();
    // Only 32-bit pixels carry a fourth byte.
    if (!b || !a || b->BitsPerPixel() != 32)
        return;
    for (int32_t y = r.top; y < r.bottom; ++y) {
        const uint8_t* p = b->GetPixelAddress(r.left, y);
        uint8_t* q = a->GetPixelAddress(r.left, y);
        for (int32_t x = 0; x < r.Width(); ++x)
            q[x] = p[4 * x + 3];
    }
}

bool RKGfxSurface::CopyWithAlphaTo(RKInterfacePtr<IRKGfxSurface> target)
{
    if (!target || !m_alphaPlane)
        return false;
    RKGfxPixelFormat mine, theirs;
    GetPixelFormat(mine);
    target->GetPixelFormat(theirs);
    if ((mine.bitsPerPixel != 24 && mine.bitsPerPixel != 32) || theirs.bitsPerPixel != 32 ||
        target->GetRect() != m_rect)
        return false;
    RKDibLockScope colour(this, m_rect, 1);
    RKGfxSurfaceLock alpha(m_alphaPlane.Get(), m_rect, 1, 0);
    RKDibLockScope out(target.Get(), m_rect, 0);
    if (!colour.GetBuffer() || !alpha.GetBits() || !out.GetBuffer())
        return false;
    RKGfxMergeAlpha32(colour.GetBuffer(), alpha.GetBits(), out.GetBuffer(), m_rect);
    return true;
}

void RKGfxSurface::SplitAlphaTo(RKInterfacePtr<IRKGfxSurface> target)
{
    if (!target)
        return;
    RKGfxPixelFormat mine, theirs;
    GetPixelFormat(mine);
    target->GetPixelFormat(theirs);
    if (mine.bitsPerPixel != 32 || theirs.bitsPerPixel != 24 || !target->HasAlphaPlane() ||
        target->GetRect() != m_rect)
        return;
    RKDibLockScope source(this, m_rect, 1);
    RKDibLockScope colour(target.Get(), m_rect, 0);
    RKGfxSurfaceLock alpha(static_cast<IRKGfxDrawTarget*>(target.Get()), m_rect, 1, 0);
    if (!source.GetBuffer() || !colour.GetBuffer() || !alpha.GetBits())
        return;
    RKGfxSplitAlpha32(source.GetBuffer(), colour.GetBuffer(), alpha.GetBits(), m_rect);
}

void RKGfxSurface::MakeGreyMask(RKInterfacePtr<IRKGfxSurface> target, const RKRect& clip)
{
    if (!target)
        return;
    RKDibLockScope source(this, m_rect, 1);
    RKDibLockScope mask(target.Get(), target->GetRect(), 0);
    RKGfxSurfaceLock alpha;
    if (HasAlphaPlane())
        alpha.Lock(m_alphaPlane.Get(), m_rect, 1);
    if (!source.GetBuffer() || !mask.GetBuffer() || mask.GetBuffer()->BitsPerPixel() != 8)
        return;
    RKGfxBlitRoutine routine =
        RKGfxGreyMaskTable::Select(source.GetBuffer()->format.GetDepth(), alpha.GetBits() != nullptr);
    if (!routine)
        return;
    RKGfxBlitParams p;
    p.source = source.GetBuffer();
    p.destination = mask.GetBuffer();
    p.sourceAlpha = alpha.GetBits();
    p.sourceRect = m_rect;
    p.placeRect = target->GetRect();
    p.clipRect = clip;
    routine(&p);
}

void RKGfxSurface::FillRect(const RKRect& rect, uint32_t colour)
{
    RKDibLockScope lock(this, rect, 0);
    const RKGfxPixelBuffer* b = lock.GetBuffer();
    if (!b)
        return;
    RKRect r;
    if (!r.Intersect(rect, b->rect))
        return;
    uint32_t pixel = b->format.ColourToPixel(colour);
    int32_t bpp = b->BitsPerPixel();
    if (bpp != 16 && bpp != 24 && bpp != 32)
        return;
    for (int32_t y = r.top; y < r.bottom; ++y) {
        uint8_t* p = b->GetPixelAddress(r.left, y);
        for (int32_t x = 0; x < r.Width(); ++x) {
            if (bpp == 16) {
                p[0] = uint8_t(pixel);
                p[1] = uint8_t(pixel >> 8);
                p += 2;
            } else if (bpp == 24) {
                p[0] = uint8_t(pixel);
                p[1] = uint8_t(pixel >> 8);
                p[2] = uint8_t(pixel >> 16);
                p += 3;
            } else {
                std::memcpy(p, &pixel, 4);
                p += 4;
            }
        }
    }
}
