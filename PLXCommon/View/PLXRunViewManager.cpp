#include "PLXCommon/View/PLXRunViewManager.h"

#include "PLXCommon/Publication/PLXChapter.h"
#include "PLXCommon/Publication/PLXPage.h"
#include "PLXCommon/Publication/PLXPageInstance.h"
#include "PLXCommon/View/PLXRunView.h"
#include "platform/RKSysWindow.h"

PLXRunViewManager::~PLXRunViewManager()
{
    // A derived manager's removal hook is gone by now: close quietly.
    while (!m_views.empty()) {
        std::unique_ptr<PLXRunView> owned = std::move(m_views.back().view);
        m_views.pop_back();
    }
}

void PLXRunViewManager::AddView(PLXRunView* view, int32_t number)
{
    if (view)
        m_views.push_back(Entry{std::unique_ptr<PLXRunView>(view), number});
}

PLXRunView* PLXRunViewManager::GetMainView() const
{
    return m_views.empty() ? nullptr : m_views.front().view.get();
}

PLXRunView* PLXRunViewManager::FindViewByNumber(int32_t number) const
{
    for (const Entry& e : m_views)
        if (e.number == number)
            return e.view.get();
    return nullptr;
}

int32_t PLXRunViewManager::GetViewNumber(const PLXView* view) const
{
    for (const Entry& e : m_views)
        if (e.view.get() == view)
            return e.number;
    return kNotListed;
}

PLXView* PLXRunViewManager::GetViewAt(int32_t index)
{
    if (index < 0 || size_t(index) >= m_views.size())
        return nullptr;
    return m_views[size_t(index)].view.get();
}

PLXView* PLXRunViewManager::FindViewByCode(const PLXObjectCode& code)
{
    for (const Entry& e : m_views)
        if (e.view->GetObjectCode() == code)
            return e.view.get();
    return nullptr;
}

void PLXRunViewManager::UpdateViews()
{
    for (size_t i = 0; i < m_views.size(); ++i)
        m_views[i].view->ProcessPendingUpdates();
}

void PLXRunViewManager::NotifyViewsIdle()
{
    for (size_t i = 0; i < m_views.size(); ++i)
        m_views[i].view->OnIdle();
}

bool PLXRunViewManager::IsInputIdle()
{
    // Views after the first that had input keep their flags for the next test.
    for (Entry& e : m_views)
        if (!e.view->TestAndSetInputIdle())
            return false;
    return true;
}

void PLXRunViewManager::SetBusy(int32_t value)
{
    (void)value;
    for (Entry& e : m_views)
        e.view->UpdateCursor();
}

void PLXRunViewManager::CloseView(PLXRunView* view)
{
    for (auto it = m_views.begin(); it != m_views.end(); ++it) {
        if (it->view.get() != view)
            continue;
        std::unique_ptr<PLXRunView> owned = std::move(it->view);
        m_views.erase(it);
        if (PLXPageInstance* instance = owned->GetPageInstance()) {
            try {
                if (PLXPage* page = instance->GetPage())
                    page->DetachView(owned.get());
            } catch (...) {
                // The window, the entry and the view still go.
            }
        }
        RKSysHWND window = owned->GetWindow();
        if (window && !(uint32_t(RKSysGetWindowLong(window, RK_GWL_STYLE)) & RK_WS_CHILD))
            RKSysDestroyWindow(window);
        owned.reset();
        OnViewRemoved();
        return;
    }
}

void PLXRunViewManager::CloseAllViews()
{
    while (!m_views.empty())
        CloseView(m_views.front().view.get());
}

PLXView* PLXRunViewManager::ResolveViewForChapter(PLXRecursiveObjectContainer* container)
{
    auto* chapter = dynamic_cast<PLXChapter*>(container);
    if (!chapter)
        return GetMainView();
    int16_t pane = 0;
    switch (chapter->GetDisplayTarget(pane)) {
    case PLXChapter::kMainView:
        return GetMainView();
    case PLXChapter::kPane:
        return FindViewByNumber(int32_t(pane) + 1);
    case PLXChapter::kOwnWindow:
        for (Entry& e : m_views)
            if (e.view->GetObjectCode().uniqueNumber == chapter->GetUniqueNumber())
                return e.view.get();
        return nullptr;
    default:
        return nullptr;
    }
}

bool PLXRunViewManager::IsPageShown(const PLXObjectCode& page)
{
    for (Entry& e : m_views)
        if (PLXPageInstance* instance = e.view->GetPageInstance())
            if (instance->GetPageCode() == page)
                return true;
    return false;
}

PLXPageHistory* PLXRunViewManager::GetHistory(PLXView* view)
{
    auto* run = dynamic_cast<PLXRunView*>(view);
    return run ? &run->GetHistory() : nullptr;
}

void PLXRunViewManager::StartPageInstance(PLXView* view)
{
    if (auto* run = dynamic_cast<PLXRunView*>(view))
        run->StartPageInstance();
}

PLXView* PLXRunViewManager::CreateViewForPage(PLXPage* page)
{
    return m_factory ? m_factory(page) : nullptr;
}
