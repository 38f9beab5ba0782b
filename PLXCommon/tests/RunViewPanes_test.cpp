// The pane tree of the run-view manager: sizes of columns and rows from
// the layout's size modes, splitters between neighbours, and the drag that
// fixes the two panes it resized.
#include <gtest/gtest.h>

#include <vector>

#include "PLXCommon/Objects/PLXViewLayout.h"
#include "PLXCommon/View/PLXRunView.h"
#include "PLXCommon/View/PLXRunViewManager.h"

namespace {

TEST(RunViewPanes, DistributionOfFixedSizesAndShares)
{
    // Shares are stored negated.
    const struct {
        std::vector<int32_t> sizes;
        int32_t fixed, available, shares;
        std::vector<int32_t> expected;
    } cases[] = {
        {{200, -1}, 200, 800, 1, {200, 600}},
        {{-1, -2}, 0, 300, 3, {100, 200}},
        {{-1, -1, -1}, 0, 100, 3, {33, 33, 34}},
        {{300, 300}, 600, 400, 0, {200, 200}},
        // Too little room: the fixed sizes shrink to fill it, shares get nothing.
        {{300, -1, 100}, 400, 200, 1, {150, 0, 50}},
        // Nothing fixed and nothing shared: sizes stay as they are.
        {{70, 30}, 0, 500, 0, {70, 30}},
        // Damaged data: huge and negative values never divide by zero.
        {{32767, -32767}, 32767, 2000000000, 32767, {32767, 1999967233}},
        {{-5, 10}, 10, 100, 0, {0, 100}},
    };
    for (const auto& c : cases) {
        std::vector<int32_t> sizes = c.sizes;
        PLXDistributePaneSizes(sizes, c.fixed, c.available, c.shares);
        EXPECT_EQ(sizes, c.expected) << c.available;
    }
}

class FixedOuter : public PLXMainPublicationWindow {
public:
    RKRect client = RKRect(0, 0, 806, 300);
    void GetClientRect(RKRect& rect) override { rect = client; }
    RKSysHWND GetWindow() override { return 0; }
};

// A row of two view nodes under a 1 x 2 grid.
void TwoColumns(PLXViewLayout& root, uint32_t left, int16_t leftWidth, uint32_t right, int16_t rightWidth)
{
    root.SetFlags(PLXViewLayout::kGrid);
    root.SetGrid(1, 2);
    root.GetChild(0, 0)->SetFlags(left);
    root.GetChild(0, 0)->SetSize(leftWidth, 1);
    root.GetChild(0, 0)->SetViewNumber(0);
    root.GetChild(0, 1)->SetFlags(right);
    root.GetChild(0, 1)->SetSize(rightWidth, 1);
    root.GetChild(0, 1)->SetViewNumber(1);
}

constexpr uint32_t kPixels = 0x10, kShare = 0x30, kShareHigh = 0xC0;
constexpr uint32_t kSplitter = PLXViewLayout::kVerticalSplitter, kMoves = PLXViewLayout::kVerticalSplitterMoves;

TEST(RunViewPanes, ColumnsSplitterAndDragThatFixesThem)
{
    PLXViewLayout root;
    TwoColumns(root, PLXViewLayout::kView | kPixels | kShareHigh | kSplitter | kMoves, 200,
               PLXViewLayout::kView | kShare | kShareHigh | kMoves, 1);
    PLXRunViewManager manager;
    auto* outer = new FixedOuter;
    manager.SetLayout(outer, &root);
    EXPECT_EQ(manager.GetRootPaneRect(), RKRect(0, 0, 0, 0));
    manager.LayoutPanes();
    const PLXViewPane* tree = manager.GetRootPane();
    ASSERT_TRUE(tree);
    const PLXViewPane* left = tree->GetChild(0, 0);
    const PLXViewPane* right = tree->GetChild(0, 1);
    EXPECT_EQ(left->rect, RKRect(0, 0, 200, 300));
    EXPECT_EQ(right->rect, RKRect(206, 0, 806, 300));
    EXPECT_EQ(left->verticalSplitter.left, 200);
    EXPECT_EQ(left->verticalSplitter.right, 206);
    EXPECT_EQ(manager.GetRootPaneRect(), RKRect(0, 0, 806, 300));

    // Only the splitter is hit; a drag of 50 moves both panes and fixes them.
    EXPECT_FALSE(manager.BeginSplitterDrag(RKPoint(199, 10)));
    EXPECT_FALSE(manager.BeginSplitterDrag(RKPoint(206, 10)));
    ASSERT_TRUE(manager.BeginSplitterDrag(RKPoint(203, 10)));
    manager.TrackSplitter(RKPoint(240, 10));
    EXPECT_EQ(manager.GetTrackerRect(), RKRect(235, 0, 239, 300));
    manager.EndSplitterDrag(RKPoint(253, 10));
    EXPECT_EQ(manager.GetTrackerRect(), RKRect(0, 0, 0, 0));
    EXPECT_EQ(left->rect, RKRect(0, 0, 250, 300));
    EXPECT_EQ(right->rect, RKRect(256, 0, 806, 300));
    EXPECT_TRUE(left->widthFixed && right->widthFixed);
    // A wider window: with no share left, the two fixed widths are scaled
    // to fill it (250 and 550 of 800 over 1000).
    outer->client = RKRect(0, 0, 1006, 300);
    manager.LayoutPanes();
    EXPECT_EQ(left->rect, RKRect(0, 0, 312, 300));
    EXPECT_EQ(right->rect, RKRect(318, 0, 1006, 300));
}

TEST(RunViewPanes, ASplitterThatDoesNotMoveIsDrawnButNeverHit)
{
    const struct {
        uint32_t leftFlags, rightFlags;
        bool splitter, hit;
    } cases[] = {
        {kSplitter | kMoves, kMoves, true, true},
        {kSplitter | kMoves, 0, true, false},      // both must allow the move
        {0, kSplitter, true, false},               // either may want the splitter
        {kMoves, kMoves, false, false},            // none wanted: nothing to hit
    };
    for (const auto& c : cases) {
        PLXViewLayout root;
        TwoColumns(root, PLXViewLayout::kView | kShare | c.leftFlags, 1, PLXViewLayout::kView | kShare | c.rightFlags, 1);
        PLXRunViewManager manager;
        manager.SetLayout(new FixedOuter, &root);
        manager.LayoutPanes();
        const PLXViewPane* left = manager.GetRootPane()->GetChild(0, 0);
        EXPECT_EQ((left->paneFlags & PLXViewPane::kSplitterRight) != 0, c.splitter) << c.leftFlags << " " << c.rightFlags;
        const int32_t x = left->rect.right + 3;
        EXPECT_EQ(manager.OnSplitterHover(RKPoint(x, 5)), c.hit) << c.leftFlags << " " << c.rightFlags;
        EXPECT_EQ(manager.BeginSplitterDrag(RKPoint(x, 5)), c.hit);
        if (c.hit)
            manager.EndSplitterDrag(RKPoint(x, 5));
        EXPECT_EQ(left->rect.Width(), c.splitter ? 400 : 403);
    }
}

TEST(RunViewPanes, RowsByPerCentWithAHorizontalSplitter)
{
    PLXViewLayout root;
    root.SetFlags(PLXViewLayout::kGrid);
    root.SetGrid(2, 1);
    PLXViewLayout* top = root.GetChild(0, 0);
    top->SetFlags(PLXViewLayout::kView | kShare | 0x80 | PLXViewLayout::kHorizontalSplitter);
    top->SetSize(1, 25);
    top->SetViewNumber(0);
    PLXViewLayout* bottom = root.GetChild(1, 0);
    bottom->SetFlags(PLXViewLayout::kView | kShare | kShareHigh);
    bottom->SetSize(1, 1);
    bottom->SetViewNumber(1);
    PLXRunViewManager manager;
    manager.SetLayout(new FixedOuter, &root);
    manager.LayoutPanes();
    // 25 % of 300 above, the splitter, the rest below.
    EXPECT_EQ(manager.GetRootPane()->GetChild(0, 0)->rect, RKRect(0, 0, 806, 75));
    EXPECT_EQ(manager.GetRootPane()->GetChild(1, 0)->rect, RKRect(0, 81, 806, 300));
    const RKSysRect& line = manager.GetRootPane()->GetChild(0, 0)->horizontalSplitter;
    EXPECT_EQ(line.top, 75);
    EXPECT_EQ(line.bottom, 81);
    // Not movable: no drag.
    EXPECT_FALSE(manager.BeginSplitterDrag(RKPoint(10, 77)));
    // Without views the pages are 0 x 0: only the splitter is left.
    int32_t w = 0, h = 0;
    manager.GetLayoutSize(w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 6);
}

} // namespace
