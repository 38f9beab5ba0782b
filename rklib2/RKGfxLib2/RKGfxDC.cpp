#include "rklib2/RKGfxLib2/RKGfxDC.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/RKSysBitmap.h"
#include "platform/RKSysBrush.h"
#include "platform/RKSysDC.h"
#include "platform/RKSysEnhMetaFile.h"
#include "platform/RKSysFont.h"
#include "platform/RKSysMetaFile.h"
#include "platform/RKSysMetaHandleTable.h"
#include "platform/RKSysPalette.h"
#include "platform/RKSysPen.h"
#include "platform/RKSysRegion.h"
#include "rklib2/RKGfxUtil/RKGfxRegion.h"

namespace RKGfxDCImpl {

constexpr RKSysColorRef kWhite = 0xFFFFFF;

RKSysRect ToSys(const RKRect& r) { return {r.left, r.top, r.right, r.bottom}; }

// Puts back what a made pen or brush displaced in its context, and deletes it.
void Unselect(RKSysDC* dc, RKSysGdiObject* previous, RKSysGdiObject*& object)
{
    if (!object)
        return;
    if (dc && previous)
        dc->SelectObject(previous);
    RKSysGdiObject::DeleteObject(object);
    object = nullptr;
}

// Selects a made pen or brush (when it could be made), keeping what it displaced.
void Select(RKSysDC* dc, RKSysGdiObject* object, RKSysGdiObject*& previous)
{
    if (object)
        previous = dc->SelectObject(object);
}

// The caller's points less the origin, as the layer takes them.
std::vector<RKSysPoint> Points(const RKPoint* points, int count, const RKPoint& origin)
{
    std::vector<RKSysPoint> out;
    if (!points || count <= 0)
        return out;
    out.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        out.push_back({points[i].x - origin.x, points[i].y - origin.y});
    return out;
}

RKSysGdiObject* Stock(int index) { return RKSysGdiObject::GetStockObject(index); }

uint32_t Read32(const uint8_t* p) { uint32_t v; std::memcpy(&v, p, 4); return v; }
void Write32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
uint16_t Read16(const uint8_t* p) { uint16_t v; std::memcpy(&v, p, 2); return v; }
void Write16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }

} // namespace RKGfxDCImpl

RKGfxDC::RKGfxDC(RKSysDC* dc, RKSysDC* maskDC)
{
    Attach(dc, maskDC);
}

RKGfxDC::~RKGfxDC()
{
    if (m_dc && m_previousPen)
        m_dc->SelectObject(m_previousPen);
    if (m_dc && m_previousBrush)
        m_dc->SelectObject(m_previousBrush);
    DeletePens();
    DeleteBrushes();
    ReleasePalette();
    ClearClip();
    if (m_font)
        ReleaseFont();
    RestoreROP2();
}

bool RKGfxDC::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKGfxDC))
        return Answer(static_cast<IRKGfxDC*>(this), out);
    return RKUnknown::QueryInterface(iid, out);
}

void RKGfxDC::ForgetAll()
{
    // Owned objects are deleted without touching the old contexts, which may
    // be gone; a context still holding one keeps it alive until it lets go.
    for (RKSysGdiObject* o : {m_pen, m_maskPen, m_brush, m_maskBrush})
        RKSysGdiObject::DeleteObject(o);
    if (m_paletteOwned)
        RKSysGdiObject::DeleteObject(m_palette);
    if (m_fontOwned)
        RKSysGdiObject::DeleteObject(m_font);
    delete m_clipRegion;
    m_previousPen = m_previousMaskPen = m_previousBrush = m_previousMaskBrush = nullptr;
    m_previousPalette = nullptr;
    m_pen = m_maskPen = m_brush = m_maskBrush = nullptr;
    m_clipRegion = nullptr;
    m_palette = nullptr;
    m_font = nullptr;
}

void RKGfxDC::Attach(RKSysDC* dc, RKSysDC* maskDC)
{
    ForgetAll();
    m_dc = dc;
    m_maskDC = maskDC;
    m_origin = RKPoint(0, 0);
    m_metaFileKeyOn = false;
    m_paletteOwned = false;
    m_fontOwned = false;
    if (m_dc)
        m_dc->SetStretchBltMode(RKSYS_COLORONCOLOR);
    if (m_maskDC)
        m_maskDC->SetTextColor(RKGfxDCImpl::kWhite);
    m_savedRop2 = -1;
}

void RKGfxDC::SetMaskHDC(RKSysDC* maskDC)
{
    m_maskDC = maskDC;
    if (m_maskDC)
        m_maskDC->SetTextColor(RKGfxDCImpl::kWhite);
}

int RKGfxDC::GetDeviceCaps(int index)
{
    if (m_dc)
        return m_dc->GetDeviceCaps(index);
    return m_maskDC ? m_maskDC->GetDeviceCaps(index) : 0;
}

void RKGfxDC::DeletePens()
{
    RKGfxDCImpl::Unselect(m_dc, m_previousPen, m_pen);
    DeleteMaskPen();
}

void RKGfxDC::DeleteMaskPen()
{
    RKGfxDCImpl::Unselect(m_maskDC, m_previousMaskPen, m_maskPen);
}

void RKGfxDC::DeleteBrushes()
{
    RKGfxDCImpl::Unselect(m_dc, m_previousBrush, m_brush);
    DeleteMaskBrush();
}

void RKGfxDC::DeleteMaskBrush()
{
    RKGfxDCImpl::Unselect(m_maskDC, m_previousMaskBrush, m_maskBrush);
}

void RKGfxDC::SetPenColour(RKSysColorRef colour)
{
    if (m_dc) {
        DeletePens();
        m_pen = RKSysPen::CreatePen(RKSYS_PS_SOLID, 1, colour);
        RKGfxDCImpl::Select(m_dc, m_pen, m_previousPen);
    }
    if (m_maskDC) {
        RKSysGdiObject* previous = m_maskDC->SelectObject(RKGfxDCImpl::Stock(RKSYS_WHITE_PEN));
        if (!m_maskPen)
            m_previousMaskPen = previous;
    }
}

void RKGfxDC::SetPenRGB(uint8_t red, uint8_t green, uint8_t blue)
{
    SetPenColour(red + green * 256u + blue * 65536u);
}

void RKGfxDC::SetPen(int32_t width, RKSysColorRef colour, uint32_t style)
{
    DeletePens();
    if (m_dc) {
        m_pen = RKSysPen::CreatePen(style, width, colour);
        RKGfxDCImpl::Select(m_dc, m_pen, m_previousPen);
    }
    if (m_maskDC) {
        m_maskPen = RKSysPen::CreatePen(style, width, RKGfxDCImpl::kWhite);
        RKGfxDCImpl::Select(m_maskDC, m_maskPen, m_previousMaskPen);
    }
}

void RKGfxDC::SetBrushColour(RKSysColorRef colour)
{
    if (m_dc) {
        DeleteBrushes();
        m_brush = RKSysBrush::CreateBrushIndirect({RKSYS_BS_SOLID, colour, 0});
        m_dc->SetBrushOrgEx(m_origin.x, m_origin.y, nullptr);
        RKGfxDCImpl::Select(m_dc, m_brush, m_previousBrush);
    }
    if (m_maskDC) {
        DeleteMaskBrush();
        m_maskBrush = RKSysBrush::CreateBrushIndirect({RKSYS_BS_SOLID, RKGfxDCImpl::kWhite, 0});
        m_maskDC->SetBrushOrgEx(m_origin.x, m_origin.y, nullptr);
        RKGfxDCImpl::Select(m_maskDC, m_maskBrush, m_previousMaskBrush);
    }
}

void RKGfxDC::SetBrushRGB(uint8_t red, uint8_t green, uint8_t blue)
{
    SetBrushColour(red + green * 256u + blue * 65536u);
}

void RKGfxDC::SetNullPen()
{
    DeletePens();
    if (m_dc)
        m_dc->SelectObject(RKGfxDCImpl::Stock(RKSYS_NULL_PEN));
    if (m_maskDC)
        m_maskDC->SelectObject(RKGfxDCImpl::Stock(RKSYS_NULL_PEN));
}

void RKGfxDC::SetNullBrush()
{
    DeleteBrushes();
    if (m_dc)
        m_dc->SelectObject(RKGfxDCImpl::Stock(RKSYS_NULL_BRUSH));
    if (m_maskDC)
        m_maskDC->SelectObject(RKGfxDCImpl::Stock(RKSYS_NULL_BRUSH));
}

void RKGfxDC::SetBkColor(RKSysColorRef colour)
{
    m_bkColour = colour;
    if (m_dc)
        m_dc->SetBkColor(colour);
    if (m_maskDC)
        m_maskDC->SetBkColor(RKGfxDCImpl::kWhite);
}

void RKGfxDC::SetTextColor(RKSysColorRef colour)
{
    if (m_dc)
        m_dc->SetTextColor(colour);
    m_textColour = colour;
}

void RKGfxDC::SetMaskTextColor(RKSysColorRef colour)
{
    if (m_maskDC)
        m_maskDC->SetTextColor(colour);
}

void RKGfxDC::MoveTo(int32_t x, int32_t y)
{
    EachDC([&](RKSysDC& dc) { dc.MoveToEx(x - m_origin.x, y - m_origin.y, nullptr); });
}

void RKGfxDC::LineTo(int32_t x, int32_t y)
{
    EachDC([&](RKSysDC& dc) { dc.LineTo(x - m_origin.x, y - m_origin.y); });
}

void RKGfxDC::PolyBezierTo(RKPoint* points, int count)
{
    auto p = RKGfxDCImpl::Points(points, count, m_origin);
    EachDC([&](RKSysDC& dc) { dc.PolyBezierTo(p.data(), count); });
}

void RKGfxDC::Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    MoveTo(x1, y1);
    LineTo(x2, y2);
}

void RKGfxDC::SetPixel(const RKPoint& point, RKSysColorRef colour)
{
    RKPoint p = point - m_origin;
    if (m_dc)
        m_dc->SetPixel(p.x, p.y, colour);
    if (m_maskDC)
        m_maskDC->SetPixel(p.x, p.y, RKGfxDCImpl::kWhite);
}

RKSysColorRef RKGfxDC::GetPixel(const RKPoint& point, RKSysColorRef& colour)
{
    RKPoint p = point - m_origin;
    colour = m_dc ? m_dc->GetPixel(p.x, p.y) : RKSYS_CLR_INVALID;
    return colour;
}

void RKGfxDC::Rectangle(const RKRect& rect)
{
    RKRect r = Moved(rect);
    EachDC([&](RKSysDC& dc) { dc.Rectangle(r.left, r.top, r.right, r.bottom); });
}

void RKGfxDC::Rectangles(const RKRect* rects, size_t count)
{
    std::vector<RKSysRect> moved(count);
    for (size_t i = 0; i < count; ++i)
        moved[i] = RKGfxDCImpl::ToSys(Moved(rects[i]));
    EachDC([&](RKSysDC& dc) { dc.Rectangles(moved.data(), moved.size()); });
}

void RKGfxDC::ColourRectangles(const RKRect* rects, size_t count)
{
    if (!m_dc)
        return;
    std::vector<RKSysRect> moved(count);
    for (size_t i = 0; i < count; ++i)
        moved[i] = RKGfxDCImpl::ToSys(Moved(rects[i]));
    m_dc->Rectangles(moved.data(), moved.size());
}

void RKGfxDC::FillMask(const RKRect& rect)
{
    if (m_maskDC) {
        const RKSysRect r = RKGfxDCImpl::ToSys(Moved(rect));
        m_maskDC->FillRect(r, static_cast<RKSysBrush*>(RKGfxDCImpl::Stock(RKSYS_WHITE_BRUSH)));
    }
}

void RKGfxDC::RoundRect(const RKRect& rect, int32_t cornerWidth, int32_t cornerHeight)
{
    RKRect r = Moved(rect);
    EachDC([&](RKSysDC& dc) { dc.RoundRect(r.left, r.top, r.right, r.bottom, cornerWidth, cornerHeight); });
}

void RKGfxDC::Ellipse(const RKRect& rect)
{
    RKRect r = Moved(rect);
    EachDC([&](RKSysDC& dc) { dc.Ellipse(r.left, r.top, r.right, r.bottom); });
}

void RKGfxDC::Polyline(RKPoint* points, int count)
{
    auto p = RKGfxDCImpl::Points(points, count, m_origin);
    EachDC([&](RKSysDC& dc) { dc.Polyline(p.data(), count); });
}

void RKGfxDC::PolyBezier(RKPoint* points, int count)
{
    auto p = RKGfxDCImpl::Points(points, count, m_origin);
    EachDC([&](RKSysDC& dc) { dc.PolyBezier(p.data(), count); });
}

void RKGfxDC::Arc(const RKRect& rect, const RKPoint& start, const RKPoint& end)
{
    // In context coordinates: the origin is not applied.
    EachDC([&](RKSysDC& dc) { dc.Arc(rect.left, rect.top, rect.right, rect.bottom, start.x, start.y, end.x, end.y); });
}

void RKGfxDC::FloodFill(const RKPoint& point, RKSysColorRef colour)
{
    RKPoint p = point - m_origin;
    EachDC([&](RKSysDC& dc) { dc.FloodFill(p.x, p.y, colour); });
}

void RKGfxDC::Polygon(RKPoint* points, int count)
{
    auto p = RKGfxDCImpl::Points(points, count, m_origin);
    EachDC([&](RKSysDC& dc) { dc.Polygon(p.data(), count); });
}

void RKGfxDC::FillRect(const RKRect& rect, RKSysColorRef colour)
{
    RKSysRect r = RKGfxDCImpl::ToSys(Moved(rect));
    if (m_dc) {
        m_dc->SetBkColor(colour);
        m_dc->ExtTextOut(0, 0, RKSYS_ETO_OPAQUE, &r, nullptr, 0, nullptr);
    }
    // The mask records the fill as opaque whatever its pen and brush are.
    if (m_maskDC)
        m_maskDC->FillRect(r, static_cast<RKSysBrush*>(RKGfxDCImpl::Stock(RKSYS_WHITE_BRUSH)));
}

void RKGfxDC::FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, RKSysColorRef colour)
{
    FillRect(RKRect(left, top, right, bottom), colour);
}

namespace RKGfxDCImpl {

// No clip selected, and logical units are device units: a clip of one
// rectangle then keeps exactly what a fill of that rectangle touches.
bool ClipsNothingAndMapsPlainly(const RKSysDC* dc)
{
    if (!dc)
        return true;
    RKSysPoint window, viewport;
    RKSysSize windowExt, viewportExt;
    dc->GetWindowOrgEx(&window);
    dc->GetViewportOrgEx(&viewport);
    dc->GetWindowExtEx(&windowExt);
    dc->GetViewportExtEx(&viewportExt);
    if (window.x || window.y || viewport.x || viewport.y || windowExt.cx != viewportExt.cx ||
        windowExt.cy != viewportExt.cy)
        return false;
    RKSysRegion clip;
    return dc->GetClipRgn(&clip) == 0;
}

} // namespace RKGfxDCImpl

void RKGfxDC::FillRectClippedToIt(const RKRect& rect, RKSysColorRef colour)
{
    if (!m_clipRegion && !rect.IsUnset() && rect.left < rect.right && rect.top < rect.bottom &&
        RKGfxDCImpl::ClipsNothingAndMapsPlainly(m_dc) && RKGfxDCImpl::ClipsNothingAndMapsPlainly(m_maskDC)) {
        FillRect(rect, colour);
        return;
    }
    SetClipRect(rect);
    FillRect(rect, colour);
    ClearClip();
}

void RKGfxDC::SelectFont(RKSysFont* font)
{
    if (m_font && m_fontOwned)
        ReleaseFont();
    m_font = font;
    m_fontOwned = false;
    if (!font)
        return;
    EachDC([&](RKSysDC& dc) { dc.SelectObject(font); });
}

void RKGfxDC::CreateFont(const RKSysLogFontA& logFont)
{
    if (m_font && m_fontOwned)
        ReleaseFont();
    m_font = RKSysFont::CreateFontIndirect(logFont);
    m_fontOwned = m_font != nullptr;
    if (!m_font)
        return;
    EachDC([&](RKSysDC& dc) { dc.SelectObject(m_font); });
}

void RKGfxDC::ReleaseFont()
{
    if (!m_font)
        return;
    EachDC([&](RKSysDC& dc) { dc.SelectObject(RKGfxDCImpl::Stock(RKSYS_SYSTEM_FONT)); });
    if (m_fontOwned)
        RKSysGdiObject::DeleteObject(m_font);
    m_font = nullptr;
    m_fontOwned = false;
}

void RKGfxDC::GetTextMetrics(RKSysTextMetricA& metrics)
{
    if (m_dc)
        m_dc->GetTextMetrics(&metrics);
    else if (m_maskDC)
        m_maskDC->GetTextMetrics(&metrics);
}

void RKGfxDC::SetBkMode(int mode)
{
    EachDC([&](RKSysDC& dc) { dc.SetBkMode(mode); });
}

void RKGfxDC::DrawText(const char* text, const RKRect& rect, uint32_t format)
{
    if (!text)
        return;
    if (format == 0)
        format = RKSYS_DT_NOPREFIX | RKSYS_DT_WORDBREAK;
    // In context coordinates: the origin is not applied.
    for (RKSysDC* dc : {m_dc, m_maskDC}) {
        if (!dc)
            continue;
        RKSysRect r = RKGfxDCImpl::ToSys(rect);
        dc->DrawText(text, static_cast<int>(std::strlen(text)), &r, format);
    }
}

void RKGfxDC::MeasureText(const char* text, RKRect& rect)
{
    RKSysDC* dc = m_dc ? m_dc : m_maskDC;
    if (!dc || !text)
        return;
    RKSysRect r = RKGfxDCImpl::ToSys(rect);
    dc->DrawText(text, static_cast<int>(std::strlen(text)), &r, RKSYS_DT_NOPREFIX | RKSYS_DT_CALCRECT | RKSYS_DT_WORDBREAK);
    rect = r;
}

void RKGfxDC::TextOut(int32_t x, int32_t y, const char* text, int length)
{
    if (length <= 0 || !text)
        return;
    EachDC([&](RKSysDC& dc) { dc.TextOut(x - m_origin.x, y - m_origin.y, text, length); });
}

void RKGfxDC::TextOutInverted(int32_t x, int32_t y, const char* text, int length, RKSysSize* size)
{
    if (length < 1 || !text || !m_dc)
        return;
    RKSysSize extent{0, 0};
    GetTextExtent(text, length, extent);
    if (size)
        *size = extent;
    if (extent.cx <= 0 || extent.cy <= 0)
        return;
    RKSysDC* a = RKSysDC::CreateCompatibleDC(m_dc);
    RKSysDC* b = RKSysDC::CreateCompatibleDC(m_dc);
    RKSysBitmap* bitmapA = RKSysBitmap::CreateCompatibleBitmap(m_dc, extent.cx, extent.cy);
    RKSysBitmap* bitmapB = RKSysBitmap::CreateCompatibleBitmap(m_dc, extent.cx, extent.cy);
    if (a && b && bitmapA && bitmapB) {
        RKSysGdiObject* oldA = a->SelectObject(bitmapA);
        RKSysGdiObject* oldB = b->SelectObject(bitmapB);
        // Both draw in the context's own font, so the glyphs match the extent.
        RKSysGdiObject* font = m_dc->GetFont();
        RKSysGdiObject* oldFontA = font ? a->SelectObject(font) : nullptr;
        RKSysGdiObject* oldFontB = font ? b->SelectObject(font) : nullptr;
        a->BitBlt(0, 0, extent.cx, extent.cy, m_dc, x, y, RKSYS_SRCCOPY);
        a->SetTextColor(0);
        a->SetBkMode(RKSYS_TRANSPARENT);
        a->TextOut(0, 0, text, length);
        b->PatBlt(0, 0, extent.cx, extent.cy, RKSYS_WHITENESS);
        b->SetTextColor(0);
        b->TextOut(0, 0, text, length);
        m_dc->BitBlt(x, y, extent.cx, extent.cy, b, 0, 0, RKSYS_NOTSRCERASE);
        m_dc->BitBlt(x, y, extent.cx, extent.cy, a, 0, 0, RKSYS_SRCPAINT);
        if (oldFontA)
            a->SelectObject(oldFontA);
        if (oldFontB)
            b->SelectObject(oldFontB);
        a->SelectObject(oldA);
        b->SelectObject(oldB);
    }
    RKSysDC::DeleteDC(a);
    RKSysDC::DeleteDC(b);
    RKSysGdiObject::DeleteObject(bitmapA);
    RKSysGdiObject::DeleteObject(bitmapB);
}

void RKGfxDC::GetTextExtent(const char* text, int length, RKSysSize& size)
{
    RKSysDC* dc = m_dc ? m_dc : m_maskDC;
    if (dc)
        dc->GetTextExtentPoint32(text, length, &size);
}

void RKGfxDC::GetTextExtentEx(const char* text, int length, int32_t maxExtent, int32_t* fit, int32_t* extents,
                              RKSysSize& size)
{
    RKSysDC* dc = m_dc ? m_dc : m_maskDC;
    if (dc)
        dc->GetTextExtentExPoint(text, length, maxExtent, fit, extents, &size);
}

void RKGfxDC::SetTextJustification(int32_t extra, int32_t count)
{
    EachDC([&](RKSysDC& dc) { dc.SetTextJustification(extra, count); });
}

void RKGfxDC::GetClipBox(RKRect& rect)
{
    if (!m_clipRegion) {
        rect.SetInvalid();
        return;
    }
    RKSysRect box;
    m_clipRegion->GetBox(&box);
    rect = RKRect(box) + m_origin;
}

void RKGfxDC::SetClipRect(const RKRect& rect)
{
    // Only the unset rectangle asks for no clipping; any other rectangle,
    // even one ending at -1, clips.
    bool unclip = rect.IsUnset();
    RKRect r = rect;
    if (!unclip) {
        r = Moved(rect);
        if (m_clipRegion) {
            RKSysRect box;
            m_clipRegion->GetBox(&box);
            RKRect b(box);
            r.Intersect(b);
        }
    }
    ClearClip();
    if (unclip)
        return;
    m_clipRegion = new RKSysRegion(r.left, r.top, r.right, r.bottom);
    EachDC([&](RKSysDC& dc) { dc.SelectClipRgn(m_clipRegion); });
}

void RKGfxDC::SetClipRegion(const RKGfxRegion& region)
{
    ClearClip();
    std::unique_ptr<RKSysRegion> gdi = region.CreateGDIRegion();
    if (!gdi)
        return;
    gdi->Offset(-m_origin.x, -m_origin.y);
    m_clipRegion = gdi.release();
    EachDC([&](RKSysDC& dc) { dc.SelectClipRgn(m_clipRegion); });
}

void RKGfxDC::ClearClip()
{
    if (!m_clipRegion)
        return;
    EachDC([&](RKSysDC& dc) { dc.SelectClipRgn(nullptr); });
    delete m_clipRegion;
    m_clipRegion = nullptr;
}

void RKGfxDC::SelectPalette(RKSysPalette* palette)
{
    ReleasePalette();
    m_palette = palette;
    m_paletteOwned = false;
    if (m_dc && palette)
        m_previousPalette = m_dc->SelectPalette(palette, false);
}

void RKGfxDC::CreatePalette(const RKSysLogPalette* palette)
{
    ReleasePalette();
    m_palette = RKSysPalette::CreatePalette(palette);
    m_paletteOwned = m_palette != nullptr;
    if (m_dc && m_palette)
        m_previousPalette = m_dc->SelectPalette(m_palette, false);
}

void RKGfxDC::SetPaletteEntries(uint32_t first, uint32_t count, const RKSysPaletteEntry* entries)
{
    if (m_palette && m_paletteOwned)
        m_palette->SetEntries(first, count, entries);
}

void RKGfxDC::GetPaletteEntries(uint32_t first, uint32_t count, RKSysPaletteEntry* entries)
{
    if (m_palette)
        m_palette->GetEntries(first, count, entries);
}

void RKGfxDC::RealizePalette()
{
    if (m_dc)
        m_dc->RealizePalette();
}

void RKGfxDC::UnrealizePalette()
{
    if (m_palette)
        m_palette->Unrealize();
}

void RKGfxDC::AnimatePalette(uint32_t first, uint32_t count, const RKSysPaletteEntry* entries)
{
    if (m_palette)
        m_palette->Animate(first, count, entries);
}

void RKGfxDC::ReleasePalette()
{
    if (!m_palette)
        return;
    if (m_dc && m_previousPalette)
        m_dc->SelectPalette(m_previousPalette, false);
    if (m_paletteOwned)
        RKSysGdiObject::DeleteObject(m_palette);
    m_palette = nullptr;
    m_paletteOwned = false;
    m_previousPalette = nullptr;
}

void RKGfxDC::Blt(IRKGfxDC* destination, const RKRect& source, const RKRect& dest)
{
    auto* target = dynamic_cast<RKGfxDC*>(destination);
    if (!target || source.left >= source.right)
        return;
    target->SetMaskRect(dest);
    RKPoint targetOrigin;
    target->GetOrigin(targetOrigin);
    RKRect d = dest - targetOrigin, s = Moved(source);
    if (!target->m_dc || !m_dc)
        return;
    if (d.Width() == s.Width() && d.Height() == s.Height())
        target->m_dc->BitBlt(d.left, d.top, d.Width(), d.Height(), m_dc, s.left, s.top, RKSYS_SRCCOPY);
    else
        target->m_dc->StretchBlt(d.left, d.top, d.Width(), d.Height(), m_dc, s.left, s.top, s.Width(), s.Height(),
                                 RKSYS_SRCCOPY);
}

void RKGfxDC::PatBlt(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t rop)
{
    SetMaskRect(RKRect(x, y, x + width, y + height));
    if (m_dc)
        m_dc->PatBlt(x - m_origin.x, y - m_origin.y, width, height, rop);
}

void RKGfxDC::SetDIBitsToDevice(const RKRect& dest, const RKRect& source, const RKSysBitmapInfo* info,
                                const void* bits, uint32_t colourUse)
{
    SetMaskRect(dest);
    if (!m_dc || dest.Width() < 0 || dest.Height() < 0 || source.Height() < 0)
        return;
    RKRect d = Moved(dest);
    m_dc->SetDIBitsToDevice(d.left, d.top, static_cast<uint32_t>(d.Width()), static_cast<uint32_t>(d.Height()),
                            source.left, source.top, 0, static_cast<uint32_t>(source.Height()), bits, info, colourUse);
}

void RKGfxDC::StretchDIBits(const RKRect& dest, const RKRect& source, const RKSysBitmapInfo* info, const void* bits,
                            uint32_t usage, uint32_t rop)
{
    SetMaskRect(dest);
    if (!m_dc)
        return;
    RKRect d = Moved(dest);
    m_dc->StretchDIBits(d.left, d.top, d.Width(), std::abs(d.Height()), source.left, source.top, source.Width(),
                        std::abs(source.Height()), bits, info, usage, rop);
}

// The record filter. The mask pass draws every kept pen and brush in white;
// with the key on, pens and brushes of the key colour are dropped.
bool RKGfxDC::FilterEnhRecord(RKSysDC* dc, RKSysMetaHandleTable* table, const uint8_t* record, size_t size)
{
    using namespace RKGfxDCImpl;
    if (size < 8)
        return true;
    uint32_t type = Read32(record);
    std::vector<uint8_t> copy;
    auto changed = [&]() -> uint8_t* {
        if (copy.empty())
            copy.assign(record, record + size);
        return copy.data();
    };
    switch (type) {
    case RKSysEnhMetaFile::EMR_SETBKCOLOR:
        if (m_maskPass && size >= 12)
            Write32(changed() + 8, kWhite);
        break;
    case RKSysEnhMetaFile::EMR_SELECTOBJECT:
        if (m_maskPass && size >= 12) {
            uint32_t index = Read32(record + 8);
            if (index & 0x80000000u) {
                uint32_t stock = index & 0x7FFFFFFF;
                if (stock <= 4)
                    Write32(changed() + 8, 0x80000000u | RKSYS_WHITE_BRUSH);
                else if (stock == 6 || stock == 7)
                    Write32(changed() + 8, 0x80000000u | RKSYS_WHITE_PEN);
            }
        }
        break;
    case RKSysEnhMetaFile::EMR_CREATEPEN: // ihPen, style, width (POINTL), colour
        if (size >= 28) {
            if (m_metaFileKeyOn && (Read32(record + 24) & 0xFFFFFF) == (m_metaFileKeyColour & 0xFFFFFF))
                Write32(changed() + 12, RKSYS_PS_NULL);
            if (m_maskPass)
                Write32(changed() + 24, kWhite);
        }
        break;
    case RKSysEnhMetaFile::EMR_CREATEBRUSHINDIRECT: // ihBrush, style, colour, hatch
        if (size >= 24) {
            if (m_metaFileKeyOn && (Read32(record + 16) & 0xFFFFFF) == (m_metaFileKeyColour & 0xFFFFFF))
                Write32(changed() + 12, RKSYS_BS_NULL);
            if (m_maskPass)
                Write32(changed() + 16, kWhite);
        }
        break;
    default: break;
    }
    const uint8_t* played = copy.empty() ? record : copy.data();
    RKSysEnhMetaFile::PlayRecord(dc, table, played, size);
    return true;
}

bool RKGfxDC::FilterRecord(RKSysDC* dc, RKSysMetaHandleTable* table, const uint8_t* record, size_t size)
{
    using namespace RKGfxDCImpl;
    if (size < 6)
        return true;
    uint16_t function = Read16(record + 4);
    std::vector<uint8_t> copy;
    auto changed = [&]() -> uint8_t* {
        if (copy.empty())
            copy.assign(record, record + size);
        return copy.data();
    };
    switch (function) {
    case RKSysMetaFile::META_SETBKCOLOR:
        if (m_maskPass && size >= 10)
            Write32(changed() + 6, kWhite);
        break;
    case RKSysMetaFile::META_CREATEPENINDIRECT: // style, width (POINTS), colour
        if (size >= 16) {
            if (m_metaFileKeyOn && (Read32(record + 12) & 0xFFFFFF) == (m_metaFileKeyColour & 0xFFFFFF))
                Write16(changed() + 6, static_cast<uint16_t>(RKSYS_PS_NULL));
            if (m_maskPass)
                Write32(changed() + 12, kWhite);
        }
        break;
    case RKSysMetaFile::META_CREATEBRUSHINDIRECT: // style, colour, hatch
        if (size >= 14) {
            if (m_metaFileKeyOn && (Read32(record + 8) & 0xFFFFFF) == (m_metaFileKeyColour & 0xFFFFFF))
                Write16(changed() + 6, static_cast<uint16_t>(RKSYS_BS_NULL));
            if (m_maskPass)
                Write32(changed() + 8, kWhite);
        }
        break;
    default: break;
    }
    RKSysMetaFile::PlayRecord(dc, table, copy.empty() ? record : copy.data(), size);
    return true;
}

void RKGfxDC::PlayEnhMetaFile(const RKSysEnhMetaFile* metafile, const RKRect* rect)
{
    if (!metafile)
        return;
    EachDC([&](RKSysDC& dc) { dc.SaveDC(); });
    auto proc = [this](RKSysDC* dc, RKSysMetaHandleTable* table, const uint8_t* record, size_t size) {
        return FilterEnhRecord(dc, table, record, size);
    };
    if (rect) {
        RKSysRect r = RKGfxDCImpl::ToSys(Moved(*rect));
        m_maskPass = false;
        if (m_dc) {
            if (m_metaFileKeyOn)
                metafile->Enumerate(m_dc, &r, proc);
            else
                metafile->Play(m_dc, &r);
        }
        m_maskPass = true;
        if (m_maskDC)
            metafile->Enumerate(m_maskDC, &r, proc);
        m_maskPass = false;
    } else {
        if (m_dc)
            metafile->Play(m_dc, nullptr);
        if (m_maskDC)
            metafile->Play(m_maskDC, nullptr);
    }
    EachDC([&](RKSysDC& dc) { dc.RestoreDC(-1); });
}

void RKGfxDC::PlayMetaFile(const RKSysMetaFile* metafile, const RKRect* rect)
{
    if (!metafile)
        return;
    EachDC([&](RKSysDC& dc) { dc.SaveDC(); });
    auto proc = [this](RKSysDC* dc, RKSysMetaHandleTable* table, const uint8_t* record, size_t size) {
        return FilterRecord(dc, table, record, size);
    };
    if (rect) {
        RKRect r = Moved(*rect);
        for (RKSysDC* dc : {m_dc, m_maskDC}) {
            if (!dc)
                continue;
            dc->SetMapMode(RKSYS_MM_ANISOTROPIC);
            dc->SetViewportExtEx(r.Width(), r.Height(), nullptr);
            dc->SetViewportOrgEx(r.left, r.top, nullptr);
        }
        m_maskPass = false;
        if (m_dc) {
            if (m_metaFileKeyOn)
                metafile->Enumerate(m_dc, proc);
            else
                metafile->Play(m_dc);
        }
        m_maskPass = true;
        if (m_maskDC)
            metafile->Enumerate(m_maskDC, proc);
        m_maskPass = false;
    } else {
        if (m_dc)
            metafile->Play(m_dc);
        if (m_maskDC)
            metafile->Play(m_maskDC);
    }
    EachDC([&](RKSysDC& dc) { dc.RestoreDC(-1); });
}

void RKGfxDC::SetMetaFileKeyColour(RKSysColorRef colour)
{
    m_metaFileKeyOn = true;
    m_metaFileKeyColour = colour;
}

void RKGfxDC::ClearMetaFileKeyColour()
{
    m_metaFileKeyOn = false;
}

void RKGfxDC::ClearMaskPixel(const RKPoint& point)
{
    RKPoint p = point - m_origin;
    if (m_maskDC)
        m_maskDC->SetPixel(p.x, p.y, 0);
}

void RKGfxDC::ClearMaskRect(const RKRect& rect)
{
    if (m_maskDC)
        m_maskDC->FillRect(RKGfxDCImpl::ToSys(Moved(rect)), static_cast<RKSysBrush*>(RKGfxDCImpl::Stock(RKSYS_BLACK_BRUSH)));
}

void RKGfxDC::SetMaskPixel(const RKPoint& point)
{
    RKPoint p = point - m_origin;
    if (m_maskDC)
        m_maskDC->SetPixel(p.x, p.y, RKGfxDCImpl::kWhite);
}

void RKGfxDC::SetMaskRect(const RKRect& rect)
{
    if (m_maskDC)
        m_maskDC->FillRect(RKGfxDCImpl::ToSys(Moved(rect)), static_cast<RKSysBrush*>(RKGfxDCImpl::Stock(RKSYS_WHITE_BRUSH)));
}

void RKGfxDC::SetMaskPen(bool on, int32_t width, uint32_t style)
{
    if (!m_maskDC)
        return;
    DeleteMaskPen();
    RKSysGdiObject* pen = RKSysPen::CreatePen(style, width, on ? RKGfxDCImpl::kWhite : 0);
    RKSysGdiObject* previous = pen ? m_maskDC->SelectObject(pen) : nullptr;
    if (!previous) {
        RKSysGdiObject::DeleteObject(pen);
        return;
    }
    m_maskPen = pen;
    m_previousMaskPen = previous;
}

void RKGfxDC::SetMaskBrush(bool on)
{
    if (!m_maskDC)
        return;
    DeleteMaskBrush();
    RKSysGdiObject* brush = RKSysBrush::CreateSolidBrush(on ? RKGfxDCImpl::kWhite : 0);
    m_maskDC->SetBrushOrgEx(m_origin.x, m_origin.y, nullptr);
    RKSysGdiObject* previous = brush ? m_maskDC->SelectObject(brush) : nullptr;
    if (!previous) {
        RKSysGdiObject::DeleteObject(brush);
        return;
    }
    m_maskBrush = brush;
    m_previousMaskBrush = previous;
}

void RKGfxDC::BltMask(IRKGfxDC* destination, const RKRect& source, const RKRect& dest, uint32_t rop)
{
    if (!destination || !m_maskDC)
        return;
    RKSysDC* targetMask = destination->GetMaskHDC();
    if (!targetMask)
        return;
    RKPoint targetOrigin;
    destination->GetOrigin(targetOrigin);
    RKRect s = Moved(source), d = dest - targetOrigin;
    if (d.Width() == s.Width() && d.Height() == s.Height())
        targetMask->BitBlt(d.left, d.top, d.Width(), d.Height(), m_maskDC, s.left, s.top, rop);
    else
        targetMask->StretchBlt(d.left, d.top, d.Width(), d.Height(), m_maskDC, s.left, s.top, s.Width(), s.Height(), rop);
}

void RKGfxDC::ScrollDC(const RKRect& rect, const RKPoint& delta, RKRect* update)
{
    RKSysRect r = RKGfxDCImpl::ToSys(Moved(rect));
    RKSysRect u{0, 0, 0, 0};
    if (m_dc) {
        m_dc->ScrollDC(delta.x, delta.y, &r, nullptr, nullptr, &u);
        if (update)
            *update = RKRect(u) + m_origin;
    }
    if (m_maskDC) {
        m_maskDC->ScrollDC(delta.x, delta.y, &r, nullptr, nullptr, &u);
        RKRect updated = RKRect(u) + m_origin;
        if (update)
            *update = updated;
        ClearMaskRect(updated);
    }
}

void RKGfxDC::SetROP2(int mode)
{
    if (!m_dc)
        return;
    int previous = m_dc->SetROP2(mode);
    if (m_savedRop2 == -1)
        m_savedRop2 = previous;
}

void RKGfxDC::RestoreROP2()
{
    if (m_dc && m_savedRop2 != -1)
        m_dc->SetROP2(m_savedRop2);
}

void RKGfxDC::DrawRectangle(const RKRect& rect)
{
    Rectangle(rect);
}
