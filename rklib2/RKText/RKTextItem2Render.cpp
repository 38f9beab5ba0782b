// Placing a run, rendering its glyphs and underline into its mask (or
// exporting them as shapes), and its three draw passes.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <typeinfo>

#include "draw/IRKDraw.h"
#include "platform/RKSysCodePage.h"
#include "rklib2/RKGfxLib2/IRKAlphaSurface.h"
#include "rklib2/RKGfxLib2/IRKGfxBrush.h"
#include "rklib2/RKGfxLib2/RKDIBAlphaSurface.h"
#include "rklib2/RKGfxLib2/RKGfxFillAlpha.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxLib2/RKGfxSurfaceLock.h"
#include "rklib2/RKGfxLib2/RKNamedPolygonArray.h"
#include "rklib2/RKGfxUtil/RKGfxRegion.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "rklib2/RKText/IRKLineItem2.h"
#include "rklib2/RKText/IRKPaginatedText.h"
#include "rklib2/RKText/IRKTextFont.h"
#include "rklib2/RKText/IRKTextParagraphItem.h"
#include "rklib2/RKText/IRKTextTransform.h"
#include "rklib2/RKText/IRKTextTransformMan.h"
#include "rklib2/RKText/RKMatrix3x3.h"
#include "rklib2/RKText/RKTextItem2.h"
#include "rklib2/RKUtil2/IRKDrawObjectMan.h"
#include "rklib2/RKUtil2/RKDrawObject.h"
#include "rklib2/RKUtil2/RKMatrix4x4.h"
#include "rklib2/RKUtil2/RKTrace.h"
#include "rklib2/RKVector/IRKContour.h"
#include "rklib2/RKVector/IRKPolygon.h"
#include "rklib2/RKVector/IRKVectorPenStyle.h"
#include "rklib2/RKVector/IRKVectorProperties.h"
#include "rklib2/RKVector/RKPolygon.h"
#include "rklib2/RKVector/RKVectorPenStyle.h"
#include "rklib2/RKVector/RKVectorProperties.h"

namespace RKTextItem2RenderDetail {

// Point kinds of the vector library: the first point of an open contour,
// and a straight segment to the next.
constexpr uint8_t kFirstPoint = 17;
constexpr uint8_t kLinePoint = 20;

// Files the transform with its font's manager and makes it the set the
// drawing module draws with.
void FileTransform(IRKTextFont* font, IRKTextTransform* transform)
{
    RKInterfacePtr<IRKDrawObject> object;
    RKInterfacePtr<IRKTextTransform> held(transform);
    if (!held.QueryInto(IID_IRKDrawObject, object))
        return;
    if (RKInterfacePtr<IRKDrawObjectMan> manager = RKTextItem2::TransformManagerOf(font))
        manager->Add(object.Get());
    if (auto* own = dynamic_cast<RKDrawObject*>(object.Get()))
        own->Select();
}

// Maps a pixel offset through the transform's outer matrix alone: ink boxes,
// underline ends and background corners are measured in pixels already, so
// the glyph matrix (font units to pixels) must not enter them again.
void MapThroughOuter(IRKTextTransform* transform, float* x, float* y)
{
    const RKMatrix3x3* outer = transform ? transform->GetOuterMatrix() : nullptr;
    if (!outer)
        return;
    const double px = *x, py = *y;
    *x = float(px * (*outer)[0] + py * (*outer)[1]);
    *y = float(px * (*outer)[3] + py * (*outer)[4]);
}

RKMatrix4x4 Translation(float x, float y)
{
    RKMatrix4x4 m;
    m[3] = x;
    m[7] = y;
    m.SetFlags(RK_MATRIX_TRANSLATE_XY);
    return m;
}

// Dash spans of a segment of length `length`: on and off of `dash` each,
// started `phase` into the pattern. A dash of 0 is one solid span.
template <class F>
void ForEachDash(float length, float dash, float phase, F&& span)
{
    if (!(length > 0.0f))
        return;
    if (!(dash > 0.0f) || !std::isfinite(dash)) {
        span(0.0f, length);
        return;
    }
    const float period = dash * 2.0f;
    float at = -std::fmod(std::max(phase, 0.0f), period);
    // Bounded: at most one span per dash length, capped.
    for (int32_t n = 0; at < length && n < 100000; ++n, at += period) {
        const float a = std::max(at, 0.0f), b = std::min(at + dash, length);
        if (b > a)
            span(a, b);
    }
}

// Exact coverage of an axis-aligned box added into an inverted 8-bit plane
// (255 empty): every pixel gets the area of its overlap.
void CoverBox(uint8_t* bits, int32_t pitch, int32_t width, int32_t height, float x0, float y0, float x1, float y1)
{
    x0 = std::max(x0, 0.0f);
    y0 = std::max(y0, 0.0f);
    x1 = std::min(x1, float(width));
    y1 = std::min(y1, float(height));
    if (!(x1 > x0) || !(y1 > y0))
        return;
    for (int32_t row = int32_t(std::floor(y0)); row < int32_t(std::ceil(y1)); ++row) {
        const float cy = std::min(y1, float(row + 1)) - std::max(y0, float(row));
        uint8_t* line = bits + size_t(row) * size_t(pitch);
        for (int32_t col = int32_t(std::floor(x0)); col < int32_t(std::ceil(x1)); ++col) {
            const float cx = std::min(x1, float(col + 1)) - std::max(x0, float(col));
            const int32_t cover = int32_t(std::lround(cx * cy * 255.0f));
            line[col] = uint8_t(std::max(0, int32_t(line[col]) - cover));
        }
    }
}

// Coverage of a convex quadrilateral by 4 x 4 samples per pixel (rotated
// underlines only).
void CoverQuad(uint8_t* bits, int32_t pitch, int32_t width, int32_t height, const float* xs, const float* ys)
{
    float minX = xs[0], maxX = xs[0], minY = ys[0], maxY = ys[0];
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, xs[i]), maxX = std::max(maxX, xs[i]);
        minY = std::min(minY, ys[i]), maxY = std::max(maxY, ys[i]);
    }
    const int32_t c0 = std::max(0, int32_t(std::floor(minX))), c1 = std::min(width, int32_t(std::ceil(maxX)));
    const int32_t r0 = std::max(0, int32_t(std::floor(minY))), r1 = std::min(height, int32_t(std::ceil(maxY)));
    auto inside = [&](float px, float py) {
        bool positive = false, negative = false;
        for (int i = 0; i < 4; ++i) {
            const int j = (i + 1) % 4;
            const float cross = (xs[j] - xs[i]) * (py - ys[i]) - (ys[j] - ys[i]) * (px - xs[i]);
            positive |= cross > 0.0f;
            negative |= cross < 0.0f;
        }
        return !(positive && negative);
    };
    for (int32_t row = r0; row < r1; ++row) {
        uint8_t* line = bits + size_t(row) * size_t(pitch);
        for (int32_t col = c0; col < c1; ++col) {
            int32_t hits = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    hits += inside(float(col) + (float(sx) + 0.5f) / 4.0f, float(row) + (float(sy) + 0.5f) / 4.0f);
            const int32_t cover = hits * 255 / 16;
            line[col] = uint8_t(std::max(0, int32_t(line[col]) - cover));
        }
    }
}

void AddContour(IRKPolygon* polygon, const float* xs, const float* ys, int32_t count)
{
    RKInterfacePtr<IRKContour> contour;
    polygon->AddNewContour(contour, false);
    if (!contour)
        return;
    for (int32_t i = 0; i < count; ++i)
        contour->AddPoint(xs[i], ys[i], i == 0 ? kFirstPoint : kLinePoint);
}

RKInterfacePtr<IRKPolygon> NewPolygon()
{
    RKInterfacePtr<IRKPolygon> polygon;
    polygon.Attach(static_cast<IRKPolygon*>(new RKPolygon));
    return polygon;
}

RKInterfacePtr<IRKGfxFill> ExportClone(IRKGfxFill* fill)
{
    RKInterfacePtr<IRKGfxFill> clone;
    if (fill) {
        fill->Clone(clone);
        if (clone)
            clone->SetPolygonPreTransformed(0);
    }
    return clone;
}

} // namespace RKTextItem2RenderDetail

using namespace RKTextItem2RenderDetail;

IRKAlphaSurface* RKTextItem2::GetMaskAlpha() const
{
    return m_mask.Get();
}

void RKTextItem2::GetDocumentOffset(RKFloatPoint& out)
{
    out.Set(0.0f, 0.0f);
    if (IRKPaginatedText* document = GetDocument())
        out = document->GetReferencePoint();
}

float RKTextItem2::GetUnderlineSpan()
{
    if (!m_underlinePen)
        return 0.0f;
    for (RKTextItem2* item = m_next; item; item = item->m_next)
        if (item->m_count)
            return GetWidth();
    return m_textWidth + m_spacingTotal;
}

// ---- underline ----

void RKTextItem2::SetUnderline(int32_t style)
{
    m_underlineStyle = style;
    m_underlinePen.Release();
    if (style == 0)
        return;
    RKInterfacePtr<IRKUnknown> made;
    made.Attach(RKCreateVectorPenProperties2(nullptr));
    RKInterfacePtr<IRKVectorPenProperties2> pen;
    if (!made || !made.QueryInto(IID_IRKVectorPenProperties2, pen))
        return;
    RKInterfacePtr<IRKUnknown> fillMade;
    fillMade.Attach(RKCreateGfxFillAlpha(nullptr));
    RKInterfacePtr<IRKGfxFill> fill;
    if (fillMade && fillMade.QueryInto(IID_IRKGfxFill, fill)) {
        fill->SetOpacity(255);
        pen->SetFill(fill);
    }
    RKInterfacePtr<IRKUnknown> styleMade;
    styleMade.Attach(RKCreateVectorPenStyle(nullptr));
    RKInterfacePtr<IRKVectorPenStyle> penStyle;
    if (styleMade && styleMade.QueryInto(IID_IRKVectorPenStyle, penStyle)) {
        const uint32_t kind = style == 1 ? 1u : 4u;
        penStyle->SetKind(kind);
        pen->SetStyle(penStyle);
    }
    RKInterfacePtr<IRKVectorPenProperties> properties;
    pen.QueryInto(IID_IRKVectorPenProperties, properties);
    m_underlinePen = properties.Get();
}

void RKTextItem2::SetUnderlinePen(IRKVectorPenProperties* pen)
{
    m_underlinePen = pen;
}

void RKTextItem2::RenderUnderline(float thickness, RKNamedPolygonArray* exports)
{
    if (!m_underlinePen || !(thickness > 0.0f) || !std::isfinite(thickness))
        return;
    // The dash pattern runs on from the underlined runs before this one.
    float phase = 0.0f;
    for (RKTextItem2* item = m_previous; item && item->m_underlinePen; item = item->m_previous)
        phase += item->GetWidth();
    float dash = 0.0f;
    if (m_underlineStyle == 2)
        dash = thickness * 1.5f;
    else if (m_underlineStyle == 3)
        dash = thickness * 4.0f;
    RKInterfacePtr<IRKVectorPenProperties2> pen2;
    if (m_underlinePen.QueryInto(IID_IRKVectorPenProperties2, pen2) && pen2 && pen2->GetStyle() && dash > 0.0f)
        pen2->GetStyle()->SetSimpleDash(dash, phase, 0);
    m_underlinePen->SetWidth(thickness);

    float x0, y0, x1, y1;
    if (exports) {
        x0 = m_glyphOrigin.x;
        x1 = m_glyphOrigin.x + (m_underlineEnd.x - m_underlineStart.x);
        y0 = y1 = (m_line ? m_line->GetUnderlineOffset() : 0.0f) + m_glyphOrigin.y;
    } else {
        x0 = m_underlineStart.x, y0 = m_underlineStart.y;
        x1 = m_underlineEnd.x, y1 = m_underlineEnd.y;
    }
    const float dx = x1 - x0, dy = y1 - y0;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (!(length > 0.0f))
        return;
    const float ux = dx / length, uy = dy / length;
    const float nx = -uy * thickness * 0.5f, ny = ux * thickness * 0.5f;
    auto quad = [&](float a, float b, float* xs, float* ys) {
        xs[0] = x0 + ux * a + nx, ys[0] = y0 + uy * a + ny;
        xs[1] = x0 + ux * b + nx, ys[1] = y0 + uy * b + ny;
        xs[2] = x0 + ux * b - nx, ys[2] = y0 + uy * b - ny;
        xs[3] = x0 + ux * a - nx, ys[3] = y0 + uy * a - ny;
    };
    if (exports) {
        RKInterfacePtr<IRKPolygon> polygon = NewPolygon();
        ForEachDash(length, dash, phase, [&](float a, float b) {
            float xs[4], ys[4];
            quad(a, b, xs, ys);
            AddContour(polygon.Get(), xs, ys, 4);
        });
        RKNamedPolygon& entry = exports->GetAt(exports->GetCount());
        entry.polygon = polygon;
        entry.fill = ExportClone(m_textFill.Get());
        entry.name = "Underline";
        return;
    }
    if (!m_mask)
        return;
    const RKRect rect = m_mask->GetRect();
    RKGfxSurfaceLock lock(m_mask.Get(), rect, 1, 0);
    RKGfxPixelBuffer* bits = lock.GetBits();
    if (!bits)
        return;
    auto* base = static_cast<uint8_t*>(bits->GetPixelAddress(rect.left, rect.top));
    const int32_t pitch = bits->GetPitch();
    ForEachDash(length, dash, phase, [&](float a, float b) {
        float xs[4], ys[4];
        quad(a, b, xs, ys);
        if (uy == 0.0f)
            CoverBox(base, pitch, rect.Width(), rect.Height(), std::min(xs[0], xs[1]), std::min(ys[0], ys[3]),
                     std::max(xs[0], xs[1]), std::max(ys[0], ys[3]));
        else
            CoverQuad(base, pitch, rect.Width(), rect.Height(), xs, ys);
    });
}

// ---- glyphs ----

void RKTextItem2::PlaceGlyphs(float x, float y, RKNamedPolygonArray* exports)
{
    if (m_count > 0 && m_transform) {
        const double* m = m_transform->GetMatrix();
        const float m00 = float(m[0]), m10 = float(m[2]);
        m_glyphPositions.resize(size_t(m_count));
        m_glyphPositions[0].Set(x, y);
        for (int32_t i = 0; i + 1 < m_count && size_t(i) < m_positions.size(); ++i) {
            const float p = float(m_positions[size_t(i)]);
            m_glyphPositions[size_t(i + 1)].Set(x + m00 * p, m10 == 0.0f ? y : y + m10 * p);
        }
        RenderGlyphs(exports);
    }
    if (m_underlinePen && m_line && m_transform) {
        float t = m_line->GetUnderlineThickness();
        m_transform->DivideByHorizontalScale(&t);
        float vx = t, vy = 0.0f;
        const double* m = m_transform->GetMatrix();
        const float mx = float(m[0] * vx), my = float(m[2] * vx);
        (void)vy;
        RenderUnderline(std::sqrt(mx * mx + my * my), exports);
    }
}

void RKTextItem2::RenderGlyphs(RKNamedPolygonArray* exports)
{
    if (m_glyphPositions.empty())
        return;
    m_glyphOrigin = m_glyphPositions[0];
    RKInterfacePtr<IRKDrawText> drawText;
    drawText.Attach(m_transform->GetDrawText());
    if (!drawText)
        return;
    const int16_t mode = 2;
    drawText->SetFileAccessMode(&mode);
    FileTransform(m_font.Get(), m_transform.Get());
    if (!exports) {
        for (int32_t i = 0; i < m_count; ++i) {
            const char16_t c = m_chars[size_t(i)];
            if (c == m_space[0])
                continue;
            drawText->DrawGlyph(&m_glyphPositions[size_t(i)].x, &m_glyphPositions[size_t(i)].y, c, m_renderQuality);
        }
        return;
    }
    // Outlines come out in pixels from the glyph origin, y down.
    for (int32_t i = 0; i < m_count; ++i) {
        const char16_t c = m_chars[size_t(i)];
        if (c == m_space[0])
            continue;
        RKInterfacePtr<IRKPolygon> polygon = NewPolygon();
        if (drawText->GetGlyphOutline(int32_t(c), polygon.Get()) != 0)
            continue;
        const RKGfxTransformChain place(Translation(m_glyphPositions[size_t(i)].x, m_glyphPositions[size_t(i)].y));
        polygon->Transform(&place);
        RKNamedPolygon& entry = exports->GetAt(exports->GetCount());
        entry.polygon = polygon;
        entry.fill = ExportClone(m_textFill.Get());
        const char16_t text[2] = {c, 0};
        char name[8] = {};
        RKSysWideCharToMultiByte(RK_CP_ACP, text, 1, name, 1);
        entry.name = name;
    }
    drawText->SetFileAccessMode(&mode);
}

// ---- the mask ----

void RKTextItem2::SetMaskArea(const RKRect& rect)
{
    RKInterfacePtr<IRKDrawText> drawText;
    if (m_transform)
        drawText.Attach(m_transform->GetDrawText());
    if (rect.Width() <= 0 || rect.Height() <= 0 || rect.Width() > kMaxMaskSide || rect.Height() > kMaxMaskSide ||
        int64_t(rect.Width()) * rect.Height() > kMaxMaskArea) {
        // The glyph target's sizes are 16-bit: a larger mask is left out.
        RKTRACE("RKTextItem2::SetMaskArea : mask of %d x %d skipped\n", int(rect.Width()), int(rect.Height()));
        m_mask.Release();
        return;
    }
    bool fresh = false;
    if (!m_mask) {
        fresh = true;
    } else {
        RKRect common = m_mask->GetRect();
        if (!common.Intersect(rect) || common != rect)
            fresh = true;
    }
    if (fresh) {
        RKInterfacePtr<IRKAlphaSurface> surface;
        surface.Attach(static_cast<IRKAlphaSurface*>(new RKDIBAlphaSurface(nullptr, nullptr)));
        if (!surface->InitInMemory(rect, 255)) {
            m_mask.Release();
            return;
        }
        surface->SetUserFlag(1);
        m_mask = surface;
    }
    const RKRect area = m_mask->GetRect();
    RKGfxSurfaceLock lock(m_mask.Get(), area, 1, 0);
    RKGfxPixelBuffer* bits = lock.GetBits();
    if (!bits)
        return;
    auto* first = static_cast<uint8_t*>(bits->GetPixelAddress(area.left, area.top));
    const int32_t pitch = bits->GetPitch();
    if (!fresh)
        std::memset(first, 255, size_t(pitch) * size_t(area.Height()));
    if (!drawText)
        return;
    RKDrawBitmapDescriptor bitmap;
    bitmap.pitch = pitch;
    bitmap.height = -area.Height();
    bitmap.bits = first;
    const int16_t left = 0, top = 0, width = int16_t(std::min(pitch, kMaxMaskSide));
    const int16_t height = int16_t(area.Height()), bitsPerPixel = 8, inverted = 1;
    drawText->SetTargetBitmap(&bitmap, &left, &top, &width, &height, &bitsPerPixel, &inverted);
}

void RKTextItem2::PrepareMask()
{
    const float s = GetUnderlineSpan();
    float d = float(m_inkHeight) - m_inkTop;
    float r = float(m_inkRight);
    if (m_outline && m_transform) {
        r += m_transform->GetSize() / 24.0f;
        d += m_transform->GetSize() / 24.0f;
    }
    if (m_italic)
        r += 0.23f * float(m_inkHeight);
    if (m_underlinePen && m_line) {
        float c = std::ceil(m_line->GetUnderlineOffset() + 10.0f + m_line->GetUnderlineThickness());
        if (m_baselineMode == 2)
            c -= m_offset.y;
        d = std::max(d, c);
        r = std::max(r, std::ceil(s));
    }
    const float right = std::ceil(r) + 2.0f, bottom = std::ceil(d + m_inkTop) + 10.0f;
    // Negative, non-finite or huge extents give a rectangle SetMaskArea skips.
    SetMaskArea(RKRect(0, 0, ToPixel(right), ToPixel(bottom)));
}

bool RKTextItem2::KeepRenderingOf(const RKTextItem2& old)
{
    // Plain runs only: other kinds draw or change their text their own way.
    if (typeid(*this) != typeid(RKTextItem2) || typeid(old) != typeid(RKTextItem2))
        return false;
    if (!old.m_mask || m_mask || m_prepared || !m_measured || !old.m_measured)
        return false;
    // Underlines and backgrounds are placed by the line when rendering.
    if (m_underlinePen || old.m_underlinePen || m_backgroundFill || old.m_backgroundFill)
        return false;
    const bool same = m_chars == old.m_chars && m_count == old.m_count && m_font.Get() == old.m_font.Get() &&
                      m_transform.Get() == old.m_transform.Get() &&
                      m_positions == old.m_positions && m_offset.x == old.m_offset.x &&
                      m_offset.y == old.m_offset.y && m_pointSize == old.m_pointSize && m_scale == old.m_scale &&
                      m_effectiveSize == old.m_effectiveSize && m_widthScale == old.m_widthScale &&
                      m_letterSpacing == old.m_letterSpacing && m_wordSpacing == old.m_wordSpacing &&
                      m_bold == old.m_bold && m_italic == old.m_italic && m_outline == old.m_outline &&
                      m_baselineMode == old.m_baselineMode && m_resolution == old.m_resolution &&
                      m_inkLeft == old.m_inkLeft && m_inkWidth == old.m_inkWidth && m_inkTop == old.m_inkTop &&
                      m_inkRight == old.m_inkRight && m_inkHeight == old.m_inkHeight &&
                      m_textWidth == old.m_textWidth && m_tab == old.m_tab && m_tracking == old.m_tracking &&
                      m_kerning == old.m_kerning && m_renderQuality == old.m_renderQuality &&
                      m_codePage == old.m_codePage && m_fontSynchronised == old.m_fontSynchronised;
    if (!same)
        return false;
    m_mask = old.m_mask;
    m_renderInfo = old.m_renderInfo;
    // Where the glyphs were placed in it, for whoever reads them later.
    m_glyphPositions = old.m_glyphPositions;
    m_glyphOrigin = old.m_glyphOrigin;
    return true;
}

void RKTextItem2::RenderAt(float x, float y)
{
    PrepareMask();
    if (!m_mask)
        return;
    ++m_renderCount;
    PlaceGlyphs(x + 1.0f, y + 5.0f, nullptr);
}

// ---- the background box ----

void RKTextItem2::GetBackgroundBox(RKFloatPoint corners[4], float penX, const RKFloatRect& crop, float extent)
{
    float w = m_next ? GetWidth() : m_textWidth + (extent > 0.0f ? extent : 0.0f);
    if (m_partial)
        w -= crop.right;
    float above = 0.0f, below = 0.0f;
    if (m_line)
        m_line->GetSpacedExtents(&above, &below);
    const float top = std::floor(1.0f - above - m_offset.y);
    const float bottom = std::ceil(below - m_offset.y + 1.0f);
    float right = std::ceil(w) + 1.0f;
    float topY = top, bottomY = bottom;
    if (m_partial) {
        topY += crop.top;
        bottomY -= crop.bottom;
        right -= penX - std::floor(penX);
    }
    corners[0].Set(0.0f, topY);
    corners[1].Set(right, topY);
    corners[2].Set(right, bottomY);
    corners[3].Set(0.0f, bottomY);
}

void RKTextItem2::BuildBackgroundBox(const RKFloatPoint& offset, float penX, const RKFloatRect& crop, float extent)
{
    RKFloatPoint corners[4];
    GetBackgroundBox(corners, penX, crop, extent);
    for (RKFloatPoint& p : corners) {
        MapThroughOuter(m_transform.Get(), &p.x, &p.y);
        p.x += offset.x + 1.0f;
        p.y += offset.y + 5.0f;
    }
    SetBackgroundPolygon(corners);
}

void RKTextItem2::SetBackgroundPolygon(const RKFloatPoint corners[4])
{
    m_backgroundPolygon = NewPolygon();
    const float xs[4] = {corners[0].x, corners[1].x, corners[2].x, corners[3].x};
    const float ys[4] = {corners[0].y, corners[1].y, corners[2].y, corners[3].y};
    AddContour(m_backgroundPolygon.Get(), xs, ys, 4);
}

// ---- placing ----

void RKTextItem2::Prepare(float* penX, float penY, const RKRect&, const RKFloatRect& crop,
                          RKNamedPolygonArray* exports, float backgroundExtent, uint8_t partial)
{
    m_partial = partial;
    if (m_prepared && !exports) {
        *penX += GetWidth();
        return;
    }
    // Measured first: that brings the transform whose state the mask is keyed by.
    if (!m_measured)
        Measure();
    bool mustRender = false;
    if (m_transform && m_font) {
        bool changed = UpdateFont(false);
        if (!changed && m_transform->Recompute())
            changed = true;
        if (!m_transform->IsSelectedInDrawText())
            changed = true;
        if (changed)
            mustRender = true;
        RKInterfacePtr<IRKDrawObjectMan> manager = TransformManagerOf(m_font.Get());
        RKInterfacePtr<IRKDrawObject> current, own;
        if (manager)
            current.Attach(manager->GetCurrent());
        m_transform.QueryInto(IID_IRKDrawObject, own);
        if (!current || !own || current->GetId() != own->GetId())
            changed = true;
        const void* state = m_transform->GetMatrix();
        if (changed) {
            FileTransform(m_font.Get(), m_transform.Get());
            m_renderInfo.SetSettings(state);
        } else if (m_renderInfo.SettingsDiffer(state)) {
            m_renderInfo.SetSettings(state);
            mustRender = true;
        }
    }
    if (!m_measured)
        Measure();
    if (m_count == 0 && (!m_underlinePen || (!m_tab && !m_trailingSpaces))) {
        if (m_mask) {
            m_mask.Release();
            m_renderInfo.Reset();
        }
        m_prepared = 1;
        *penX += GetWidth();
        return;
    }
    if (!m_mask)
        mustRender = true;
    RKFloatPoint document;
    GetDocumentOffset(document);
    RKFloatPoint p(document.x + *penX + m_offset.x + (m_transform ? m_transform->GetDrawOffsetX() : 0.0f),
                   document.y + penY + m_offset.y - (m_transform ? m_transform->GetDrawOffsetY() : 0.0f));
    RKFloatPoint f(p.x - std::floor(p.x), p.y - std::floor(p.y - m_inkTop));
    p.Set(p.x - f.x, p.y - f.y);
    const float s = GetUnderlineSpan();
    if (mustRender || m_renderInfo.OffsetDiffers(f) || m_renderInfo.WidthDiffers(s) || exports) {
        if (m_underlinePen && m_line) {
            m_underlineStart.Set(f.x + 1.0f, std::floor(m_line->GetUnderlineOffset() + f.y) + 5.0f +
                                                 m_line->GetUnderlineThickness() / 2.0f);
            if (m_baselineMode == 2)
                m_underlineStart.Set(m_underlineStart.x - m_offset.x, m_underlineStart.y - m_offset.y);
            m_underlineEnd.Set(std::ceil(s + m_underlineStart.x), m_underlineStart.y);
            m_underlineStart.x = std::floor(m_underlineStart.x);
        }
        if (exports) {
            PlaceGlyphs(*penX + 1.0f, penY + 5.0f, exports);
            if (m_backgroundFill) {
                RKFloatPoint corners[4];
                GetBackgroundBox(corners, *penX, crop, backgroundExtent);
                SetBackgroundPolygon(corners);
                RKNamedPolygon& entry = exports->GetAt(exports->GetCount());
                RKInterfacePtr<IRKPolygon> copy;
                m_backgroundPolygon->Clone(copy, false);
                if (copy) {
                    const RKGfxTransformChain identity;
                    copy->Transform(&identity);
                    const float dx = *penX, dy = penY;
                    copy->Offset(&dx, &dy);
                }
                entry.polygon = copy;
                entry.fill = ExportClone(m_backgroundFill.Get());
                entry.name = "Polygon";
            }
        } else {
            if (m_backgroundFill)
                BuildBackgroundBox(f, *penX, crop, backgroundExtent);
            RenderAt(f.x, f.y);
        }
        m_renderInfo.SetOffset(f);
        m_renderInfo.SetWidth(s);
    }
    m_maskOrigin.Set(ToPixel(std::round(p.x)) - 1, ToPixel(std::round(p.y)) - 5);
    m_prepared = 1;
    *penX += GetWidth();
}

RKPoint RKTextItem2::RenderTransformed(RKPoint& out, float penX, float penY, const RKFloatRect& crop, float extent)
{
    const float s = GetUnderlineSpan();
    float top = -m_inkTop, bottom = float(m_inkHeight) - m_inkTop, left = 0.0f, right = float(m_inkRight);
    if (m_outline && m_transform) {
        right += m_transform->GetSize() / 24.0f;
        bottom += m_transform->GetSize() / 24.0f;
    }
    if (m_italic)
        right += 0.23f * float(m_inkHeight);
    if (m_underlinePen && m_line) {
        bottom = std::max(bottom, std::ceil(m_line->GetUnderlineOffset() + m_inkTop + m_line->GetUnderlineThickness()));
        right = std::max(right, std::ceil(GetWidth()));
    }
    float xs[4] = {left, right, right, left}, ys[4] = {top, top, bottom, bottom};
    for (int i = 0; i < 4; ++i)
        MapThroughOuter(m_transform.Get(), &xs[i], &ys[i]);
    const float minX = *std::min_element(xs, xs + 4), maxX = *std::max_element(xs, xs + 4);
    const float minY = *std::min_element(ys, ys + 4), maxY = *std::max_element(ys, ys + 4);
    RKFloatPoint f(penX - std::floor(penX + minX), penY - std::floor(penY + minY));
    if (m_underlinePen && m_line) {
        // Only the line's offsets from the pen are transformed: the mask's
        // margin (1 in, 5 down) is in mask pixels, and scaling it too would
        // move the line off the glyphs' baseline.
        float sx = 0.0f, sy = std::ceil(m_line->GetUnderlineOffset()) + m_line->GetUnderlineThickness() / 2.0f;
        float ex = std::ceil(s + 1.0f), ey = sy;
        MapThroughOuter(m_transform.Get(), &sx, &sy);
        MapThroughOuter(m_transform.Get(), &ex, &ey);
        m_underlineStart.Set(sx + f.x + 1.0f, sy + f.y + 5.0f);
        m_underlineEnd.Set(ex + f.x + 1.0f, ey + f.y + 5.0f);
    }
    out.Set(ToPixel(penX - f.x - 1.0f), ToPixel(penY - f.y - 5.0f));
    const float w = std::ceil(maxX) - std::floor(minX) + 3.0f, h = std::ceil(maxY) - std::floor(minY) + 11.0f;
    const bool sane = std::isfinite(w) && std::isfinite(h) && w > -1e6f && h > -1e6f && w < 1e6f && h < 1e6f;
    if (m_renderInfo.OffsetDiffers(f) || m_renderInfo.WidthDiffers(s) || !m_mask) {
        if (m_backgroundFill)
            BuildBackgroundBox(f, penX, crop, extent);
        m_renderInfo.SetOffset(f);
        m_renderInfo.SetWidth(s);
        SetMaskArea(sane ? RKRect(0, 0, ToPixel(w), ToPixel(h)) : RKRect(0, 0, kMaxMaskSide + 1, 1));
        if (m_mask) {
            ++m_renderCount;
            PlaceGlyphs(f.x + 1.0f, f.y + 5.0f, nullptr);
        }
    }
    return out;
}

void RKTextItem2::PrepareTransformed(float* penX, float penY, const RKGfxTransformChain* chain, const RKRect&,
                                     const RKFloatRect& crop, float backgroundExtent, uint8_t partial)
{
    m_partial = partial;
    if (m_prepared) {
        *penX += GetWidth();
        return;
    }
    if (!m_measured)
        Measure();
    if (!m_transform || !m_font) {
        m_prepared = 1;
        *penX += GetWidth();
        return;
    }
    bool changed = UpdateFont(false);
    // Settings first, then the outer matrix: recomputing afterwards would put
    // the plain matrix back and the glyphs would come out unscaled. A held
    // outer matrix is recomputed only when a setting changed, or every frame
    // would count as changed.
    RKInterfacePtr<IRKDrawObject> settings;
    m_transform.QueryInto(IID_IRKDrawObject, settings);
    if ((!m_transform->GetOuterMatrix() || !settings || !settings->IsUnmodified()) && m_transform->Recompute())
        changed = true;
    if (chain) {
        RKMatrix4x4 combined;
        chain->GetCombinedMatrix(combined);
        if (m_transform->SetOuterMatrix(&combined))
            changed = true;
    }
    if (!m_transform->IsSelectedInDrawText())
        changed = true;
    FileTransform(m_font.Get(), m_transform.Get());
    if (m_renderInfo.SettingsDiffer(m_transform->GetMatrix())) {
        m_renderInfo.SetSettings(m_transform->GetMatrix());
        changed = true;
    }
    if (changed)
        m_renderInfo.SetWidth(-1.0f);
    if (m_count == 0 && (!m_underlinePen || (!m_tab && !m_trailingSpaces))) {
        m_mask.Release();
        m_renderInfo.Reset();
        m_prepared = 1;
        *penX += GetWidth();
        return;
    }
    RKFloatPoint document;
    GetDocumentOffset(document);
    float x = document.x + *penX + m_offset.x, y = document.y + penY + m_offset.y;
    if (chain) {
        float xy[2] = {x, y};
        chain->TransformPoints(xy, 1);
        x = xy[0], y = xy[1];
    }
    RKPoint origin;
    m_maskOrigin = RenderTransformed(origin, x, y, crop, backgroundExtent);
    m_prepared = 1;
    *penX += GetWidth();
}

// ---- the draw passes ----

void RKTextItem2::DrawBackground(IRKGfxDrawTarget* target, IRKPolygon*, int32_t, const RKRect& clip)
{
    if (!m_backgroundPolygon || !m_backgroundFill || !target)
        return;
    RKGfxRegion region(clip);
    RKGfxDrawRequest request(region, 255);
    RKInterfacePtr<IRKGfxBrush> brush;
    m_backgroundFill->CreateBrush(brush);
    if (!brush)
        return;
    const RKGfxTransformChain move(Translation(float(m_maskOrigin.x), float(m_maskOrigin.y)));
    brush->FillTransformed(target, m_backgroundPolygon.Get(), 0, &move, &request, nullptr, nullptr);
}

void RKTextItem2::DrawShadow(IRKGfxDrawTarget* target, IRKPolygon* polygon, int32_t, const RKRect& clip)
{
    if (!m_mask || !m_shadowFill || !target)
        return;
    RKGfxRegion region(clip);
    RKGfxDrawRequest request(region, 255);
    RKInterfacePtr<IRKGfxBrush> brush;
    m_shadowFill->CreateBrush(brush);
    if (!brush)
        return;
    const RKPoint at(m_maskOrigin.x + m_shadowOffset.x, m_maskOrigin.y + m_shadowOffset.y);
    brush->FillTransformed(target, polygon, 0, nullptr, &request, m_mask.Get(), &at);
}

void RKTextItem2::DrawText(IRKGfxDrawTarget* target, IRKPolygon* polygon, int32_t, const RKRect& clip)
{
    if (!m_mask || !m_textFill || !target)
        return;
    RKGfxRegion region(clip);
    RKGfxDrawRequest request(region, 255);
    RKInterfacePtr<IRKGfxBrush> brush;
    m_textFill->CreateBrush(brush);
    if (!brush)
        return;
    if (m_partial)
        brush->FillTransformed(target, polygon, 0, nullptr, &request, m_mask.Get(), &m_maskOrigin);
    else
        brush->FillAt(target, m_mask.Get(), &m_maskOrigin, &request);
}
