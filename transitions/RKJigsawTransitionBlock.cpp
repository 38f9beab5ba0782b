#include "transitions/RKJigsawTransitionBlock.h"

#include <algorithm>

#include "platform/RKSysDC.h"
#include "platform/RKSysGdiTypes.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxLib2/RKGfxDC.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKText/RKGDITextItem.h"
#include "rklib2/RKUtil2/RKRand.h"

namespace {

// Destination AND NOT source.
constexpr uint32_t kJigsawAndNot = 0x00220326;

RKInterfacePtr<IRKAlphaSurface> JigsawPlane(int32_t width, int32_t height)
{
    RKInterfacePtr<IRKAlphaSurface> plane;
    RKApp* app = RKApp::GetCurrent();
    if (!app || !app->CreateInstance(CLSID_RKDIBAlphaSurface, IID_IRKAlphaSurface, plane) || !plane ||
        !plane->InitFilled(RKRect(0, 0, width, height), 1))
        plane.Release();
    return plane;
}

uint32_t JigsawWord()
{
    // Three draws of 15 bits make all 32 bits random.
    const uint32_t a = uint32_t(RKRand()), b = uint32_t(RKRand()), c = uint32_t(RKRand());
    return a | b << 15 | c << 30;
}

} // namespace

IRKUnknown* RKCreateJigsawTransitionBlock(void*)
{
    return static_cast<IRKTransitionBlock*>(new RKJigsawTransitionBlock);
}

RKJigsawTransitionBlock::~RKJigsawTransitionBlock()
{
    ReleaseSurfaces();
}

void RKJigsawTransitionBlock::ReleaseSurfaces()
{
    for (RKInterfacePtr<IRKAlphaSurface>* p : {&m_horizontalStencil, &m_verticalStencil, &m_scratch})
        if (*p) {
            RKInterfacePtr<IRKAlphaSurface> plane = std::move(*p);
            plane->Close();
        }
}

bool RKJigsawTransitionBlock::QueryInterface(RKREFIID iid, void** out)
{
    if (!out)
        return false;
    if (IsEqualGUID(iid, IID_IRKJigsawTransitionBlock))
        return Answer(static_cast<IRKJigsawTransitionBlock*>(this), out);
    return RKMaskedRevealTransitionBlock::QueryInterface(iid, out);
}

void RKJigsawTransitionBlock::Begin(const RKRect& oldRect, const RKRect& newRect, int32_t kind)
{
    // Nothing is due at the start time the base's Begin steps to.
    m_pieceCount = 0;
    m_piecesRevealed = 0;
    m_revealOrder.clear();
    RKMaskedRevealTransitionBlock::Begin(oldRect, newRect, kind);
    m_piecesRevealed = 0;
    const int64_t count = int64_t(m_columns) * m_rows;
    const int64_t w = m_newArea.Width(), h = m_newArea.Height();
    // A grid of no pieces, of too many, over no area or over one no mask
    // could be made for reveals nothing.
    if (m_columns < 1 || m_rows < 1 || count > kMaxPieces || w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide ||
        !m_mask) {
        ReleaseSurfaces();
        return;
    }
    m_pieceCount = int32_t(count);
    if (m_order < 0 || m_order > 10)
        m_order = 6;
    PlaceCursor();
    m_pieceWidth = int32_t((w + m_columns - 1) / m_columns);
    m_pieceWidth += m_pieceWidth & 1;
    m_pieceHeight = int32_t((h + m_rows - 1) / m_rows);
    m_pieceHeight += m_pieceHeight & 1;
    m_halfWidth = m_pieceWidth / 2;
    m_halfHeight = m_pieceHeight / 2;
    ReleaseSurfaces();
    m_plain = int64_t(m_pieceWidth) * m_pieceHeight > kMaxTabbedPiece;
    if (!m_plain) {
        m_horizontalStencil = JigsawPlane(m_pieceWidth, m_pieceHeight);
        m_verticalStencil = JigsawPlane(m_pieceWidth, m_pieceHeight);
        m_scratch = JigsawPlane(2 * m_pieceWidth, 2 * m_pieceHeight);
        DrawStencils();
    }
    m_tabWords.resize(size_t(2 * m_rows));
    for (uint32_t& word : m_tabWords)
        word = JigsawWord();
}

void RKJigsawTransitionBlock::PlaceCursor()
{
    if (m_order != 10) {
        m_walk.Place(m_order, m_columns, m_rows);
        return;
    }
    const size_t n = size_t(m_pieceCount);
    m_taken.assign(n, 0);
    m_untaken.assign(n + 1, 0);
    for (size_t i = 1; i <= n; ++i) {
        m_untaken[i] += 1;
        if (const size_t up = i + (i & (~i + 1)); up <= n)
            m_untaken[up] += m_untaken[i];
    }
    const int32_t first = RKRand() % m_pieceCount;
    m_taken[size_t(first)] = 1;
    for (size_t i = size_t(first) + 1; i <= n; i += i & (~i + 1))
        m_untaken[i] -= 1;
    m_walk.columns = m_columns;
    m_walk.rows = m_rows;
    m_walk.column = first % m_columns;
    m_walk.row = first / m_columns;
}

void RKJigsawTransitionBlock::Advance()
{
    if (m_order != 10) {
        m_walk.Advance();
        return;
    }
    // Pieces not yet taken: all but those revealed and the one at the cursor
    // when it has not been revealed yet.
    int32_t untaken = 0;
    for (size_t i = size_t(m_pieceCount); i > 0; i -= i & (~i + 1))
        untaken += m_untaken[i];
    if (untaken <= 0)
        return;
    int32_t b = RKRand() % (m_pieceCount - m_piecesRevealed);
    if (b >= untaken)
        return;
    // The b-th untaken piece (from 0), by descending the tree.
    size_t at = 0;
    size_t bit = 1;
    while (bit * 2 <= size_t(m_pieceCount))
        bit *= 2;
    for (; bit; bit /= 2)
        if (at + bit <= size_t(m_pieceCount) && m_untaken[at + bit] <= b) {
            at += bit;
            b -= m_untaken[at];
        }
    const size_t index = at;
    m_taken[index] = 1;
    for (size_t i = index + 1; i <= size_t(m_pieceCount); i += i & (~i + 1))
        m_untaken[i] -= 1;
    m_walk.column = int32_t(index) % m_columns;
    m_walk.row = int32_t(index) / m_columns;
}

void RKJigsawTransitionBlock::DrawStencils()
{
    const int32_t pw = m_pieceWidth, ph = m_pieceHeight, hw = m_halfWidth, hh = m_halfHeight;
    // The tab curve in hundred-and-twentieths across the edge and
    // two-hundredths along it.
    static const int32_t kAlong[6] = {85, 93, 114, 113, 137, 133};
    static const int32_t kAcross[5] = {22, 69, 39, 37, 30};
    for (int32_t vertical = 0; vertical < 2; ++vertical) {
        IRKAlphaSurface* plane = vertical ? m_verticalStencil.Get() : m_horizontalStencil.Get();
        if (!plane)
            continue;
        RKSurfaceDCScope scope(plane, 0);
        RKGfxDC* dc = scope.Get();
        if (!dc)
            continue;
        RKPoint curve[13];
        RKPoint outline[4];
        if (vertical) {
            curve[0] = RKPoint(hw, 0);
            for (int i = 0; i < 5; ++i)
                curve[i + 1] = RKPoint(pw * kAlong[i] / 200, ph * kAcross[i] / 120);
            curve[6] = RKPoint(pw * kAlong[5] / 200, hh);
            for (int i = 0; i < 5; ++i)
                curve[7 + i] = RKPoint(curve[5 - i].x, ph - curve[5 - i].y);
            curve[12] = RKPoint(hw, ph);
            outline[0] = RKPoint(hw, ph), outline[1] = RKPoint(0, ph), outline[2] = RKPoint(0, 0),
            outline[3] = RKPoint(hw, 0);
        } else {
            curve[0] = RKPoint(0, hh);
            for (int i = 0; i < 5; ++i)
                curve[i + 1] = RKPoint(pw * kAcross[i] / 120, ph * kAlong[i] / 200);
            curve[6] = RKPoint(hw, ph * kAlong[5] / 200);
            for (int i = 0; i < 5; ++i)
                curve[7 + i] = RKPoint(pw - curve[5 - i].x, curve[5 - i].y);
            curve[12] = RKPoint(pw, hh);
            outline[0] = RKPoint(pw, hh), outline[1] = RKPoint(pw, 0), outline[2] = RKPoint(0, 0),
            outline[3] = RKPoint(0, hh);
        }
        dc->FillRect(RKRect(0, 0, pw, ph), 0);
        dc->SetBrushColour(0xFFFFFF);
        dc->SetPen(1, 0xFFFFFF, RKSYS_PS_SOLID);
        dc->PolyBezier(curve, 13);
        dc->Polyline(outline, 4);
        dc->FloodFill(RKPoint(1, 1), 0xFFFFFF);
    }
}

bool RKJigsawTransitionBlock::RightHasTab(int32_t column, int32_t row) const
{
    return (m_tabWords[size_t(2 * row)] >> (column % 32)) & 1;
}

bool RKJigsawTransitionBlock::BottomHasTab(int32_t column, int32_t row) const
{
    return (m_tabWords[size_t(2 * row + 1)] >> (column % 32)) & 1;
}

RKRect RKJigsawTransitionBlock::GetPieceRect(int32_t column, int32_t row) const
{
    const int64_t left = int64_t(m_newArea.left) + int64_t(column) * m_pieceWidth - m_halfWidth;
    const int64_t top = int64_t(m_newArea.top) + int64_t(row) * m_pieceHeight - m_halfHeight;
    return RKRect(int32_t(left), int32_t(top), int32_t(left + 2 * m_pieceWidth), int32_t(top + 2 * m_pieceHeight));
}

void RKJigsawTransitionBlock::DrawPlainPiece(int32_t c, int32_t r, IRKAlphaSurface* plane)
{
    // What the stencils would carve with straight edges: the cell, and on
    // each side without a neighbour the margin of the piece; a corner of the
    // margin stays unless both sides beside it have neighbours.
    const RKRect piece = GetPieceRect(c, r);
    const bool inner[4] = {c != 0, r != 0, c != m_columns - 1, r != m_rows - 1}; // left, top, right, bottom
    const int64_t xs[4] = {piece.left, int64_t(piece.left) + m_halfWidth,
                           int64_t(piece.left) + m_halfWidth + m_pieceWidth, piece.right};
    const int64_t ys[4] = {piece.top, int64_t(piece.top) + m_halfHeight,
                           int64_t(piece.top) + m_halfHeight + m_pieceHeight, piece.bottom};
    RKSurfaceDCScope planeScope(plane, 0);
    RKSysDC* into = planeScope.Get() ? planeScope.Get()->GetHDC() : nullptr;
    if (!into)
        return;
    const RKRect& onto = plane->GetRect();
    for (int32_t j = 0; j < 3; ++j)
        for (int32_t i = 0; i < 3; ++i) {
            const bool leftOut = i == 0 && inner[0], rightOut = i == 2 && inner[2];
            const bool topOut = j == 0 && inner[1], bottomOut = j == 2 && inner[3];
            const bool corner = i != 1 && j != 1;
            if (corner ? (leftOut || rightOut) && (topOut || bottomOut) : leftOut || rightOut || topOut || bottomOut)
                continue;
            RKRect part{int32_t(xs[i]), int32_t(ys[j]), int32_t(xs[i + 1]), int32_t(ys[j + 1])};
            if (!part.Intersect(onto))
                continue;
            into->PatBlt(part.left - onto.left, part.top - onto.top, part.Width(), part.Height(), RKSYS_WHITENESS);
        }
}

void RKJigsawTransitionBlock::DrawPiece(int32_t c, int32_t r, IRKAlphaSurface* plane)
{
    if (!plane || c < 0 || c >= m_columns || r < 0 || r >= m_rows)
        return;
    if (m_plain) {
        DrawPlainPiece(c, r, plane);
        return;
    }
    if (!m_scratch || !m_horizontalStencil || !m_verticalStencil)
        return;
    // A piece wholly outside the mask (rows or columns rounded up past the
    // area) leaves it as it is.
    RKRect onPlane = GetPieceRect(c, r);
    if (!onPlane.Intersect(plane->GetRect()))
        return;
    const int32_t pw = m_pieceWidth, ph = m_pieceHeight, hw = m_halfWidth, hh = m_halfHeight;
    RKSurfaceDCScope scratchScope(m_scratch.Get(), 0), verticalScope(m_verticalStencil.Get(), 0),
        horizontalScope(m_horizontalStencil.Get(), 0), planeScope(plane, 0);
    if (!scratchScope.Get() || !verticalScope.Get() || !horizontalScope.Get() || !planeScope.Get())
        return;
    RKSysDC* s = scratchScope.Get()->GetHDC();
    const RKSysDC* v = verticalScope.Get()->GetHDC();
    const RKSysDC* h = horizontalScope.Get()->GetHDC();
    RKSysDC* into = planeScope.Get()->GetHDC();
    if (!s || !v || !h || !into)
        return;
    s->PatBlt(0, 0, 2 * pw, 2 * ph, RKSYS_WHITENESS);
    const bool left = c != 0, right = c != m_columns - 1, top = r != 0, bottom = r != m_rows - 1;
    if (left && top)
        s->PatBlt(0, 0, hw, hh, RKSYS_BLACKNESS);
    if (right && top)
        s->PatBlt(2 * pw - hw, 0, hw, hh, RKSYS_BLACKNESS);
    if (left && bottom)
        s->PatBlt(0, 2 * ph - hh, hw, hh, RKSYS_BLACKNESS);
    if (right && bottom)
        s->PatBlt(2 * pw - hw, 2 * ph - hh, hw, hh, RKSYS_BLACKNESS);
    // Mirrored stencils come from negative source extents.
    if (left) {
        if (!RightHasTab(c - 1, r))
            s->StretchBlt(0, hh, pw, ph, v, pw - 1, 0, -pw, ph, RKSYS_SRCAND);
        else
            s->BitBlt(0, hh, pw, ph, v, 0, 0, kJigsawAndNot);
    }
    if (right) {
        if (RightHasTab(c, r))
            s->BitBlt(pw, hh, pw, ph, v, 0, 0, RKSYS_SRCAND);
        else
            s->StretchBlt(pw, hh, pw, ph, v, pw - 1, 0, -pw, ph, kJigsawAndNot);
    }
    if (top) {
        if (!BottomHasTab(c, r - 1))
            s->StretchBlt(hw, 0, pw, ph, h, 0, ph - 1, pw, -ph, RKSYS_SRCAND);
        else
            s->BitBlt(hw, 0, pw, ph, h, 0, 0, kJigsawAndNot);
    }
    if (bottom) {
        if (BottomHasTab(c, r))
            s->BitBlt(hw, ph, pw, ph, h, 0, 0, RKSYS_SRCAND);
        else
            s->StretchBlt(hw, ph, pw, ph, h, 0, ph - 1, pw, -ph, kJigsawAndNot);
    }
    const RKRect piece = GetPieceRect(c, r);
    const RKRect& onto = plane->GetRect();
    into->BitBlt(piece.left - onto.left, piece.top - onto.top, 2 * pw, 2 * ph, s, 0, 0, RKSYS_SRCPAINT);
}

bool RKJigsawTransitionBlock::Update(uint32_t time)
{
    const uint32_t start = uint32_t(m_startTime), end = uint32_t(m_endTime);
    if (time < start)
        return true;
    if (uint32_t(m_currentTime) > end) {
        InvalidateThroughSession(m_newArea);
        m_finished = true;
        return false;
    }
    m_currentTime = int32_t(time);
    const uint32_t t = std::min(time, end);
    if (end == start)
        return false;
    const uint32_t due = uint32_t(uint64_t(t - start) * uint32_t(m_pieceCount) / (end - start));
    bool revealed = false;
    while (m_piecesRevealed < m_pieceCount && uint32_t(m_piecesRevealed) < due) {
        ++m_piecesRevealed;
        const int32_t c = m_walk.column, r = m_walk.row;
        if (m_walk.Inside(c, r)) {
            m_revealOrder.push_back(r * m_columns + c);
            DrawPiece(c, r, m_mask.Get());
            InvalidateThroughSession(GetPieceRect(c, r));
            revealed = true;
        }
        Advance();
    }
    if (revealed)
        InvalidateThroughSession(m_newArea);
    return true;
}
