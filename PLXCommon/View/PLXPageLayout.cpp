#include "PLXCommon/View/PLXPageLayout.h"

#include <algorithm>
#include <limits>

int32_t PLXPageLayout::Scale(int32_t value, int32_t numerator, int32_t denominator)
{
    // A side without size (either one) converts at scale 1.
    if (denominator <= 0 || numerator <= 0)
        return value;
    int64_t v = int64_t(value) * numerator / denominator;
    return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

bool PLXPageLayout::Resize(int32_t width, int32_t height, bool force)
{
    m_client = RKRect(0, 0, width, height);
    // A minimised window (or a nonsense size) changes nothing.
    if (width <= 0 || height <= 0)
        return false;
    if (!(width != m_page.right || height != m_page.bottom || force || m_offsetX != 0 || m_offsetY != 0))
        return false;
    if (!m_hasPage) {
        m_page.left = -1;
        return true;
    }
    int32_t w = width, h = height;
    if (m_maximum.left < m_maximum.right && m_maximum.right < w)
        w = m_maximum.right;
    if (m_maximum.top < m_maximum.bottom && m_maximum.bottom < h)
        h = m_maximum.bottom;
    if (m_minimumWindow.x != -1)
        w = std::max(w, m_minimumWindow.x);
    if (m_minimumWindow.y != -1)
        h = std::max(h, m_minimumWindow.y);
    if (m_maximumWindow.x != -1)
        w = std::min(w, m_maximumWindow.x);
    if (m_maximumWindow.y != -1)
        h = std::min(h, m_maximumWindow.y);
    if (m_scaleToFit && m_design.Width() > 0 && m_design.Height() > 0) {
        RKRect fit(0, 0, w, h);
        fit.FitToAspect(m_design.Width(), m_design.Height(), false);
        w = fit.Width();
        h = fit.Height();
    }
    // Limits below one pixel would leave nothing to show.
    w = std::max(w, 1);
    h = std::max(h, 1);
    m_offsetX = std::max(m_offsetX, width - w);
    m_offsetY = std::max(m_offsetY, height - h);
    m_page = RKRect(0, 0, w, h);
    if (w < width)
        m_offsetX = (width - w) / 2;
    else if (m_offsetX > 0)
        m_offsetX = 0;
    if (h < height)
        m_offsetY = (height - h) / 2;
    else if (m_offsetY > 0)
        m_offsetY = 0;
    return true;
}

void PLXPageLayout::OffsetPointToWindow(RKPoint& p) const
{
    p.x += m_offsetX;
    p.y += m_offsetY;
}

void PLXPageLayout::OffsetRectToWindow(RKRect& r) const
{
    r.Offset(m_offsetX, m_offsetY);
}

void PLXPageLayout::OffsetPointToPage(RKPoint& p) const
{
    p.x -= m_offsetX;
    p.y -= m_offsetY;
}

void PLXPageLayout::OffsetRectToPage(RKRect& r) const
{
    r.Offset(-m_offsetX, -m_offsetY);
}

void PLXPageLayout::ScalePointToWindow(RKPoint& p) const
{
    p.x = Scale(p.x, m_page.Width(), m_design.Width());
    p.y = Scale(p.y, m_page.Height(), m_design.Height());
}

void PLXPageLayout::ScaleRectToWindow(RKRect& r) const
{
    RKPoint c((r.left + r.right) >> 1, (r.top + r.bottom) >> 1);
    r.Offset(-c.x, -c.y);
    r.left = Scale(r.left, m_page.Width(), m_design.Width());
    r.right = Scale(r.right, m_page.Width(), m_design.Width());
    r.top = Scale(r.top, m_page.Height(), m_design.Height());
    r.bottom = Scale(r.bottom, m_page.Height(), m_design.Height());
    ScalePointToWindow(c);
    r.Offset(c.x, c.y);
}

void PLXPageLayout::ScalePointToPage(RKPoint& p) const
{
    p.x = Scale(p.x, m_design.Width(), m_page.Width());
    p.y = Scale(p.y, m_design.Height(), m_page.Height());
}

void PLXPageLayout::ScaleRectToPage(RKRect& r) const
{
    r.left = Scale(r.left, m_design.Width(), m_page.Width());
    r.right = Scale(r.right, m_design.Width(), m_page.Width());
    r.top = Scale(r.top, m_design.Height(), m_page.Height());
    r.bottom = Scale(r.bottom, m_design.Height(), m_page.Height());
}

void PLXPageLayout::WindowToPageFloatPoint(RKFloatPoint& p) const
{
    float sx = m_page.Width() != 0 ? float(m_design.Width()) / float(m_page.Width()) : 1.0f;
    float sy = m_page.Height() != 0 ? float(m_design.Height()) / float(m_page.Height()) : 1.0f;
    if (m_design.Width() == 0)
        sx = 1.0f;
    if (m_design.Height() == 0)
        sy = 1.0f;
    p.x = (p.x - float(m_offsetX)) * sx;
    p.y = (p.y - float(m_offsetY)) * sy;
}

void PLXPageLayout::TransformPointsToWindow(float* xs, float* ys, int32_t count) const
{
    for (int32_t i = 0; xs && ys && i < count; ++i) {
        RKFloatPoint p(xs[i], ys[i]);
        PageToWindowFloatPoint(p);
        xs[i] = p.x;
        ys[i] = p.y;
    }
}

void PLXPageLayout::TransformPointsToPage(float* xs, float* ys, int32_t count) const
{
    float sx = m_design.Width() != 0 ? float(m_page.Width()) / float(m_design.Width()) : 1.0f;
    float sy = m_design.Height() != 0 ? float(m_page.Height()) / float(m_design.Height()) : 1.0f;
    if (m_page.Width() == 0)
        sx = 1.0f;
    if (m_page.Height() == 0)
        sy = 1.0f;
    const float rx = 1.0f / sx, ry = 1.0f / sy;
    for (int32_t i = 0; xs && ys && i < count; ++i) {
        xs[i] = (xs[i] - float(m_offsetX)) * rx;
        ys[i] = (ys[i] - float(m_offsetY)) * ry;
    }
}

void PLXPageLayout::PageToWindowFloatPoint(RKFloatPoint& p) const
{
    float sx = m_design.Width() != 0 ? float(m_page.Width()) / float(m_design.Width()) : 1.0f;
    float sy = m_design.Height() != 0 ? float(m_page.Height()) / float(m_design.Height()) : 1.0f;
    if (m_page.Width() == 0)
        sx = 1.0f;
    if (m_page.Height() == 0)
        sy = 1.0f;
    p.x = p.x * sx + float(m_offsetX);
    p.y = p.y * sy + float(m_offsetY);
}
