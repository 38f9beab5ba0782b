#include "PLXCommon/Player/PLXRecorderManager.h"

#include "PLXCommon/Player/IPLXInputReplay.h"
#include "PLXCommon/View/IPLXRunViewManager.h"
#include "PLXCommon/View/PLXView.h"

void PLXRecorderManager::SetActive(bool active)
{
    m_active = active ? 1 : 0;
    if (active)
        SetUpdating(true, 0, 0);
}

void PLXRecorderManager::Reschedule()
{
    if (m_active)
        SetUpdating(true, 0, 0);
}

bool PLXRecorderManager::UpdateScheduled(uint32_t time, uint32_t& next)
{
    next = 0xFFFFFFFFu;
    if (!m_active)
        return false;
    const int32_t count = m_views ? m_views->GetViewCount() : 0;
    for (int32_t i = 0; i < count; ++i) {
        auto* replay = dynamic_cast<IPLXInputReplay*>(m_views->GetViewAt(i));
        if (!replay)
            continue;
        uint32_t due = 1;
        replay->ReplayInput(time, due);
        if (due < next)
            next = due;
    }
    return true;
}
