#include "PLXCommon/Publication/PLXPlayerPageManager.h"

#include <algorithm>

#include "PLXCommon/Publication/PLXPlayerPage.h"
#include "platform/RKSysClock.h"
#include "rklib2/RKFile2/RKFileException.h"

bool PLXPlayerPageManager::Load(PLXPage* page)
{
    if (!page)
        return false;
    {
        RKCriticalSectionLock lock(m_lock);
        for (const Entry& e : m_entries)
            if (e.page == page)
                return true;
    }
    auto* playerPage = dynamic_cast<PLXPlayerPage*>(page);
    if (!playerPage)
        return false;
    // Loading may wait for the download: the list's lock is not held.
    // A damaged content folder is a page that cannot be had, like a missing
    // one: the page is not shown, and the run goes on.
    try {
        if (!playerPage->LoadContent()) {
            if (m_reporter)
                m_reporter(*page, "its part of the publication cannot be opened");
            return false;
        }
    } catch (const RKFileException& e) {
        if (m_reporter)
            m_reporter(*page, *e.GetDetail() ? e.GetDetail() : e.GetName());
        return false;
    }
    RKCriticalSectionLock lock(m_lock);
    for (const Entry& e : m_entries)
        if (e.page == page)
            return true;
    m_entries.push_back(Entry{page, RKSysTimeGetTime(), m_nextOrder++});
    return true;
}

void PLXPlayerPageManager::Forget(PLXPage* page)
{
    RKCriticalSectionLock lock(m_lock);
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.page == page; }),
                    m_entries.end());
}

bool PLXPlayerPageManager::EvictIdlePage()
{
    RKCriticalSectionLock lock(m_lock);
    if (m_entries.size() <= 1)
        return false;
    // Earliest loaded by load order, which a wrapping clock cannot disturb.
    auto oldest = m_entries.end();
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->page->GetLoadReferences() != 0)
            continue;
        if (oldest == m_entries.end() || it->order < oldest->order)
            oldest = it;
    }
    if (oldest == m_entries.end())
        return false;
    PLXPage* page = oldest->page;
    m_entries.erase(oldest);
    page->UnloadChildren();
    return true;
}

bool PLXPlayerPageManager::IsLoaded(PLXPage* page)
{
    RKCriticalSectionLock lock(m_lock);
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.page == page; });
}

int32_t PLXPlayerPageManager::GetLoadedCount()
{
    RKCriticalSectionLock lock(m_lock);
    return int32_t(m_entries.size());
}

std::vector<PLXPage*> PLXPlayerPageManager::GetLoadedPages()
{
    RKCriticalSectionLock lock(m_lock);
    std::vector<const Entry*> sorted;
    for (const Entry& e : m_entries)
        sorted.push_back(&e);
    std::sort(sorted.begin(), sorted.end(), [](const Entry* a, const Entry* b) { return a->order < b->order; });
    std::vector<PLXPage*> pages;
    for (const Entry* e : sorted)
        pages.push_back(e->page);
    return pages;
}
