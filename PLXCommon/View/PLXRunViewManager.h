#pragma once
// The player's run views, each owned here with its view number (0 the main
// view, pane number + 1 for a view in a pane, -1 for a view in a window of
// its own): which view a chapter plays in, the pending-work pass and the
// input-idle test over all of them, and closing them. With a layout of
// several panes, the pane tree over the outer window: laying the views out,
// drawing the splitters and letting the reader drag them.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "PLXCommon/Player/IPLXNavigationViews.h"
#include "PLXCommon/View/IPLXRunViewManager.h"
#include "PLXCommon/View/PLXMainPublicationWindow.h"
#include "PLXCommon/View/PLXRunViewManagerPanes.h"
#include "platform/RKSysCursor.h"
#include "rklib2/RKUtil2/RKPoint.h"

class PLXRunView;
class PLXViewLayout;
class RKSysDC;

class PLXRunViewManager : public IPLXRunViewManager, public IPLXNavigationViews {
public:
    static constexpr int32_t kNotListed = -2;

    PLXRunViewManager() = default;
    ~PLXRunViewManager() override;
    PLXRunViewManager(const PLXRunViewManager&) = delete;
    PLXRunViewManager& operator=(const PLXRunViewManager&) = delete;

    // The manager owns the view from here on.
    void AddView(PLXRunView* view, int32_t number);
    PLXRunView* GetMainView() const;
    PLXRunView* FindViewByNumber(int32_t number) const;
    int32_t GetViewNumber(const PLXView* view) const;
    void NotifyViewsIdle();
    // The shown page detaches the view, the window goes unless it is a
    // child window, the view is deleted.
    void CloseView(PLXRunView* view);
    void CloseAllViews();
    // What the application makes for a page whose chapter has no view yet.
    void SetViewFactory(std::function<PLXView*(PLXPage*)> factory) { m_factory = std::move(factory); }

    // IPLXRunViewManager
    int32_t GetViewCount() override { return int32_t(m_views.size()); }
    PLXView* GetViewAt(int32_t index) override;
    PLXView* FindViewByCode(const PLXObjectCode& code) override;
    void UpdateViews() override;
    void CloseViews() override { CloseAllViews(); }
    bool IsInputIdle() override;
    void SetBusy(int32_t value) override;

    // IPLXNavigationViews
    PLXView* ResolveViewForChapter(PLXRecursiveObjectContainer* chapter) override;
    bool IsPageShown(const PLXObjectCode& page) override;
    PLXPageHistory* GetHistory(PLXView* view) override;
    void StartPageInstance(PLXView* view) override;
    PLXView* CreateViewForPage(PLXPage* page) override;

    // Pane layout. The manager owns the outer window from here on (null:
    // the views have windows of their own); the layout stays the
    // publication's. Each call builds the pane tree again.
    void SetLayout(PLXMainPublicationWindow* outer, PLXViewLayout* root);
    PLXMainPublicationWindow* GetOuterWindow() const { return m_outer.get(); }
    const PLXViewPane* GetRootPane() const { return m_root.get(); }
    // The pane tree over the outer window's client area; each view window
    // is moved to its pane.
    void LayoutPanes();
    // The pane tree's natural size from the pages its views show.
    void GetLayoutSize(int32_t& width, int32_t& height);
    // (0, 0, 0, 0) until the panes were laid out.
    RKRect GetRootPaneRect() const;
    void DrawSplitters(RKSysDC& dc);
    // Splitter mouse handling in outer-window client coordinates.
    bool OnSplitterHover(const RKPoint& point);
    bool BeginSplitterDrag(const RKPoint& point);
    void TrackSplitter(const RKPoint& point);
    void EndSplitterDrag(const RKPoint& point);
    const RKRect& GetTrackerRect() const { return m_tracker; }
    // The outer window moved: every view refreshes.
    void RefreshAllViews();
    // The drag line on a view: a checkerboard inverted over the rectangle
    // (view client coordinates); drawing it twice removes it.
    static void DrawDragTracker(PLXRunView& view, const RKRect& rect);

protected:
    // After a view left the list (the player ends when none is left).
    virtual void OnViewRemoved() {}

private:
    struct Entry {
        std::unique_ptr<PLXRunView> view;
        int32_t number;
    };
    void LayoutPane(PLXViewPane& pane, const RKRect& rect);
    void NaturalSize(PLXViewPane& pane, int32_t& width, int32_t& height);
    PLXViewPane* HitTestSplitter(PLXViewPane* pane, const RKPoint& point, bool& vertical) const;
    void DrawPaneSplitters(const PLXViewPane& pane, RKSysDC& dc);
    void DrawTracker(const RKRect& rect, bool show);
    void SetSizingCursor(bool vertical);
    void RestoreCursor();

    std::vector<Entry> m_views;
    std::function<PLXView*(PLXPage*)> m_factory;
    std::unique_ptr<PLXMainPublicationWindow> m_outer;
    PLXViewLayout* m_layout = nullptr;
    std::unique_ptr<PLXViewPane> m_root;
    // Splitter drag.
    PLXViewPane* m_dragPane = nullptr;
    PLXViewPane* m_dragGrid = nullptr;
    int16_t m_dragRow = 0;
    int16_t m_dragColumn = 0;
    uint8_t m_vertical = 0;
    RKPoint m_start = RKPoint(0, 0);
    RKRect m_tracker = RKRect(0, 0, 0, 0);
    RKSysHCURSOR m_savedCursor = 0;
};
