#include "transitions/RKBlockTransitionBlock.h"

#include <algorithm>

#include "rklib2/RKGfxUtil/RKGfxRegion.h"
#include "rklib2/RKUtil2/RKRand.h"

IRKUnknown* RKCreateBlockTransitionBlock(void*)
{
    return static_cast<IRKTransitionBlock*>(new RKBlockTransitionBlock);
}

bool RKBlockTransitionBlock::QueryInterface(RKREFIID iid, void** out)
{
    if (!out)
        return false;
    if (IsEqualGUID(iid, IID_IRKBlockTransitionBlock))
        return Answer(static_cast<IRKBlockTransitionBlock*>(this), out);
    return RKSimpleTransitionBlock::QueryInterface(iid, out);
}

void RKBlockTransitionBlock::SetGrid(int32_t columns, int32_t rows)
{
    m_columns = columns;
    m_rows = rows;
    const int64_t count = int64_t(columns) * rows;
    // A grid of no cells, or of more than the limit, switches nothing.
    m_cellCount = (columns < 1 || rows < 1 || count > kMaxCells) ? 0 : int32_t(count);
    if (int64_t(m_cells.size()) < m_cellCount)
        m_cells.assign(size_t(m_cellCount), Cell{});
}

void RKBlockTransitionBlock::SetPattern(const int32_t* pattern)
{
    if (pattern)
        m_pattern = *pattern;
}

void RKBlockTransitionBlock::SetRects(const RKRect& oldRect, const RKRect& newRect)
{
    RKTransitionBlock::SetRects(oldRect, newRect);
    const int64_t w = m_oldArea.Width(), h = m_oldArea.Height();
    for (int32_t i = 0; i < m_cellCount; ++i) {
        const int32_t column = i % m_columns, row = i / m_columns;
        m_cells[size_t(i)].rect = RKRect(int32_t(w * column / m_columns), int32_t(h * row / m_rows),
                                         int32_t(w * (column + 1) / m_columns), int32_t(h * (row + 1) / m_rows));
    }
}

void RKBlockTransitionBlock::SetKind(int32_t kind)
{
    m_reversed = kind == 2 || kind == 16;
    RKSimpleTransitionBlock::SetKind(kind);
}

void RKBlockTransitionBlock::Begin(const RKRect& oldRect, const RKRect& newRect, int32_t kind)
{
    for (int32_t i = 0; i < m_cellCount; ++i)
        m_cells[size_t(i)].revealed = false;
    m_revealedCount = 0;
    m_switched.clear();
    RKSimpleTransitionBlock::Begin(oldRect, newRect, kind);
    PlaceCursor();
}

void RKBlockTransitionBlock::PlaceCursor()
{
    static const int32_t kAdvance[8][2] = {{0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}};
    const int32_t c = m_columns, r = m_rows;
    if (m_pattern >= 0 && m_pattern <= 7) {
        m_advanceX = kAdvance[m_pattern][0];
        m_advanceY = kAdvance[m_pattern][1];
        m_stepX = -m_advanceY;
        m_stepY = m_advanceX;
        m_column = m_advanceX == 1 ? 0 : m_advanceX == -1 ? c - 1 : (m_stepX == 1 ? 0 : c - 1);
        m_row = m_advanceY == 1 ? 0 : m_advanceY == -1 ? r - 1 : (m_stepY == 1 ? 0 : r - 1);
    } else if (m_pattern == 8) {
        m_column = 0, m_row = 0;
        m_stepX = 0, m_stepY = 1;
        m_left = 1, m_right = c - 1, m_top = 0, m_bottom = r - 1;
    } else if (m_pattern == 9) {
        if (r < c) {
            m_row = (r - 1) >> 1;
            m_top = m_row - 1;
            m_bottom = m_row + 1;
            if (r & 1) {
                m_column = c - ((r + 1) >> 1);
                m_stepX = -1, m_stepY = 0;
                m_left = ((r + 1) >> 1) - 1;
                m_right = m_column + 1;
            } else {
                m_column = r >> 1;
                m_stepX = 1, m_stepY = 0;
                m_left = (r >> 1) - 1;
                m_right = c - (r >> 1);
            }
        } else {
            m_column = c >> 1;
            m_left = (c >> 1) - 1;
            m_right = (c >> 1) + 1;
            if ((c & 1) == 0) {
                m_row = (c - 2) >> 1;
                m_stepX = 0, m_stepY = 1;
                m_top = m_row - 1;
                m_bottom = r - m_row - 1;
            } else {
                m_row = r - ((c + 1) >> 1);
                m_stepX = 0, m_stepY = -1;
                m_top = ((c + 1) >> 1) - 2;
                m_bottom = m_row + 1;
            }
        }
    } else if (m_pattern == 10) {
        m_order.resize(size_t(m_cellCount));
        for (int32_t i = 0; i < m_cellCount; ++i)
            m_order[size_t(i)] = i;
        for (int32_t p = m_cellCount - 1; p >= 0; --p)
            std::swap(m_order[size_t(p)], m_order[size_t(RKRand() % m_cellCount)]);
        if (m_cellCount > 0) {
            m_column = m_order[0] % c;
            m_row = m_order[0] / c;
        }
    } else {
        // An unknown order switches only its first cell, the top-left one.
        m_column = 0, m_row = 0;
        m_stepX = 0, m_stepY = 0;
    }
    if (!Inside(m_column, m_row))
        m_column = 0, m_row = 0;
}

void RKBlockTransitionBlock::Step()
{
    if (Inside(m_column, m_row)) {
        Cell& cell = m_cells[size_t(m_row * m_columns + m_column)];
        if (!cell.revealed) {
            cell.revealed = true;
            m_switched.push_back(m_row * m_columns + m_column);
        }
        InvalidateThroughSession(cell.rect + RKPoint(m_newArea.left, m_newArea.top));
    }
    const int32_t p = m_pattern;
    if (p == 0 || p == 2 || p == 4 || p == 6) {
        m_column += m_stepX, m_row += m_stepY;
        if (!Inside(m_column, m_row)) {
            m_column += m_advanceX - m_stepX;
            m_row += m_advanceY - m_stepY;
            m_stepX = -m_stepX, m_stepY = -m_stepY;
        }
    } else if (p == 1 || p == 3 || p == 5 || p == 7) {
        m_column += m_stepX, m_row += m_stepY;
        if (m_column < 0 || m_column >= m_columns) {
            m_column -= m_stepX;
            m_row += m_advanceY - m_stepY;
            if (m_row < 0 || m_row >= m_rows) {
                m_column += m_advanceX;
                m_row -= m_advanceY;
            }
            m_stepX = -m_stepX, m_stepY = -m_stepY;
        }
        if (m_row < 0 || m_row >= m_rows) {
            m_column += m_advanceX - m_stepX;
            m_row -= m_stepY;
            if (m_column < 0 || m_column >= m_columns) {
                m_column -= m_advanceX;
                m_row += m_advanceY;
            }
            m_stepX = -m_stepX, m_stepY = -m_stepY;
        }
        if (!Inside(m_column, m_row))
            m_column = 0, m_row = 0;
    } else if (p == 8 || p == 9) {
        // The turn is judged where the cursor stands, before it moves: a
        // one-row grid turns at once and runs along its row.
        const int32_t d = p == 8 ? 1 : -1;
        bool turn = false;
        if (m_stepX < 0 && m_column == m_left)
            m_left += d, turn = true;
        if (m_stepX > 0 && m_column == m_right)
            m_right -= d, turn = true;
        if (m_stepY < 0 && m_row == m_top)
            m_top += d, turn = true;
        if (m_stepY > 0 && m_row == m_bottom)
            m_bottom -= d, turn = true;
        if (turn) {
            const int32_t sx = m_stepX, sy = m_stepY;
            if (p == 8)
                m_stepX = sy, m_stepY = -sx;
            else
                m_stepX = -sy, m_stepY = sx;
        }
        m_column += m_stepX, m_row += m_stepY;
    } else if (p == 10) {
        if (m_revealedCount < m_cellCount) {
            m_column = m_order[size_t(m_revealedCount)] % m_columns;
            m_row = m_order[size_t(m_revealedCount)] / m_columns;
        }
    }
}

bool RKBlockTransitionBlock::Update(uint32_t t)
{
    uint32_t clamped = 0;
    if (const StepOpening opening = OpenStep(t, clamped); opening != kStep)
        return opening == kBeforeStart;
    const uint32_t start = uint32_t(m_startTime), end = uint32_t(m_endTime);
    if (end == start) {
        // No span to divide by: the end state at once.
        for (int32_t i = 0; i < m_cellCount; ++i)
            m_cells[size_t(i)].revealed = true;
        m_revealedCount = m_cellCount;
        InvalidateThroughSession(m_newArea);
        return true;
    }
    const uint64_t due = uint64_t(clamped - start) * uint64_t(m_cellCount) / uint64_t(end - start);
    while (m_revealedCount < m_cellCount && uint64_t(m_revealedCount) < due) {
        ++m_revealedCount;
        Step();
    }
    return true;
}

void RKBlockTransitionBlock::Draw(IRKGfxSurface* picture, IRKGfxSurface*, IRKGfxDrawTarget* target,
                                  const RKGfxRegion& region, bool behind)
{
    if (!picture || !target)
        return;
    RKGfxRegion clip(region);
    if (m_clipToArea)
        clip.ClipToRect(m_newArea);
    const int32_t opacity = SessionOpacity();
    bool wantRevealed = !behind;
    if (m_reversed)
        wantRevealed = !wantRevealed;
    const RKPoint offset(m_newArea.left - m_oldArea.left, m_newArea.top - m_oldArea.top);
    // Only cells with pixels on the target are drawn: a grid far larger
    // than the window would otherwise cost a call per cell off screen.
    RKRect bounds = clip.GetBounds();
    if (!bounds.Intersect(target->GetRect()))
        return;
    for (int32_t i = 0; i < m_cellCount; ++i) {
        const Cell& cell = m_cells[size_t(i)];
        if (cell.revealed != wantRevealed)
            continue;
        const RKRect source = cell.rect + RKPoint(m_oldArea.left, m_oldArea.top);
        RKRect visible = source + offset;
        if (visible.Intersect(bounds))
            picture->DrawAt(target, source, offset, clip, opacity, 0);
    }
}
