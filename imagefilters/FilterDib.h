#pragma once
// Packed bitmaps as the readers make them and the writers take them: a
// BITMAPINFOHEADER, the colour table and bottom-up rows padded to 4 bytes,
// in one movable global memory block.
#include <cstddef>
#include <cstdint>

#include "platform/RKSysBitmapInfo.h"
#include "platform/RKSysGlobalMemory.h"

struct FilterDibLayout {
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t bitCount = 0;
    uint32_t colours = 0;   // colour-table entries
    size_t stride = 0;      // bytes per row, a multiple of 4
    size_t bitsOffset = 0;  // 40 + 4 x colours
    size_t totalSize = 0;
};

// The layout of a bitmap; false when it would exceed FilterMaxImageBytes().
bool FilterPlanDib(uint32_t width, uint32_t height, uint16_t bitCount, uint32_t colours, FilterDibLayout& layout);

// A zero-filled movable block for the layout with its header filled (size
// 40, 1 plane, no compression, the image size, no resolution, colours used
// and important = coloursUsed), locked: *base receives the address. Null
// when the memory cannot be had.
RKSysHGLOBAL FilterAllocDib(const FilterDibLayout& layout, uint32_t coloursUsed, uint8_t** base);
// The same with the rows' bytes left as they come: for a reader that writes
// or clears every row itself. Header, colour table and what follows the
// rows are zero as above.
RKSysHGLOBAL FilterAllocDibRowsUnset(const FilterDibLayout& layout, uint32_t coloursUsed, uint8_t** base);

// A locked view of a caller's packed bitmap, checked against the block's
// real size: the header's fields and the rows must lie inside the block.
class FilterDibView {
public:
    FilterDibView() = default;
    ~FilterDibView();
    FilterDibView(const FilterDibView&) = delete;
    FilterDibView& operator=(const FilterDibView&) = delete;

    // Locks the block; false (and nothing held) when it cannot be locked.
    bool Lock(RKSysHGLOBAL dib);
    // True when the header and the rows it announces fit the block.
    bool Valid() const { return m_valid; }
    void Unlock();

    const RKSysBitmapInfoHeader& Header() const { return m_header; }
    uint32_t Width() const { return m_width; }
    uint32_t Height() const { return m_height; }
    bool BottomUp() const { return m_bottomUp; }
    uint32_t ColourCount() const { return m_colours; } // entries in the table
    const RKSysRGBQuad* Colour(uint32_t index) const; // null past the table
    size_t Stride() const { return m_stride; }
    // Row y of memory order (0 is the first row stored).
    const uint8_t* StoredRow(uint32_t y) const { return m_bits + m_stride * y; }

private:
    RKSysHGLOBAL m_dib = nullptr;
    const uint8_t* m_base = nullptr;
    const uint8_t* m_bits = nullptr;
    RKSysBitmapInfoHeader m_header{};
    uint32_t m_width = 0, m_height = 0, m_colours = 0;
    size_t m_stride = 0;
    bool m_bottomUp = true;
    bool m_valid = false;
};
