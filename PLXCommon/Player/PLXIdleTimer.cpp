#include "PLXCommon/Player/PLXIdleTimer.h"

#include "PLXCommon/Actions/PLXPlayerGotoPageAction.h"
#include "PLXCommon/Publication/PLXApp.h"
#include "PLXCommon/Publication/PLXPublication.h"
#include "PLXCommon/Publication/PLXPublicationProperties.h"
#include "PLXCommon/View/IPLXRunViewManager.h"
#include "platform/RKSysClock.h"

namespace PLXIdleTimerOptions {
constexpr uint32_t kTimeout = 0x1;
constexpr uint32_t kTimeoutQuits = 0x2;
} // namespace PLXIdleTimerOptions

void PLXIdleTimer::Start(uint32_t period)
{
    const uint32_t now = RKSysTimeGetTime();
    m_deadline = now + period;
    m_running = 1;
    m_period = period;
    m_nextCheck = now + kCheckInterval;
}

void PLXIdleTimer::Restart()
{
    const uint32_t now = RKSysTimeGetTime();
    m_deadline = now + m_period;
    m_nextCheck = now + kCheckInterval;
}

void PLXIdleTimer::Update()
{
    if (!m_running)
        return;
    const uint32_t now = RKSysTimeGetTime();
    // Signed difference: the clock wraps every 49.7 days.
    if (int32_t(now - m_deadline) >= 0) {
        Fire();
        Restart();
    }
    if (m_views && !m_views->IsInputIdle())
        Restart();
    m_nextCheck = RKSysTimeGetTime() + kCheckInterval;
}

void PLXIdleTimer::Fire()
{
    PLXPublication* publication = m_app.GetPublication();
    PLXPublicationProperties* props = publication ? publication->GetPublicationProperties() : nullptr;
    if (!props)
        return;
    // The options word, the time-out page and the period live in the
    // behaviour flags, the recording end page and the recording limit.
    if (props->behaviourFlags & PLXIdleTimerOptions::kTimeoutQuits)
        ExitOnTimeout();
    else
        GotoTimeoutPage(props->recordingEndPage);
}

void PLXIdleTimer::Post(int32_t actionCode, const PLXObjectCode& destination)
{
    auto* action = new PLXPlayerGotoPageAction;
    action->SetTarget(PLXObjectCode(0, 0, 1));
    action->SetViewCode(PLXObjectCode::Zero());
    action->SetPageCode(PLXObjectCode::Zero());
    action->SetSecondCode(PLXObjectCode(0, 0, 5));
    action->SetActionCode(actionCode);
    action->SetDestination(destination);
    m_app.PostRequest(action);
    action->Release();
}

void PLXIdleTimer::GotoTimeoutPage(const PLXObjectCode& page)
{
    Post(101, page);
}

void PLXIdleTimer::ExitOnTimeout()
{
    Post(102, PLXObjectCode::Zero());
}
