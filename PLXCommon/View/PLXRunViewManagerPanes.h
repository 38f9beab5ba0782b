#pragma once
// One pane of the outer window: a copy of a node of the publication's view
// layout (a view by number, or a grid of rows x columns of panes) with its
// place in the outer window's client area and the splitters on its right
// and bottom.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/RKSysGdiTypes.h"
#include "rklib2/RKUtil2/RKRect.h"

class PLXViewLayout;

class PLXViewPane {
public:
    static constexpr uint32_t kSplitterRight = 0x1;
    static constexpr uint32_t kSplitterRightMoves = 0x2;
    static constexpr uint32_t kSplitterBelow = 0x4;
    static constexpr uint32_t kSplitterBelowMoves = 0x8;
    static constexpr int32_t kSplitterWidth = 6;
    static constexpr int32_t kNoView = -2;

    // The tree of panes over the layout node and its children.
    static std::unique_ptr<PLXViewPane> Build(const PLXViewLayout& node);

    bool IsGrid() const { return (flags & 0x1) != 0; }
    bool HoldsView() const { return (flags & 0x2) != 0; }
    PLXViewPane* GetChild(int32_t row, int32_t column) const;
    // Row and column of a child pane; false when it is not one.
    bool FindChild(const PLXViewPane* child, int32_t& row, int32_t& column) const;
    bool IsLaidOut() const { return rect.left != -1; }

    // From the layout node.
    uint32_t flags = 0;
    int16_t width = 0, height = 0;
    int32_t viewNumber = kNoView;
    int16_t rows = 0, columns = 0;
    std::vector<std::unique_ptr<PLXViewPane>> children; // rows x columns, row-major

    // Pane state.
    uint32_t paneFlags = 0;
    RKRect rect = RKRect(-1, 0, 0, 0);
    RKSysRect verticalSplitter{-1, 0, 0, 0};
    RKSysRect horizontalSplitter{-1, 0, 0, 0};
    bool heightFixed = false;
    bool widthFixed = false;
    PLXViewPane* parent = nullptr;
};

// Pane sizes and edges come from a file: sums and differences saturate at
// the ends of 32 bits instead of wrapping.
inline int32_t PLXPaneSum(int64_t a, int64_t b)
{
    const int64_t s = a + b;
    return s > INT32_MAX ? INT32_MAX : s < INT32_MIN ? INT32_MIN : int32_t(s);
}

// Sizes of columns (or rows) over the available space: fixed sizes total a,
// shares stored negated total c; see the layout rule.
void PLXDistributePaneSizes(std::vector<int32_t>& sizes, int32_t fixedTotal, int32_t available, int32_t shareTotal);
