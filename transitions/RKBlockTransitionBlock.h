#pragma once
// Divides the block's area into a grid and switches the cells from the
// outgoing to the incoming picture one at a time, in one of eleven orders.
#include <cstdint>
#include <vector>

#include "rklib2/RKGfxLib2/IRKBlockTransitionBlock.h"
#include "transitions/RKSimpleTransitionBlock.h"
#include "transitions/RKTransitionGridWalk.h"

class RKBlockTransitionBlock : public virtual RKSimpleTransitionBlock, public virtual IRKBlockTransitionBlock {
public:
    // More cells than this are refused (the grid then has none).
    static constexpr int64_t kMaxCells = int64_t(1) << 20;

    bool QueryInterface(RKREFIID iid, void** out) override;

    void Begin(const RKRect& oldRect, const RKRect& newRect, int32_t kind) override;
    void Draw(IRKGfxSurface* picture, IRKGfxSurface* other, IRKGfxDrawTarget* target, const RKGfxRegion& region,
              bool behind) override;
    bool Update(uint32_t elapsed) override;
    void SetRects(const RKRect& oldRect, const RKRect& newRect) override;
    void SetKind(int32_t kind) override;

    void SetGrid(int32_t columns, int32_t rows) override;
    void SetPattern(const int32_t* pattern) override;

    // For tests: the cells in the order they were switched this run.
    const std::vector<int32_t>& GetSwitchOrder() const { return m_switched; }
    int32_t GetRevealedCount() const { return m_revealedCount; }
    int32_t GetCellCount() const { return m_cellCount; }
    const RKRect& GetCellRect(int32_t index) const { return m_cells[size_t(index)].rect; }

private:
    struct Cell {
        RKRect rect;
        bool revealed = false;
    };
    void PlaceCursor();
    void Step();
    bool Inside(int32_t column, int32_t row) const
    {
        return column >= 0 && column < m_columns && row >= 0 && row < m_rows;
    }

    std::vector<Cell> m_cells;
    int32_t m_cellCount = 0;
    int32_t m_revealedCount = 0;
    int32_t m_columns = 0, m_rows = 0;
    int32_t m_pattern = 10;
    RKTransitionGridWalk m_walk;
    std::vector<int32_t> m_order;
    std::vector<int32_t> m_switched;
};

IRKUnknown* RKCreateBlockTransitionBlock(void*);
