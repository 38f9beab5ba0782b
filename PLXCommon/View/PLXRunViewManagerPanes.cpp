#include "PLXCommon/View/PLXRunViewManagerPanes.h"

#include "PLXCommon/Objects/PLXViewLayout.h"

namespace PLXRunViewManagerPanesImpl {

// The stored values are 16-bit, the areas 32-bit: products in 64 bits, the
// quotient back in 32 as the rule's truncating division gives it.
int32_t MulDiv(int32_t a, int32_t b, int32_t c)
{
    if (c == 0)
        return 0;
    return int32_t(int64_t(a) * int64_t(b) / int64_t(c));
}

std::unique_ptr<PLXViewPane> BuildPane(const PLXViewLayout& node, int32_t depth)
{
    auto pane = std::make_unique<PLXViewPane>();
    pane->flags = node.GetFlags();
    pane->width = node.GetWidth();
    pane->height = node.GetHeight();
    pane->viewNumber = node.IsView() ? node.GetViewNumber() : PLXViewPane::kNoView;
    const bool grid = node.IsGrid() && node.GetRows() > 0 && node.GetColumns() > 0 && depth < PLXViewLayout::kMaxDepth;
    pane->rows = grid ? node.GetRows() : 0;
    pane->columns = grid ? node.GetColumns() : 0;
    pane->children.resize(size_t(pane->rows) * size_t(pane->columns));
    if (!grid)
        return pane;
    for (int32_t i = 0; i < pane->rows; ++i)
        for (int32_t j = 0; j < pane->columns; ++j)
            if (const PLXViewLayout* child = node.GetChild(i, j)) {
                auto made = BuildPane(*child, depth + 1);
                made->parent = pane.get();
                pane->children[size_t(i) * pane->columns + j] = std::move(made);
            }
    // Splitter flags along row 0 and down column 0, from each pair of neighbours.
    for (int32_t j = 1; j < pane->columns; ++j) {
        PLXViewPane* r = pane->GetChild(0, j - 1);
        const PLXViewLayout* rl = node.GetChild(0, j - 1);
        const PLXViewLayout* sl = node.GetChild(0, j);
        if (!r || !rl || !sl)
            continue;
        if (rl->WantsVerticalSplitter() || sl->WantsVerticalSplitter())
            r->paneFlags |= PLXViewPane::kSplitterRight;
        if (rl->AllowsVerticalSplitterMove() && sl->AllowsVerticalSplitterMove())
            r->paneFlags |= PLXViewPane::kSplitterRightMoves;
    }
    for (int32_t i = 1; i < pane->rows; ++i) {
        PLXViewPane* q = pane->GetChild(i - 1, 0);
        const PLXViewLayout* ql = node.GetChild(i - 1, 0);
        const PLXViewLayout* sl = node.GetChild(i, 0);
        if (!q || !ql || !sl)
            continue;
        if (ql->WantsHorizontalSplitter() || sl->WantsHorizontalSplitter())
            q->paneFlags |= PLXViewPane::kSplitterBelow;
        if (ql->AllowsHorizontalSplitterMove() && sl->AllowsHorizontalSplitterMove())
            q->paneFlags |= PLXViewPane::kSplitterBelowMoves;
    }
    return pane;
}

} // namespace PLXRunViewManagerPanesImpl

std::unique_ptr<PLXViewPane> PLXViewPane::Build(const PLXViewLayout& node)
{
    return PLXRunViewManagerPanesImpl::BuildPane(node, 0);
}

PLXViewPane* PLXViewPane::GetChild(int32_t row, int32_t column) const
{
    if (row < 0 || column < 0 || row >= rows || column >= columns)
        return nullptr;
    return children[size_t(row) * size_t(columns) + size_t(column)].get();
}

bool PLXViewPane::FindChild(const PLXViewPane* child, int32_t& row, int32_t& column) const
{
    for (int32_t i = 0; i < rows; ++i)
        for (int32_t j = 0; j < columns; ++j)
            if (GetChild(i, j) == child) {
                row = i;
                column = j;
                return true;
            }
    return false;
}

void PLXDistributePaneSizes(std::vector<int32_t>& sizes, int32_t fixedTotal, int32_t available, int32_t shareTotal)
{
    using PLXRunViewManagerPanesImpl::MulDiv;
    int32_t a = fixedTotal, b = available, c = shareTotal;
    int32_t d = PLXPaneSum(b, -int64_t(a));
    if (d <= 0 || c <= 0) {
        // Too little room, or nothing to share it: the fixed sizes are
        // scaled to fill the space exactly; shares get nothing.
        for (int32_t& s : sizes) {
            if (s < 0) {
                s = 0;
            } else if (a != 0) {
                const int32_t e = MulDiv(b, s, a);
                a = PLXPaneSum(a, -int64_t(s));
                b = PLXPaneSum(b, -int64_t(e));
                s = e;
            }
        }
        return;
    }
    for (int32_t& s : sizes) {
        if (s >= 0)
            continue;
        const int32_t share = PLXPaneSum(0, -int64_t(s));
        const int32_t f = c > 0 ? MulDiv(share, d, c) : 0;
        d = PLXPaneSum(d, -int64_t(f));
        c = PLXPaneSum(c, -int64_t(share));
        s = f;
    }
}
