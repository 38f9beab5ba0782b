#include "transitions/RKTransitionGridWalk.h"

bool RKTransitionGridWalk::Place(int32_t walkOrder, int32_t c, int32_t r)
{
    static const int32_t kAdvance[8][2] = {{0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}};
    order = walkOrder;
    columns = c;
    rows = r;
    if (order >= 0 && order <= 7) {
        advanceX = kAdvance[order][0];
        advanceY = kAdvance[order][1];
        stepX = -advanceY;
        stepY = advanceX;
        column = advanceX == 1 ? 0 : advanceX == -1 ? c - 1 : (stepX == 1 ? 0 : c - 1);
        row = advanceY == 1 ? 0 : advanceY == -1 ? r - 1 : (stepY == 1 ? 0 : r - 1);
    } else if (order == 8) {
        column = 0, row = 0;
        stepX = 0, stepY = 1;
        left = 1, right = c - 1, top = 0, bottom = r - 1;
    } else if (order == 9) {
        if (r < c) {
            row = (r - 1) >> 1;
            top = row - 1;
            bottom = row + 1;
            if (r & 1) {
                column = c - ((r + 1) >> 1);
                stepX = -1, stepY = 0;
                left = ((r + 1) >> 1) - 1;
                right = column + 1;
            } else {
                column = r >> 1;
                stepX = 1, stepY = 0;
                left = (r >> 1) - 1;
                right = c - (r >> 1);
            }
        } else {
            column = c >> 1;
            left = (c >> 1) - 1;
            right = (c >> 1) + 1;
            if ((c & 1) == 0) {
                row = (c - 2) >> 1;
                stepX = 0, stepY = 1;
                top = row - 1;
                bottom = r - row - 1;
            } else {
                row = r - ((c + 1) >> 1);
                stepX = 0, stepY = -1;
                top = ((c + 1) >> 1) - 2;
                bottom = row + 1;
            }
        }
    } else {
        return false;
    }
    return true;
}

void RKTransitionGridWalk::Advance()
{
    const int32_t p = order;
    if (p == 0 || p == 2 || p == 4 || p == 6) {
        column += stepX, row += stepY;
        if (!Inside(column, row)) {
            column += advanceX - stepX;
            row += advanceY - stepY;
            stepX = -stepX, stepY = -stepY;
        }
    } else if (p == 1 || p == 3 || p == 5 || p == 7) {
        column += stepX, row += stepY;
        if (column < 0 || column >= columns) {
            column -= stepX;
            row += advanceY - stepY;
            if (row < 0 || row >= rows) {
                column += advanceX;
                row -= advanceY;
            }
            stepX = -stepX, stepY = -stepY;
        }
        if (row < 0 || row >= rows) {
            column += advanceX - stepX;
            row -= stepY;
            if (column < 0 || column >= columns) {
                column -= advanceX;
                row += advanceY;
            }
            stepX = -stepX, stepY = -stepY;
        }
        if (!Inside(column, row))
            column = 0, row = 0;
    } else if (p == 8 || p == 9) {
        // The turn is judged where the cursor stands, before it moves: a
        // one-row grid turns at once and runs along its row.
        const int32_t d = p == 8 ? 1 : -1;
        bool turn = false;
        if (stepX < 0 && column == left)
            left += d, turn = true;
        if (stepX > 0 && column == right)
            right -= d, turn = true;
        if (stepY < 0 && row == top)
            top += d, turn = true;
        if (stepY > 0 && row == bottom)
            bottom -= d, turn = true;
        if (turn) {
            const int32_t sx = stepX, sy = stepY;
            if (p == 8)
                stepX = sy, stepY = -sx;
            else
                stepX = -sy, stepY = sx;
        }
        column += stepX, row += stepY;
    }
}
