#include "transitions/RKPixelTransitionBlock.h"

#include <algorithm>
#include <cstring>

#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxLib2/RKGfxSurfaceLock.h"
#include "rklib2/RKUtil2/RKRand.h"

IRKUnknown* RKCreatePixelTransitionBlock(void*)
{
    return static_cast<IRKTransitionBlock*>(new RKPixelTransitionBlock);
}

bool RKPixelTransitionBlock::QueryInterface(RKREFIID iid, void** out)
{
    if (!out)
        return false;
    if (IsEqualGUID(iid, IID_IRKPixelTransitionBlock))
        return Answer(static_cast<IRKPixelTransitionBlock*>(this), out);
    return RKMaskedRevealTransitionBlock::QueryInterface(iid, out);
}

void RKPixelTransitionBlock::Begin(const RKRect& oldRect, const RKRect& newRect, int32_t kind)
{
    // The base's Begin steps to the start time before the totals are set:
    // nothing is due then.
    m_totalSteps = 0;
    m_stepsDone = 0;
    RKMaskedRevealTransitionBlock::Begin(oldRect, newRect, kind);
    m_width = std::max(m_newArea.Width(), 0);
    m_height = std::max(m_newArea.Height(), 0);
    m_stepsDone = 0;
    m_totalSteps = uint32_t(m_width) * uint32_t(m_height);
    m_cellOffsets.clear();
    if (m_pattern == 0) {
        // One offset a cell, only for an area a mask could be made for.
        if (m_mask) {
            const int64_t cells = (int64_t(m_width) + 15) / 16 * ((int64_t(m_height) + 15) / 16);
            m_cellOffsets.resize(size_t(cells));
            for (int32_t& r : m_cellOffsets)
                r = RKRand() & 0xFF;
        }
        m_totalSteps = 256;
    } else if (m_pattern == 1) {
        m_totalSteps = 16;
    } else if (m_pattern == 2) {
        m_totalSteps = uint32_t(m_width) + uint32_t(m_height);
        m_nextColumn = 0;
        m_nextRow = 0;
        m_columnsTurn = 1;
    }
}

bool RKPixelTransitionBlock::Update(uint32_t time)
{
    uint32_t t = 0;
    if (const StepOpening opening = OpenStep(time, t, false); opening != kStep)
        return opening == kBeforeStart;
    ApplyPattern(t);
    InvalidateThroughSession(m_newArea);
    return true;
}

void RKPixelTransitionBlock::ApplyPattern(uint32_t t)
{
    if (!m_mask || m_pattern < 0 || m_pattern > 2 || m_totalSteps == 0 || m_width <= 0 || m_height <= 0)
        return;
    const uint32_t start = uint32_t(m_startTime), end = uint32_t(m_endTime);
    // No span to divide by: everything at once.
    const uint64_t due = end == start ? m_totalSteps
                                      : uint64_t(t - start) * m_totalSteps / uint64_t(end - start);
    if (m_stepsDone >= m_totalSteps || m_stepsDone >= due)
        return;
    // The mask covers the new area, the old area's twin in size.
    RKGfxSurfaceLock lock(m_mask.Get(), m_maskRect, 0, 0);
    RKGfxPixelBuffer* bits = lock.GetBits();
    if (!bits)
        return;
    while (m_stepsDone < m_totalSteps && m_stepsDone < due) {
        Step(*bits);
        ++m_stepsDone;
    }
}

namespace {

void SetPixel(RKGfxPixelBuffer& mask, const RKRect& area, int32_t x, int32_t y)
{
    if (mask.BitsPerPixel() == 1) {
        int32_t bit = 0;
        uint8_t* p = mask.GetBitAddress(area.left + x, area.top + y, &bit);
        *p = uint8_t(*p | (1u << bit));
    } else {
        *mask.GetPixelAddress(area.left + x, area.top + y) = 255;
    }
}

} // namespace

void RKPixelTransitionBlock::SetColumn(RKGfxPixelBuffer& mask, int32_t x)
{
    if (x < 0 || x >= m_width)
        return;
    for (int32_t y = 0; y < m_height; ++y)
        SetPixel(mask, m_maskRect, x, y);
}

void RKPixelTransitionBlock::SetRow(RKGfxPixelBuffer& mask, int32_t y)
{
    if (y < 0 || y >= m_height)
        return;
    if (mask.BitsPerPixel() == 1) {
        for (int32_t x = 0; x < m_width; ++x)
            SetPixel(mask, m_maskRect, x, y);
        return;
    }
    std::memset(mask.GetPixelAddress(m_maskRect.left, m_maskRect.top + y), 255, size_t(m_width));
}

void RKPixelTransitionBlock::Step(RKGfxPixelBuffer& mask)
{
    if (m_pattern == 0) {
        const int32_t n = (m_width + 15) / 16;
        for (size_t i = 0; i < m_cellOffsets.size(); ++i) {
            int32_t& r = m_cellOffsets[i];
            const int32_t x = 16 * int32_t(i % size_t(n)) + (r % 16), y = 16 * int32_t(i / size_t(n)) + (r / 16);
            if (x < m_width && y < m_height)
                SetPixel(mask, m_maskRect, x, y);
            r = (r + 67) % 256;
        }
    } else if (m_pattern == 1) {
        const uint32_t k = m_stepsDone;
        if ((k & 1) == 0) {
            for (int32_t x = int32_t(k / 2); x < m_width; x += 8)
                SetColumn(mask, x);
        } else {
            for (int32_t y = int32_t((k - 1) / 2); y < m_height; y += 8)
                SetRow(mask, y);
        }
    } else if (m_columnsTurn) {
        SetColumn(mask, m_nextColumn);
        m_nextColumn += 8;
        if (m_nextColumn >= m_width) {
            m_nextColumn = m_nextColumn % 8 + 1;
            m_columnsTurn = 0;
        }
    } else {
        SetRow(mask, m_nextRow);
        m_nextRow += 8;
        if (m_nextRow >= m_height) {
            m_nextRow = m_nextRow % 8 + 1;
            m_columnsTurn = 1;
        }
    }
}
