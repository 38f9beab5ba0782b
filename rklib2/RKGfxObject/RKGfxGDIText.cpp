#include "rklib2/RKGfxObject/RKGfxGDIText.h"

#include <algorithm>
#include <cstdint>

#include "platform/RKSysGdiTypes.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawTarget.h"
#include "rklib2/RKGfxLib2/RKGfxDC.h"
#include "rklib2/RKGfxUtil/RKGfxObjectRect.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"

namespace RKGfxGDITextDetail {

constexpr int kTransparent = 1;
// Up to this many cells every copy is written, as the pattern is defined.
constexpr int64_t kAllCells = 1 << 16;

RKRect Moved(const RKRect& r, int64_t dx, int64_t dy)
{
    auto clamp = [](int64_t v) { return int32_t(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v); };
    return RKRect(clamp(r.left + dx), clamp(r.top + dy), clamp(r.right + dx), clamp(r.bottom + dy));
}

} // namespace RKGfxGDITextDetail

bool RKGfxGDIText::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKGfxGDIText))
        return Answer(static_cast<IRKGfxGDIText*>(this), out);
    return RKGfxObject::QueryInterface(iid, out);
}

void RKGfxGDIText::SetText(const char* text)
{
    m_text = text ? text : "";
    Invalidate();
}

void RKGfxGDIText::SetColour(int32_t colour)
{
    m_colour = colour;
    Invalidate();
}

void RKGfxGDIText::SetCell(const RKRect& cell)
{
    m_tiled = true;
    m_cell = cell;
    Invalidate();
}

void RKGfxGDIText::SetOffset(const RKPoint& offset, bool repaint)
{
    m_offset = offset;
    if (repaint)
        Invalidate();
}

RKPoint RKGfxGDIText::ReducedOffset() const
{
    const int64_t cw = m_cell.Width(), ch = m_cell.Height();
    if (cw == 0 || ch == 0)
        return RKPoint(0, 0);
    return RKPoint(int32_t(m_offset.x - (m_offset.x / cw) * cw), int32_t(m_offset.y - (m_offset.y / ch) * ch));
}

void RKGfxGDIText::DrawRect(IRKGfxDrawTarget* target, const RKGfxTransformChain& chain, const RKRect& rect, int32_t)
{
    using RKGfxGDITextDetail::Moved;
    RKGfxObjectRect area = GetArea();
    area.Transform(chain);
    RKRect q = area.GetOuterRect();
    RKRect r;
    if (!target || m_text.empty() || !r.Intersect(rect, q) || r.IsEmpty())
        return;
    RKGfxDC* dc = target->GetDC(false);
    if (!dc)
        return;
    dc->SetClipRect(r);
    dc->SetBkMode(RKGfxGDITextDetail::kTransparent);
    dc->SetTextColor(RKSysColorRef(m_colour));
    const RKPoint o = ReducedOffset();
    q = Moved(q, o.x, o.y);
    const char* text = m_text.c_str();
    const int length = int(m_text.size());
    RKSysSize size{0, 0};
    dc->GetTextExtent(text, length, size);
    const int64_t cw = m_cell.Width(), ch = m_cell.Height();
    // A cell without size cannot tile: the text is written once.
    if (!m_tiled || cw <= 0 || ch <= 0) {
        dc->TextOut(q.left, q.top, text, length);
    } else {
        const int64_t cx = (cw - size.cx) / 2, cy = (ch - size.cy) / 2, hx = cw / 2, hy = ch / 2;
        // Written rectangles are in the context's own coordinates, as the
        // untiled text is after the origin is taken off.
        RKPoint origin;
        dc->GetOrigin(origin);
        const int64_t columns = q.Width() / cw + 2, rows = q.Height() / ch + 2;
        int64_t firstColumn = 0, lastColumn = columns, firstRow = 0, lastRow = rows;
        if (rows * columns > RKGfxGDITextDetail::kAllCells && size.cx <= q.Width() && size.cx >= 0 && size.cy >= 0) {
            // One line each: over a huge area only the cells whose copies can
            // meet the clip are written, so it costs what its clip costs.
            auto floorDiv = [](int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
            firstColumn = std::max<int64_t>(0, floorDiv(int64_t(r.left) - q.left - cx - hx - size.cx, cw));
            lastColumn = std::min<int64_t>(columns, floorDiv(int64_t(r.right) - q.left - cx, cw) + 2);
            firstRow = std::max<int64_t>(0, floorDiv(int64_t(r.top) - q.top - cy - hy - size.cy, ch));
            lastRow = std::min<int64_t>(rows, floorDiv(int64_t(r.bottom) - q.top - cy, ch) + 2);
        }
        auto write = [&](const RKRect& p) { dc->DrawText(text, Moved(p, -int64_t(origin.x), -int64_t(origin.y)), 0); };
        for (int64_t i = firstRow; i < lastRow; ++i)
            for (int64_t j = firstColumn; j < lastColumn; ++j) {
                RKRect p = Moved(Moved(q, cw * j, ch * i), cx, cy);
                write(p);
                p = Moved(p, hx, hy);
                write(p);
                if (j == 0) {
                    RKRect e = p;
                    e.left = Moved(e, -cw, 0).left;
                    write(e);
                }
                if (i == 0) {
                    RKRect e = p;
                    e.top = Moved(e, 0, -ch).top;
                    write(e);
                }
                if (i == 0 && j == 0) {
                    RKRect e = p;
                    e.left = Moved(e, -cw, 0).left;
                    e.top = Moved(e, 0, -ch).top;
                    write(e);
                }
            }
    }
    dc->ClearClip();
    target->ReleaseDC();
}

IRKUnknown* RKCreateGfxGDIText(void*)
{
    return static_cast<IRKGfxObject*>(new RKGfxGDIText);
}
