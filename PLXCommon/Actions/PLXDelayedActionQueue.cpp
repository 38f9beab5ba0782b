#include "PLXCommon/Actions/PLXDelayedActionQueue.h"

#include "PLXCommon/Actions/PLXObjectAction.h"
#include "PLXCommon/Publication/PLXApp.h"
#include "rklib2/RKUtil2/RKException.h"

void PLXDelayedActionQueue::Schedule(PLXObjectAction* action, uint32_t dueTime)
{
    if (!action)
        return;
    auto it = m_entries.begin();
    while (it != m_entries.end() && !IsLater(it->dueTime, dueTime))
        ++it;
    m_entries.insert(it, Entry{action, dueTime});
}

uint32_t PLXDelayedActionQueue::NextDueTime() const
{
    return m_entries.empty() ? kNoTime : m_entries.front().dueTime;
}

uint32_t PLXDelayedActionQueue::RunDue(uint32_t now)
{
    while (!m_entries.empty()) {
        if (IsLater(m_entries.front().dueTime, now))
            return m_entries.front().dueTime;
        PLXObjectAction* action = m_entries.front().action;
        m_entries.pop_front();
        try {
            if (PLXApp* app = PLXApp::GetCurrent())
                app->PostRequest(action);
        } catch (RKUserExitException&) {
            action->Release();
            throw;
        } catch (RKException* e) {
            delete e;
        } catch (...) {
        }
        try {
            action->Release();
        } catch (RKException* e) {
            delete e;
        } catch (...) {
        }
    }
    return kNoTime;
}

void PLXDelayedActionQueue::CancelFor(const PLXObjectCode& view, const PLXObjectCode& page)
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->action->GetViewCode() == view && it->action->GetPageCode() == page) {
            PLXObjectAction* action = it->action;
            it = m_entries.erase(it);
            action->Release();
        } else {
            ++it;
        }
    }
}

void PLXDelayedActionQueue::ReleaseAll()
{
    std::list<Entry> old;
    old.swap(m_entries);
    for (Entry& e : old)
        e.action->Release();
}

void PLXDelayedActionQueue::DeleteAll()
{
    // Dropping the queue's reference, not destroying outright: an action
    // someone else still holds must not be freed under them.
    ReleaseAll();
}
