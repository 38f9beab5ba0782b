#pragma once
// Uncovers the incoming picture a few pixels, lines or columns at a time:
// a random dissolve in 16 x 16 cells, a lattice of every eighth column and
// row, or interlaced lines, written into the reveal mask.
#include <cstdint>
#include <vector>

#include "rklib2/RKGfxLib2/IRKPixelTransitionBlock.h"
#include "transitions/RKMaskedRevealTransitionBlock.h"

class RKGfxPixelBuffer;

class RKPixelTransitionBlock : public virtual RKMaskedRevealTransitionBlock, public virtual IRKPixelTransitionBlock {
public:
    bool QueryInterface(RKREFIID iid, void** out) override;

    void Begin(const RKRect& oldRect, const RKRect& newRect, int32_t kind) override;
    bool Update(uint32_t elapsed) override;

    void SetPattern(const int32_t* pattern) override
    {
        if (pattern)
            m_pattern = *pattern;
    }

    // For tests.
    uint32_t GetStepsDone() const { return m_stepsDone; }
    uint32_t GetTotalSteps() const { return m_totalSteps; }
    const std::vector<int32_t>& GetCellOffsets() const { return m_cellOffsets; }

private:
    void ApplyPattern(uint32_t t);
    void Step(RKGfxPixelBuffer& mask);
    void SetColumn(RKGfxPixelBuffer& mask, int32_t x);
    void SetRow(RKGfxPixelBuffer& mask, int32_t y);

    int32_t m_pattern = 0;
    int32_t m_width = 0, m_height = 0;
    uint32_t m_stepsDone = 0;
    uint32_t m_totalSteps = 0;
    std::vector<int32_t> m_cellOffsets;
    int32_t m_nextColumn = 0, m_nextRow = 0;
    int32_t m_columnsTurn = 1;
};

IRKUnknown* RKCreatePixelTransitionBlock(void*);
