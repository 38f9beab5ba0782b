#include "PLXCommon/Actions/PLXTickerTrigger.h"

#include "PLXCommon/Actions/PLXActionHost.h"
#include "PLXCommon/Actions/PLXActionList.h"
#include "PLXCommon/Actions/PLXTickerHostState.h"
#include "PLXCommon/Actions/PLXTriggerFields.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "rklib2/RKApp/RKApp.h"

namespace PLXTickerTriggerDetail {
// Due times wrap with the 32-bit clock: compare by signed difference.
inline bool Due(uint32_t now, uint32_t due)
{
    return int32_t(now - due) >= 0;
}
// A real due time never reads as "never".
inline uint32_t DueTime(uint32_t t)
{
    return t == PLXTickerTrigger::kNever ? t - 1 : t;
}
} // namespace PLXTickerTriggerDetail

PLXTickerTrigger::~PLXTickerTrigger()
{
    SetUpdating(false, 0);
}

void PLXTickerTrigger::Read(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode(), 4);
    m_interval = PLXTriggerFields::Read32(file);
}

bool PLXTickerTrigger::Equals(PLXTrigger* other)
{
    auto* o = dynamic_cast<PLXTickerTrigger*>(other);
    return o && o->m_interval == m_interval;
}

void PLXTickerTrigger::Activate(PLXActionList* actions, PLXActionHost* host)
{
    if (m_interval == -1)
        return;
    RKApp* app = RKApp::GetCurrent();
    const uint32_t now = app ? app->GetCurrentTime() : 0;
    m_next = PLXTickerTriggerDetail::DueTime(now + uint32_t(m_interval));
    m_actions = actions;
    m_host = host;
    SetUpdating(true, 0);
}

void PLXTickerTrigger::Deactivate(PLXActionList*, PLXActionHost*)
{
    SetUpdating(false, 0);
    m_actions = nullptr;
    m_host = nullptr;
    m_next = kNever;
}

bool PLXTickerTrigger::UpdateScheduled(uint32_t time, uint32_t& next)
{
    if (m_next == kNever) {
        next = kNever;
        return true;
    }
    if (PLXTickerTriggerDetail::Due(time, m_next)) {
        auto* state = dynamic_cast<PLXTickerHostState*>(m_host);
        const bool shown = !state || state->IsShown();
        // The next tick counts from this one, so a slow pass does not
        // make the ticker catch up.
        m_next = PLXTickerTriggerDetail::DueTime(time + uint32_t(m_interval));
        if (shown && m_actions)
            m_actions->Run(nullptr);
    }
    next = m_next;
    return true;
}
