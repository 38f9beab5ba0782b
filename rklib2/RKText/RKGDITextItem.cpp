#include "rklib2/RKText/RKGDITextItem.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/RKSysDC.h"
#include "platform/RKSysFont.h"
#include "rklib2/RKGfxLib2/IRKAlphaSurface.h"
#include "rklib2/RKGfxLib2/RKDIBAlphaSurface.h"
#include "rklib2/RKGfxLib2/RKGfxDC.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxLib2/RKGfxSurfaceLock.h"
#include "rklib2/RKText/IRKLineItem2.h"
#include "rklib2/RKText/IRKPaginatedText.h"
#include "rklib2/RKText/IRKTextFont.h"
#include "rklib2/RKUtil2/RKTrace.h"

namespace RKGDITextItemDetail {

// The memory context every GDI run measures on, and how many runs use it.
RKSysDC* g_memoryDC = nullptr;
RKGfxDC* g_sharedDC = nullptr;
int32_t g_users = 0;

constexpr uint32_t kCalcFlags = RKSYS_DT_NOPREFIX | RKSYS_DT_CALCRECT | RKSYS_DT_NOCLIP;

} // namespace RKGDITextItemDetail

using namespace RKGDITextItemDetail;

RKSurfaceDCScope::RKSurfaceDCScope(IRKAlphaSurface* surface, uint8_t alphaOnly) : m_surface(surface)
{
    if (m_surface)
        m_dc = m_surface->GetDC(alphaOnly != 0);
}

RKSurfaceDCScope::~RKSurfaceDCScope()
{
    if (m_surface && m_dc)
        m_surface->ReleaseDC();
}

void RKGDITextItem::Acquire()
{
    if (g_users++ == 0) {
        g_memoryDC = RKSysDC::CreateCompatibleDC(nullptr);
        g_sharedDC = new RKGfxDC(g_memoryDC, nullptr);
        if (g_memoryDC)
            g_memoryDC->SetMapMode(RKSYS_MM_TEXT);
    }
}

void RKGDITextItem::ReleaseShared()
{
    if (--g_users == 0) {
        if (g_sharedDC)
            g_sharedDC->Release();
        g_sharedDC = nullptr;
        RKSysDC::DeleteDC(g_memoryDC);
        g_memoryDC = nullptr;
    }
}

RKGfxDC* RKGDITextItem::GetSharedDC()
{
    return g_sharedDC;
}

RKGDITextItem::RKGDITextItem()
{
    Acquire();
}

RKGDITextItem::RKGDITextItem(IRKTextItem2* source) : RKTextItem2(source)
{
    Acquire();
    GetText();
}

RKGDITextItem::RKGDITextItem(IRKTextItem2* source, bool withText) : RKTextItem2(source, withText)
{
    Acquire();
    GetText();
}

RKGDITextItem::~RKGDITextItem()
{
    ReleaseShared();
}

IRKTextItem2* RKGDITextItem::Clone(bool withText)
{
    return static_cast<IRKTextItem2*>(new RKGDITextItem(this, withText));
}

void RKGDITextItem::SetText(const char* text)
{
    RKTextItem2::SetText(text);
    if (!m_font)
        return;
    // Kept as given, less the trailing newlines and spaces held apart.
    std::string narrow = text ? text : "";
    while (!narrow.empty() && (narrow.back() == '\n' || narrow.back() == '\r'))
        narrow.pop_back();
    while (!narrow.empty() && narrow.back() == ' ')
        narrow.pop_back();
    m_narrowText = narrow.c_str();
}

void RKGDITextItem::SetTextW(const char16_t* text)
{
    RKTextItem2::SetTextW(text);
    GetText();
}

bool RKGDITextItem::UpdateFont(bool)
{
    if (!m_font)
        return false;
    // Always the NT form: the full name, weight 400 or 700.
    RKSysLogFontA font{};
    const char* name = m_font->GetFullName();
    // The face field holds 31 bytes and a NUL; longer names are cut there.
    std::strncpy(font.lfFaceName, name ? name : "", RKSYS_LF_FACESIZE - 1);
    float size = m_effectiveSize;
    if (m_baselineMode != 0)
        size *= 0.66f;
    const double height = double(m_resolution) * double(size) / 72.0;
    // Heights beyond what a face is rendered at are held to it.
    font.lfHeight = std::isfinite(height) ? -int32_t(std::clamp(height, -1024.0, 1024.0)) : 0;
    font.lfItalic = m_italic;
    font.lfWeight = m_bold ? 700 : 400;
    font.lfQuality = 3;
    font.lfCharSet = m_font->SelectCodePage(0) == 42 ? RKSYS_SYMBOL_CHARSET : RKSYS_ANSI_CHARSET;
    if (std::strncmp(font.lfFaceName, m_logFont.lfFaceName, RKSYS_LF_FACESIZE) == 0 &&
        font.lfHeight == m_logFont.lfHeight && font.lfItalic == m_logFont.lfItalic &&
        font.lfWeight == m_logFont.lfWeight && font.lfCharSet == m_logFont.lfCharSet && g_sharedDC &&
        g_memoryDC && g_memoryDC->GetFont() && std::memcmp(&g_memoryDC->GetFont()->GetLogFont(), &m_logFont,
                                                           sizeof m_logFont) == 0)
        return false;
    const bool changed = std::memcmp(&font, &m_logFont, sizeof font) != 0;
    m_logFont = font;
    if (g_sharedDC) {
        g_sharedDC->CreateFont(m_logFont);
        g_sharedDC->GetTextMetrics(m_metrics);
    }
    return changed;
}

int32_t RKGDITextItem::ExtentOf(int32_t count)
{
    const char* text = m_narrowText.GetText();
    const int32_t length = int32_t(std::strlen(text));
    count = std::clamp(count, 0, length);
    RKSysSize size{};
    if (g_sharedDC && count > 0)
        g_sharedDC->GetTextExtent(text, count, size);
    return size.cx;
}

void RKGDITextItem::Measure()
{
    if (m_measured)
        return;
    UpdateFont(false);
    const char* text = m_narrowText.GetText();
    const int32_t length = int32_t(std::strlen(text));
    if (m_count > 0 && length > 0 && g_memoryDC) {
        RKSysRect rect{0, 0, 0, 0};
        g_memoryDC->DrawText(text, length, &rect, kCalcFlags);
        m_textRect = RKRect(rect.left, rect.top, rect.right, rect.bottom);
        m_textWidth = m_nominalWidth = m_nominalWidthCopy = float(rect.right - rect.left);
        m_inkWidth = float(rect.right);
        m_inkRight = rect.right;
        m_inkLeft = 0.0f;
        m_inkTop = float(m_metrics.tmAscent);
        m_inkHeight = rect.bottom - rect.top;
        m_textRect.right += int32_t(int64_t(m_count) * m_letterSpacing);
        if (m_baselineMode == 2)
            m_offset.y = -std::ceil(GetAscent() * 0.5f);
        else if (m_baselineMode == 1)
            m_offset.y = -std::floor(GetDescent() * 0.5f);
        else
            m_offset.y = 0.0f;
    } else {
        m_inkLeft = m_inkWidth = m_inkTop = 0.0f;
        m_textWidth = m_nominalWidth = m_nominalWidthCopy = 0.0f;
        m_inkRight = m_inkHeight = 0;
    }
    m_nominalSpaceWidth = m_spaceWidth = float(m_metrics.tmAveCharWidth);
    m_extraPerSpace = float(m_letterSpacing + m_wordSpacing);
    m_spacingTotal = 0.0f;
    m_measured = 1;
    m_prepared = 0;
}

float RKGDITextItem::GetAscent()
{
    UpdateFont(false);
    const float ascent = float(m_metrics.tmAscent + m_metrics.tmExternalLeading);
    return m_baselineMode == 2 ? ascent * 1.5f : ascent;
}

float RKGDITextItem::GetDescent()
{
    UpdateFont(false);
    const float descent = float(m_metrics.tmDescent + m_metrics.tmExternalLeading);
    return -(m_baselineMode == 1 ? descent * 1.5f : descent);
}

float RKGDITextItem::GetInkRect(RKRect& out)
{
    out = m_textRect;
    return m_textWidth;
}

bool RKGDITextItem::SetSpacing(int16_t& stored, float value)
{
    UpdateFont(false);
    const int16_t units = std::isfinite(value) ? int16_t(std::clamp(value, -32768.0f, 32767.0f)) : 0;
    if (units == stored)
        return false;
    stored = units;
    InvalidateFrom(0);
    Invalidate();
    return true;
}

void RKGDITextItem::SetLetterSpacing(float spacing)
{
    SetSpacing(m_letterSpacing, spacing);
}

void RKGDITextItem::SetWordSpacing(float spacing)
{
    SetSpacing(m_wordSpacing, spacing);
}

float RKGDITextItem::GetCharacterX(int32_t i)
{
    if (i < 1)
        return 0.0f;
    if (i < m_count) {
        UpdateFont(false);
        return float(ExtentOf(i));
    }
    float x = m_textWidth;
    int32_t n = i - m_count;
    if (m_tab && i > m_count + m_trailingSpaces) {
        x += m_tabWidth;
        --n;
    }
    if (n > 0)
        x += float(n) * (GetSpaceWidth() + m_extraPerSpace);
    return x;
}

int32_t RKGDITextItem::FindBreak(float width, bool atWords)
{
    if (m_count < 2)
        return -1;
    UpdateFont(false);
    Measure();
    const char* text = m_narrowText.GetText();
    const int32_t length = int32_t(std::strlen(text));
    int32_t fit = 0;
    RKSysSize size{};
    const int32_t limit = std::isfinite(width) ? int32_t(std::clamp(width, -1e9f, 1e9f)) : 0;
    if (g_sharedDC)
        g_sharedDC->GetTextExtentEx(text, length, limit, &fit, nullptr, size);
    int32_t n = std::clamp(fit, 0, m_count);
    if (atWords && n < m_count) {
        while (n > 0 && m_chars[size_t(n)] != m_space[0])
            --n;
    }
    return n - 1;
}

IRKTextItem2* RKGDITextItem::HitTest(float x, int32_t* position, int32_t* offset, float* penX)
{
    UpdateFont(false);
    Measure();
    const float w = GetWidth();
    if (!(*penX + w > x)) {
        *position += 2 * GetCharacterCount();
        *penX += w;
        return nullptr;
    }
    float previous = *penX;
    for (int32_t d = 1; d <= m_count; ++d) {
        const float boundary = *penX + float(ExtentOf(d));
        if (!(boundary < x)) {
            *offset = x <= (previous + boundary) * 0.5f ? 2 * (d - 1) + 1 : 2 * (d - 1) + 2;
            *position += *offset;
            return this;
        }
        previous = boundary;
    }
    *offset = 2 * m_count;
    *position += *offset;
    const float step = float(ToPixel(GetSpaceWidth() + m_extraPerSpace));
    float boundary = *penX + m_textWidth;
    for (int32_t j = 1; j <= m_trailingSpaces; ++j) {
        const float last = boundary;
        boundary += step;
        if (!(boundary < x)) {
            const int32_t half = x <= (last + boundary) * 0.5f ? 2 * j - 1 : 2 * j;
            *offset += half;
            *position += half;
            return this;
        }
    }
    *offset += 2 * m_trailingSpaces;
    *position += 2 * m_trailingSpaces;
    if (m_tab && x > boundary + m_tabWidth * 0.5f) {
        *offset += 2;
        *position += 2;
    }
    return this;
}

void RKGDITextItem::InvalidateFrom(int32_t position)
{
    if (!m_line)
        return;
    IRKPaginatedText* document = GetDocument();
    if (!document || document->IsUpdateLocked() || position >= GetCharacterCount())
        return;
    UpdateFont(false);
    if (!m_measured)
        Measure();
    float start = 0.0f;
    if (position > 0 && position <= m_count)
        start = float(ExtentOf(position));
    else if (position > m_count)
        start = m_textWidth + float(position - m_count) * m_spaceWidth;
    const float width = GetWidth() - start;
    if (!(width > 0.0f))
        return;
    float end = start + width;
    for (IRKTextItem2* item = GetPreviousInLine(); item; item = item->GetPreviousInLine())
        start += item->GetWidth(), end += item->GetWidth();
    for (IRKTextItem2* item = GetNextInLine(); item; item = item->GetNextInLine())
        end += item->GetWidth();
    AddToLineDirtyRect(start, end);
}

void RKGDITextItem::SetMaskArea(const RKRect& rect)
{
    if (rect.Width() <= 0 || rect.Height() <= 0 || rect.Width() > kMaxMaskSide || rect.Height() > kMaxMaskSide ||
        int64_t(rect.Width()) * rect.Height() > kMaxMaskArea) {
        RKTRACE("RKGDITextItem::SetMaskArea : mask of %d x %d skipped\n", int(rect.Width()), int(rect.Height()));
        m_mask.Release();
        return;
    }
    bool fresh = !m_mask;
    if (!fresh) {
        RKRect common = m_mask->GetRect();
        fresh = !common.Intersect(rect) || common != rect;
    }
    if (fresh) {
        RKInterfacePtr<IRKAlphaSurface> surface;
        surface.Attach(static_cast<IRKAlphaSurface*>(new RKDIBAlphaSurface(nullptr, nullptr)));
        if (!surface->InitFilled(rect, 255) && !surface->InitInMemory(rect, 255)) {
            m_mask.Release();
            return;
        }
        // The text goes in with colour 0 on 255, as the engine runs' ink.
        surface->SetUserFlag(1);
        m_mask = surface;
        return;
    }
    // A kept mask is cleared, so the old text does not show through.
    m_mask->FillRect(m_mask->GetRect(), 255);
}

void RKGDITextItem::Prepare(float* penX, float penY, const RKRect&, const RKFloatRect& crop,
                            RKNamedPolygonArray* exports, float backgroundExtent, uint8_t partial)
{
    m_partial = partial;
    if (m_prepared) {
        *penX += GetWidth();
        return;
    }
    UpdateFont(false);
    if (!m_measured)
        Measure();
    RKFloatPoint document;
    GetDocumentOffset(document);
    RKFloatPoint p(document.x + *penX + m_offset.x, document.y + penY + m_offset.y);
    const float fy = p.y - std::floor(p.y);
    p.y -= fy;
    RKRect area(0, 0, 0, 0);
    bool hasArea = false;
    const int32_t raise = m_metrics.tmAscent - m_metrics.tmExternalLeading;
    if (m_underlinePen && m_line) {
        const float s = GetUnderlineSpan();
        float y = std::floor(m_line->GetUnderlineOffset() + fy) + float(raise) + m_line->GetUnderlineThickness() / 2.0f;
        int32_t top = m_metrics.tmAscent;
        if (m_baselineMode == 2) {
            y -= m_offset.y;
            top -= ToPixel(m_offset.y);
        }
        m_underlineStart.Set(0.0f, y);
        m_underlineEnd.Set(std::ceil(s), y);
        RKRect under(0, 0, ToPixel(std::ceil(s)),
                     top + ToPixel(std::ceil(m_line->GetUnderlineThickness() + m_line->GetUnderlineOffset() + 1.0f)));
        area = under;
        if (m_textRect.Width() > 0 && m_textRect.Height() > 0)
            area.Union(m_textRect);
        hasArea = true;
    } else if (m_count > 0) {
        area = m_textRect;
        area.bottom += ToPixel(fy + 0.5f);
        hasArea = true;
    }
    if (m_backgroundFill) {
        RKFloatPoint corners[4];
        GetBackgroundBox(corners, *penX, crop, backgroundExtent);
        for (RKFloatPoint& c : corners)
            c.y += float(m_metrics.tmAscent);
        SetBackgroundPolygon(corners);
    }
    const bool sized = hasArea && area.Width() > 0 && area.Height() > 0;
    if (sized) {
        area.right += 5;
        SetMaskArea(area);
    }
    if (m_count > 0 && m_mask && sized) {
        RKSurfaceDCScope scope(m_mask.Get(), 1);
        if (RKGfxDC* dc = scope.Get()) {
            dc->SetMaskTextColor(0);
            dc->SetBkMode(RKSYS_TRANSPARENT);
            dc->CreateFont(m_logFont);
            if (RKSysDC* mask = dc->GetMaskHDC() ? dc->GetMaskHDC() : dc->GetHDC()) {
                mask->SetTextCharacterExtra(m_letterSpacing);
                // Floored, not truncated: with external leading the value is
                // negative, and truncating put the text a pixel low.
                mask->TextOutW(0, ToPixel(std::floor(fy + 0.5f - float(m_metrics.tmExternalLeading))), m_chars.data(),
                               m_count);
                mask->SetTextCharacterExtra(0);
            }
            dc->ReleaseFont();
        }
        ++m_renderCount;
    }
    m_maskOrigin.Set(ToPixel(p.x), ToPixel(p.y - float(raise)));
    if (m_underlinePen && m_mask)
        RenderUnderline(m_line ? m_line->GetUnderlineThickness() : 1.0f, exports);
    if (!sized)
        m_mask.Release();
    m_prepared = 1;
    *penX += GetWidth();
}
