#pragma once
// The player's run views, each owned here with its view number (0 the main
// view, pane number + 1 for a view in a pane, -1 for a view in a window of
// its own): which view a chapter plays in, the pending-work pass and the
// input-idle test over all of them, and closing them.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "PLXCommon/Player/IPLXNavigationViews.h"
#include "PLXCommon/View/IPLXRunViewManager.h"

class PLXRunView;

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

protected:
    // After a view left the list (the player ends when none is left).
    virtual void OnViewRemoved() {}

private:
    struct Entry {
        std::unique_ptr<PLXRunView> view;
        int32_t number;
    };
    std::vector<Entry> m_views;
    std::function<PLXView*(PLXPage*)> m_factory;
};
