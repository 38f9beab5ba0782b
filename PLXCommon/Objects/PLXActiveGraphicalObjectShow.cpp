// Showing and hiding active objects: the pending completions, the objects'
// own transitions, showing and hiding with an action and the children
// following, the hide triggers, and the update that ends a show or a hide.
#include "PLXCommon/Objects/PLXActiveGraphicalObject.h"

#include <algorithm>
#include <vector>

#include "PLXCommon/Actions/PLXAutoStartTrigger.h"
#include "PLXCommon/Actions/PLXActionNotifyCallback.h"
#include "PLXCommon/Actions/PLXOnHideTrigger.h"
#include "PLXCommon/Actions/PLXProlongedObjectAction.h"
#include "PLXCommon/Actions/PLXTransitionMultiObjectAction.h"
#include "PLXCommon/Objects/PLXAnimationFactory.h"
#include "PLXCommon/Appearance/PLXTransition.h"
#include "PLXCommon/Appearance/PLXTransitionsInfo.h"

void PLXActiveGraphicalObject::NotifyPendingCompletion()
{
    if (PLXActionNotifyCallback* callback = m_pendingCompletion) {
        m_pendingCompletion = nullptr;
        callback->Notify(PLXActionNotifyCallback::kCompleted);
        callback->Release();
    }
}

void PLXActiveGraphicalObject::TakePendingCompletion(PLXObjectAction* action)
{
    auto* prolonged = dynamic_cast<PLXProlongedObjectAction*>(action);
    PLXActionNotifyCallback* callback = prolonged ? prolonged->GetCallback() : nullptr;
    if (!callback)
        return;
    // One waiter at a time: one still held is over now.
    NotifyPendingCompletion();
    callback->AddRef();
    m_pendingCompletion = callback;
}

void PLXActiveGraphicalObject::SetPendingHide(PLXTransitionMultiObjectAction* action)
{
    auto* copy = action ? dynamic_cast<PLXTransitionMultiObjectAction*>(action->Clone()) : nullptr;
    if (m_pendingHide)
        m_pendingHide->Release();
    m_pendingHide = copy;
}

void PLXActiveGraphicalObject::PLXActiveGraphicalObjectProperties::SetTransitions(PLXTransitionsInfo* info)
{
    if (info != m_transitions)
        delete m_transitions;
    m_transitions = info;
}

PLXTransition* PLXActiveGraphicalObject::OwnTransition(int32_t key)
{
    PLXActiveGraphicalObjectProperties* p = GetActiveProperties();
    PLXTransitionsInfo* info = p ? p->GetTransitions() : nullptr;
    return info ? info->GetTransition(key) : nullptr;
}

bool PLXActiveGraphicalObject::PlayTransition(PLXTransition* transition, int32_t kind, int32_t runningState)
{
    if (!transition || !m_session)
        return false;
    if (transition->blocking) {
        m_session->RunTransition(transition, kind, nullptr);
    } else {
        m_session->StartTransition(transition, kind, nullptr);
        SetDisplayState(runningState);
        SetUpdating(true, 0, 0);
    }
    return true;
}

bool PLXActiveGraphicalObject::IsInitiallyVisible(bool withParents)
{
    if (IsInMovie())
        return false;
    if (OwnTransition(0) && IsAttachedToRunView())
        return false;
    return PLXHotSpot::IsInitiallyVisible(withParents);
}

void PLXActiveGraphicalObject::Show(int32_t depth)
{
    if (depth == 0) {
        ShowWithAction(nullptr);
        return;
    }
    PLXHotSpot::Show(depth);
    if (IsInitiallyVisible(false)) {
        if (m_session)
            m_session->Show();
        FinishShow();
        return;
    }
    const int32_t state = GetDisplayState();
    if (state == kShowing || state == kHiding) {
        NotifyPendingCompletion();
        if (m_session)
            m_session->StopTransition();
    }
    SetPendingHide(nullptr);
    if (m_session)
        m_session->Hide();
    SetDisplayState(kHidden);
}

void PLXActiveGraphicalObject::Hide(int32_t depth)
{
    if (depth == 0) {
        HideWithAction(nullptr);
        return;
    }
    const int32_t state = GetDisplayState();
    if (state == kShowing || state == kHiding) {
        if (m_session)
            m_session->StopTransition();
        NotifyPendingCompletion();
    }
    SetPendingHide(nullptr);
    // The hide of the graphical object, which OnHidden calls, hides the
    // children in turn.
    if (m_session)
        m_session->Hide();
    OnHidden();
}

void PLXActiveGraphicalObject::ShowWithAction(PLXObjectAction* action)
{
    auto* prolonged = dynamic_cast<PLXProlongedObjectAction*>(action);
    auto* multi = dynamic_cast<PLXTransitionMultiObjectAction*>(action);
    const bool keep = prolonged && prolonged->GetParameter() != 0;
    const bool running = IsAttachedToRunView();
    switch (GetDisplayState()) {
    case kHiding:
        if (m_session && m_session->IsTextMovieRunning()) {
            m_session->StopTextMovie();
            EndContentEffect(true);
        }
        if (m_session)
            m_session->StopTransition();
        // The hide is cut short: its waiting transition is not played later.
        SetPendingHide(nullptr);
        if (!keep && !IsInMovie())
            ResetAppearanceTransform();
        if (m_session)
            m_session->Show();
        SetDisplayState(kShown);
        NotifyPendingCompletion();
        if (prolonged)
            prolonged->Complete();
        return;
    case kShowing:
    case kShown:
        if (prolonged)
            prolonged->Complete();
        return;
    default:
        break;
    }
    if (!keep) {
        if (m_dropTarget) {
            auto& items = m_dropTarget->m_dropped;
            items.erase(std::remove(items.begin(), items.end(), GetObjectCode()), items.end());
        }
        m_dropTarget = nullptr;
        ForgetDroppedItems();
        DeleteDragController();
    }
    if (running) {
        if (!keep && !IsInMovie())
            ResetAppearanceTransform();
        PLXAutoStartTrigger probe(kShowStarts);
        FireTrigger(&probe);
    }
    ShowChildren();
    if (m_session)
        m_session->Show();
    TakePendingCompletion(action);
    if (running) {
        // A multi-object action's own transition stands for the object's.
        const bool actionTransition = multi && multi->GetTransitions() && !IsInMovie();
        PLXTransition* show = actionTransition ? multi->GetTransition() : IsInMovie() ? nullptr : OwnTransition(0);
        if (PlayTransition(show, 1, kShowing)) {
            if (show->blocking && StartContentEffect(true)) {
                SetDisplayState(kShowing);
                SetUpdating(true, 0, 0);
            }
        } else if (!actionTransition && StartContentEffect(true)) {
            SetDisplayState(kShowing);
            SetUpdating(true, 0, 0);
        }
    }
    if (GetDisplayState() == kHidden)
        FinishShow();
}

void PLXActiveGraphicalObject::ShowChildren()
{
    PLXObject::Show(0);
}

void PLXActiveGraphicalObject::FinishShow()
{
    for (int32_t i = 0; auto* c = GetChildAt(i); ++i) {
        auto* child = dynamic_cast<PLXActiveGraphicalObject*>(c);
        if (!child)
            continue;
        if (child->IsVisibleAtStart()) {
            child->Show(0);
        } else {
            PLXGraphicalObjectProperties* p = child->GetGraphicalProperties();
            if (p && p->showDelay != -1)
                child->ScheduleShow();
        }
    }
    if (AreChildrenShown())
        ShowCompleted();
    else
        SetDisplayState(kShowing);
}

bool PLXActiveGraphicalObject::AreChildrenShown()
{
    for (int32_t i = 0; auto* c = GetChildAt(i); ++i)
        if (auto* child = dynamic_cast<PLXActiveGraphicalObject*>(c))
            if (child->IsVisibleAtStart() && child->GetDisplayState() == kShowing)
                return false;
    return true;
}

void PLXActiveGraphicalObject::CheckShowCompleted()
{
    // Only a show held up by its children; a running transition or effect
    // finishes through the update.
    if (GetDisplayState() != kShowing || !AreChildrenShown())
        return;
    if (m_session && (m_session->IsTransitionRunning() || m_session->IsTextMovieRunning()))
        return;
    ShowCompleted();
}

void PLXActiveGraphicalObject::ShowCompleted()
{
    SetDisplayState(kShown);
    if (IsAttachedToRunView()) {
        PLXAutoStartTrigger probe(kShowDone);
        FireTrigger(&probe);
    }
    NotifyPendingCompletion();
    if (PLXActiveGraphicalObject* parent = GetActiveParent())
        parent->CheckShowCompleted();
    PLXGraphicalObjectProperties* p = GetGraphicalProperties();
    if (p && p->timedHide) {
        SetHideTime(Now() + uint32_t(p->hideDelay));
        SetUpdating(true, 0, 0);
    }
}

void PLXActiveGraphicalObject::HideWithAction(PLXObjectAction* action)
{
    if (IPLXAnimationController* controller = GetAnimationController(false))
        controller->EndAnimations(0xFFFFFFFFu);
    auto* prolonged = dynamic_cast<PLXProlongedObjectAction*>(action);
    auto* multi = dynamic_cast<PLXTransitionMultiObjectAction*>(action);
    if (!m_session) {
        // Nothing to hide; the waiter goes on as after a show.
        if (prolonged)
            prolonged->Complete();
        return;
    }
    const bool running = IsAttachedToRunView();
    switch (GetDisplayState()) {
    case kShowing:
        if (m_session->IsTextMovieRunning())
            m_session->StopTextMovie();
        m_session->StopTransition();
        m_session->Hide();
        SetDisplayState(kHidden);
        NotifyPendingCompletion();
        if (prolonged)
            prolonged->Complete();
        return;
    case kShown:
        break;
    default:
        if (prolonged)
            prolonged->Complete();
        return;
    }
    if (running) {
        PLXOnHideTrigger probe(kHideStarts);
        FireTrigger(&probe);
    }
    TakePendingCompletion(action);
    m_hideTransitionPlayed = false;
    if (multi && multi->GetTransitions() && !IsInMovie()) {
        // The action's transition plays after the content effect, if any.
        if (StartContentEffect(false)) {
            SetDisplayState(kHiding);
            SetUpdating(true, 0, 0);
            SetPendingHide(multi);
        } else {
            m_hideTransitionPlayed = PlayTransition(multi->GetTransition(), 2, kHiding);
        }
    } else if (running) {
        if (StartContentEffect(false)) {
            SetDisplayState(kHiding);
            SetUpdating(true, 0, 0);
        } else if (!IsInMovie()) {
            m_hideTransitionPlayed = PlayTransition(OwnTransition(1), 2, kHiding);
        }
    }
    if (GetDisplayState() == kShown)
        OnHidden();
}

void PLXActiveGraphicalObject::OnHidden()
{
    if (m_session)
        m_session->Hide();
    if (IsAttachedToRunView()) {
        PLXOnHideTrigger probe(kHideDone);
        FireTrigger(&probe);
    }
    NotifyPendingCompletion();
    SetDisplayState(kHidden);
    PLXHotSpot::Hide(0);
}

void PLXActiveGraphicalObject::OnUpdate(uint32_t now, bool& moreTicks)
{
    PLXHotSpot::OnUpdate(now, moreTicks);
    if (!m_session || !GetView())
        return;
    const int32_t state = GetDisplayState();
    if (state == kShowing) {
        if (m_session->IsTransitionRunning()) {
            if (m_session->UpdateTransition(now)) {
                moreTicks = true;
                return;
            }
            if (StartContentEffect(true)) {
                moreTicks = true;
                return;
            }
        } else if (m_session->IsTextMovieRunning()) {
            uint32_t next = now;
            if (m_session->UpdateTextMovie(now, next)) {
                moreTicks = true;
                return;
            }
            EndContentEffect(true);
        }
        if (!m_session->IsTransitionRunning() && !m_session->IsTextMovieRunning())
            FinishShow();
    } else if (state == kHiding) {
        if (m_session->IsTextMovieRunning()) {
            uint32_t next = now;
            if (m_session->UpdateTextMovie(now, next)) {
                moreTicks = true;
                return;
            }
            EndContentEffect(false);
        }
        if (m_session->IsTransitionRunning()) {
            if (m_session->UpdateTransition(now)) {
                moreTicks = true;
                return;
            }
        } else if (IsAttachedToRunView() && !m_hideTransitionPlayed) {
            // The effect ran first; the hide transition follows it: the
            // waiting action's, else the object's own.
            m_hideTransitionPlayed = true;
            PLXTransition* hide = m_pendingHide ? m_pendingHide->GetTransition() : IsInMovie() ? nullptr : OwnTransition(1);
            if (hide && !hide->blocking) {
                m_session->StartTransition(hide, 2, nullptr);
                SetPendingHide(nullptr);
                moreTicks = true;
                return;
            }
            if (hide)
                m_session->RunTransition(hide, 2, nullptr);
            SetPendingHide(nullptr);
        }
        if (!m_session->IsTransitionRunning() && !m_session->IsTextMovieRunning())
            OnHidden();
    }
}
