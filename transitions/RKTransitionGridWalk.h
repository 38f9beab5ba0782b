#pragma once
// The cursor that visits the cells of a grid in the ordered ways the grid
// transitions share: snaking sweeps in four directions (0, 2, 4, 6),
// diagonal zig-zags from the four corners (1, 3, 5, 7), an inward spiral (8)
// and an outward spiral from the centre (9).
#include <cstdint>

struct RKTransitionGridWalk {
    // Places the cursor for an order of 0 to 9 on a grid; false for others.
    bool Place(int32_t order, int32_t columns, int32_t rows);
    // Moves the cursor on after its cell was visited.
    void Advance();
    bool Inside(int32_t c, int32_t r) const { return c >= 0 && c < columns && r >= 0 && r < rows; }

    int32_t order = 0;
    int32_t columns = 0, rows = 0;
    int32_t column = 0, row = 0;
    int32_t stepX = 0, stepY = 0;
    int32_t advanceX = 0, advanceY = 0;
    // The spirals' turning bounds.
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};
