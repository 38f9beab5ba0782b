#include "rklib2/RKText/RKTextTabManager.h"

#include <atomic>
#include <cmath>

namespace {
std::atomic<int32_t> g_lastTabId{0};
}

RKTextTab::RKTextTab() : m_id(++g_lastTabId) {}

RKTextTab::RKTextTab(const RKTextTab& other) : m_id(++g_lastTabId), m_position(other.m_position), m_kind(other.m_kind)
{
}

void RKTextTabManager::AddTab(RKTextTab** tab)
{
    if (!tab || !*tab)
        return;
    RemoveTabAt((*tab)->GetPosition());
    m_tabs.emplace_back(*tab);
    *tab = nullptr;
}

void RKTextTabManager::RemoveTabAt(float position)
{
    for (auto it = m_tabs.begin(); it != m_tabs.end(); ++it)
        if ((*it)->GetPosition() == position) {
            m_tabs.erase(it);
            return;
        }
}

void RKTextTabManager::RemoveTab(const RKTextTab* tab)
{
    for (auto it = m_tabs.begin(); it != m_tabs.end(); ++it)
        if (it->get() == tab) {
            m_tabs.erase(it);
            return;
        }
}

void RKTextTabManager::RemoveTabById(int32_t id)
{
    for (auto it = m_tabs.begin(); it != m_tabs.end(); ++it)
        if ((*it)->GetId() == id) {
            m_tabs.erase(it);
            return;
        }
}

RKTextTab* RKTextTabManager::FindNextTab(float* x)
{
    for (auto& tab : m_tabs) {
        int32_t kind = tab->GetKind();
        bool takes = (kind == RKTextTab::kRight || kind == RKTextTab::kCentre) ? tab->GetPosition() >= *x
                                                                               : tab->GetPosition() > *x + 0.999f;
        if (takes) {
            *x = tab->GetPosition();
            return tab.get();
        }
    }
    *x = std::ceil((*x + 0.01f) / m_defaultWidth) * m_defaultWidth;
    return nullptr;
}

void RKTextTabManager::SetDefaultWidth(float width)
{
    if (width > 0.0f && std::isfinite(width))
        m_defaultWidth = width;
}
