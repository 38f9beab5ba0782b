#pragma once
// The player's run-view manager: when the last view closes, the message
// loop is told to end (not when the shutdown closes the views: the loop
// has ended then, and a quit left behind would end this thread's next loop
// at once). It is also what the outer window asks about its
// panes: the splitter mouse handling, layout, moves and painting.
#include "PLXCommon/View/PLXRunViewManager.h"
#include "player/PLXPlayerPaneLayout.h"

class PLXPlayerRunViewManager : public PLXRunViewManager, public PLXPlayerPaneLayout {
public:
    ~PLXPlayerRunViewManager() override;

    // PLXPlayerPaneLayout
    bool HitTestSplitter(int32_t x, int32_t y) override { return OnSplitterHover(RKPoint(x, y)); }
    bool BeginSplitterDrag(int32_t x, int32_t y) override
    {
        return PLXRunViewManager::BeginSplitterDrag(RKPoint(x, y));
    }
    void DragSplitter(int32_t x, int32_t y) override { TrackSplitter(RKPoint(x, y)); }
    void EndSplitterDrag(int32_t x, int32_t y) override { PLXRunViewManager::EndSplitterDrag(RKPoint(x, y)); }
    void NotifyMoved() override { RefreshAllViews(); }
    void LayOutPanes() override { LayoutPanes(); }
    RKSysRect GetPanesRect() override
    {
        const RKRect r = GetRootPaneRect();
        return RKSysRect{r.left, r.top, r.right, r.bottom};
    }
    void DrawSplitters(RKSysDC& dc) override { PLXRunViewManager::DrawSplitters(dc); }
    // The shutdown closes the views with the loop already over.
    void CloseViews() override
    {
        m_closingAll = true;
        PLXRunViewManager::CloseViews();
        m_closingAll = false;
    }

protected:
    void OnViewRemoved() override;

private:
    bool m_closingAll = false;
};
