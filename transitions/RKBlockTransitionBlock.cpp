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
    const int32_t c = m_columns;
    if (m_walk.Place(m_pattern, m_columns, m_rows)) {
        // A sweep or a spiral.
    } else if (m_pattern == 10) {
        m_order.resize(size_t(m_cellCount));
        for (int32_t i = 0; i < m_cellCount; ++i)
            m_order[size_t(i)] = i;
        for (int32_t p = m_cellCount - 1; p >= 0; --p)
            std::swap(m_order[size_t(p)], m_order[size_t(RKRand() % m_cellCount)]);
        if (m_cellCount > 0) {
            m_walk.column = m_order[0] % c;
            m_walk.row = m_order[0] / c;
        }
    } else {
        // An unknown order switches only its first cell, the top-left one:
        // its walk never moves.
        m_walk.column = 0, m_walk.row = 0;
        m_walk.stepX = 0, m_walk.stepY = 0;
    }
    if (!Inside(m_walk.column, m_walk.row))
        m_walk.column = 0, m_walk.row = 0;
}

void RKBlockTransitionBlock::Step()
{
    const int32_t column = m_walk.column, row = m_walk.row;
    if (Inside(column, row)) {
        Cell& cell = m_cells[size_t(row * m_columns + column)];
        if (!cell.revealed) {
            cell.revealed = true;
            m_switched.push_back(row * m_columns + column);
        }
        InvalidateThroughSession(cell.rect + RKPoint(m_newArea.left, m_newArea.top));
    }
    if (m_pattern == 10) {
        if (m_revealedCount < m_cellCount) {
            m_walk.column = m_order[size_t(m_revealedCount)] % m_columns;
            m_walk.row = m_order[size_t(m_revealedCount)] / m_columns;
        }
    } else {
        m_walk.Advance();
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
