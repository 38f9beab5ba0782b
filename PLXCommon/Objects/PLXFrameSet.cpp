#include "PLXCommon/Objects/PLXFrameSet.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "PLXCommon/Actions/PLXActionNotifyCallback.h"
#include "PLXCommon/Actions/PLXObjectAction.h"
#include "PLXCommon/Appearance/IPLXObjectGraphicsSession.h"
#include "PLXCommon/Appearance/PLXTransition.h"
#include "PLXCommon/Appearance/PLXTransitionsInfo.h"
#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Objects/PLXFrame.h"
#include "PLXCommon/Objects/PLXGraphicalObject.h"
#include "PLXCommon/Player/PLXContainerScriptMethods.h"
#include "PLXCommon/Script/PLXRandomOrder.h"
#include "PLXCommon/Script/PLXScriptEventHandler.h"
#include "PLXCommon/Script/PLXScriptPrototypeObject.h"
#include "PLXCommon/View/PLXView.h"
#include "rklib2/RKFile2/RKFolderFile.h"
#include "rklib2/RKUtil2/RKReferenceClass.h"
#include "script/RKScriptExecutionContext.h"
#include "script/RKScriptValue.h"

namespace PLXFrameSetDetail {

int32_t Clamp32(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// An authored edge scaled by n / d in 64 bits; a design size of 0 moves without scaling.
int64_t Scaled(int64_t e, int64_t n, int64_t d)
{
    return d == 0 ? e : e * n / d;
}

} // namespace PLXFrameSetDetail

// ---- properties

PLXFrameSet::PLXFrameSetProperties::PLXFrameSetProperties(const PLXFrameSetProperties& other)
    : PLXActiveGraphicalObjectProperties(other), autoPlay(other.autoPlay), repeatCount(other.repeatCount),
      interval(other.interval), loopMode(other.loopMode)
{
}

// Framed: the unnamed properties record holds the base level's record,
// then the frame set's fields.
void PLXFrameSet::PLXFrameSetProperties::Read(RKFolderFile& file)
{
    using R = PLXFieldReader;
    PLXFolderScope scope(file);
    scope.OpenNext();
    if (file.GetVersion() >= kActiveVersion)
        PLXActiveGraphicalObjectProperties::Read(file);
    else
        PLXHotSpotProperties::Read(file);
    autoPlay = R::Or([&] { return R::U8(file); }, uint8_t(0));
    repeatCount = R::Or([&] { return R::I32(file); }, int32_t(-1));
    interval = R::Or([&] { return R::I32(file); }, int32_t(500));
    loopMode = 0;
    loopMode = R::Or([&] { return uint32_t(R::U8(file)); }, uint32_t(0));
}

void PLXFrameSet::PLXFrameSetProperties::CopyFrom(const PLXObjectProperties& other)
{
    auto* o = dynamic_cast<const PLXFrameSetProperties*>(&other);
    if (!o || o == this)
        return;
    autoPlay = o->autoPlay;
    repeatCount = o->repeatCount;
    interval = o->interval;
    loopMode = o->loopMode;
    PLXActiveGraphicalObjectProperties::CopyFrom(other);
}

// ---- frame set

PLXFrameSet::PLXFrameSet(const PLXObjectCode& code) : PLXActiveGraphicalObject(code) {}

PLXFrameSet::PLXFrameSet(const PLXFrameSet& other) : PLXActiveGraphicalObject(other) {}

PLXFrameSet::~PLXFrameSet()
{
    if (m_pendingNotify)
        m_pendingNotify->Release();
}

void PLXFrameSet::TellComplete(PLXActionNotifyCallback* notify)
{
    if (notify)
        notify->Notify(PLXActionNotifyCallback::kCompleted);
}

void PLXFrameSet::HoldPending(PLXActionNotifyCallback* notify)
{
    if (notify)
        notify->AddRef();
    if (m_pendingNotify)
        m_pendingNotify->Release();
    m_pendingNotify = notify;
}

void PLXFrameSet::CompletePending()
{
    if (PLXActionNotifyCallback* held = m_pendingNotify) {
        m_pendingNotify = nullptr;
        held->Notify(PLXActionNotifyCallback::kCompleted);
        held->Release();
    }
}

bool PLXFrameSet::InRunView()
{
    PLXView* view = GetView();
    return view && view->IsRunView();
}

int32_t PLXFrameSet::GetChildCount()
{
    return GetNumberChildren();
}

int32_t PLXFrameSet::CurrentIndex()
{
    // The place found last is checked first: neighbours are found at once.
    if (m_current && m_currentIndex >= 0 && GetChildAt(m_currentIndex) == m_current)
        return m_currentIndex;
    m_currentIndex = m_current ? IndexOfChild(m_current) : -1;
    return m_currentIndex;
}

PLXTransition* PLXFrameSet::FrameTransition(PLXFrame* frame, int32_t key)
{
    PLXActiveGraphicalObjectProperties* p = frame ? frame->GetActiveProperties() : nullptr;
    PLXTransitionsInfo* info = p ? p->GetTransitions() : nullptr;
    return info ? info->GetTransition(key) : nullptr;
}

bool PLXFrameSet::MatchesChildClass(const PLXObjectCode& code)
{
    if (code.HasClass(1, 1))
        return true;
    return PLXActiveGraphicalObject::MatchesChildClass(code);
}

void PLXFrameSet::MarkFrames(bool showFirst)
{
    m_current = nullptr;
    for (int32_t i = GetChildCount() - 1; i >= 0; --i) {
        auto* frame = dynamic_cast<PLXFrame*>(GetChildAt(i));
        if (!frame)
            continue;
        frame->SetInFrameSet(true);
        if (!m_current) {
            m_current = frame;
            if (showFirst) {
                frame->Show(0);
                frame->FinishShow();
            }
        } else if (showFirst) {
            frame->Hide(0);
        }
    }
    m_transitionState = kNoTransition;
    m_playing = false;
    m_nextSwitch = 0xFFFFFFFFu;
}

void PLXFrameSet::Attach(PLXRecursiveObjectContainer* pageInstance, int32_t flag)
{
    PLXActiveGraphicalObject::Attach(pageInstance, flag);
    MarkFrames(false);
}

void PLXFrameSet::Detach(PLXRecursiveObjectContainer* pageInstance)
{
    if (m_transitionState != kNoTransition)
        if (IPLXObjectGraphicsSession* session = GetGraphicsSession())
            session->StopTransition();
    m_transitionState = kNoTransition;
    CompletePending();
    PLXActiveGraphicalObject::Detach(pageInstance);
    m_current = nullptr;
    m_target = nullptr;
}

void PLXFrameSet::Start()
{
    PLXActiveGraphicalObject::Start();
    PLXFrameSetProperties* p = GetFrameSetProperties();
    if (InRunView() && p && p->autoPlay)
        Play();
}

void PLXFrameSet::FinishShow()
{
    m_repeatsLeft = -1;
    MarkFrames(true);
    ShowCompleted();
}

void PLXFrameSet::ShowCompleted()
{
    PLXActiveGraphicalObject::ShowCompleted();
    PLXFrameSetProperties* p = GetFrameSetProperties();
    if (InRunView() && p && p->autoPlay)
        Play();
}

void PLXFrameSet::OnRectChanged(const RKRect& n, bool redraw)
{
    using namespace PLXFrameSetDetail;
    const RKRect o = Rect();
    const int64_t nw = int64_t(n.right) - n.left, nh = int64_t(n.bottom) - n.top;
    const bool moved = nw == int64_t(o.right) - o.left && nh == int64_t(o.bottom) - o.top;
    const RKRect d = DesignRect();
    const int64_t dw = int64_t(d.right) - d.left, dh = int64_t(d.bottom) - d.top;
    const bool running = InRunView();
    for (int32_t i = 0; auto* c = GetChildAt(i); ++i) {
        auto* child = dynamic_cast<PLXGraphicalObject*>(c);
        if (!child)
            continue;
        if (moved) {
            const RKRect r = child->Rect();
            const int64_t dx = int64_t(n.left) - o.left, dy = int64_t(n.top) - o.top;
            child->SetRect(RKRect(Clamp32(r.left + dx), Clamp32(r.top + dy), Clamp32(r.right + dx),
                                  Clamp32(r.bottom + dy)),
                           redraw);
        } else if (running) {
            RKRect a;
            child->GetDesignRect(a);
            child->SetRect(RKRect(Clamp32(Scaled(a.left, nw, dw) + n.left), Clamp32(Scaled(a.top, nh, dh) + n.top),
                                  Clamp32(Scaled(a.right, nw, dw) + n.left),
                                  Clamp32(Scaled(a.bottom, nh, dh) + n.top)),
                           redraw);
        }
    }
    SetRectOnly(n);
}

// ---- switching

void PLXFrameSet::SelectPosition(int32_t position)
{
    if (position < 0)
        return;
    if (auto* frame = dynamic_cast<PLXFrame*>(GetChildAt(position)))
        SwitchTo(frame, nullptr, nullptr);
}

void PLXFrameSet::Step(bool forward)
{
    if (!m_current)
        return;
    const int32_t count = GetChildCount();
    const int32_t at = CurrentIndex();
    if (at < 0)
        return;
    int32_t next = forward ? at - 1 : at + 1;
    if (next < 0 || next >= count) {
        if (m_repeatsLeft > 0 || m_repeatsLeft == -1) {
            if (m_repeatsLeft > 0)
                --m_repeatsLeft;
            next = forward ? count - 1 : 0;
        } else {
            return;
        }
    }
    if (auto* frame = dynamic_cast<PLXFrame*>(GetChildAt(next))) {
        SwitchTo(frame, nullptr, nullptr);
        if (m_current == frame)
            m_currentIndex = next;
    }
}

void PLXFrameSet::Forward()
{
    Step(true);
}

void PLXFrameSet::Backward()
{
    Step(false);
}

void PLXFrameSet::ToRandom()
{
    const int32_t count = GetChildCount();
    if (!m_random || m_random->GetCount() != count) {
        m_random = std::make_unique<PLXRandomOrder>();
        m_random->SetCount(count);
        m_random->Shuffle(CurrentIndex());
    }
    SelectPosition(m_random->Next());
}

void PLXFrameSet::Play()
{
    PLXFrameSetProperties* p = GetFrameSetProperties();
    const uint32_t mode = p ? p->loopMode : 2;
    m_playing = true;
    m_repeatsLeft = mode == 0 ? 0 : mode == 1 ? (p ? p->repeatCount : -1) : -1;
    m_nextSwitch = 0xFFFFFFFFu;
    SetUpdating(true, 0, 0);
}

void PLXFrameSet::Stop()
{
    m_playing = false;
}

void PLXFrameSet::SwitchTo(PLXFrame* frame, PLXActionNotifyCallback* notify, PLXTransition* record)
{
    IPLXObjectGraphicsSession* session = GetGraphicsSession();
    if (!session) {
        TellComplete(notify);
        return;
    }
    // Keeps the caller's waiter alive across what the switch runs.
    if (notify)
        notify->AddRef();
    struct Drop {
        PLXActionNotifyCallback* n;
        ~Drop()
        {
            if (n)
                n->Release();
        }
    } drop{notify};
    if (m_transitionState != kNoTransition) {
        session->StopTransition();
        CompletePending();
        if (m_current) {
            if (m_transitionState == kShowRunning)
                m_current->FinishShow();
            else
                m_current->OnHidden();
        }
        m_transitionState = kNoTransition;
    }
    if (frame == m_current) {
        TellComplete(notify);
        return;
    }
    bool pictureChanged = false;
    if (m_current && InRunView())
        if (PLXTransition* hide = FrameTransition(m_current, 1)) {
            if (hide->blocking) {
                session->RunTransition(hide, 2, nullptr);
                pictureChanged = true;
            } else {
                session->StartTransition(hide, 2, nullptr);
                SetUpdating(true, 0, 0);
                session->UpdateTransition(Now());
                HoldPending(notify);
                m_transitionState = kHideRunning;
                m_target = frame;
                return;
            }
        }
    ShowFrame(frame, notify, pictureChanged, record);
}

void PLXFrameSet::ShowFrame(PLXFrame* frame, PLXActionNotifyCallback* notify, bool pictureChanged,
                            PLXTransition* record)
{
    IPLXObjectGraphicsSession* session = GetGraphicsSession();
    if (!frame || !session) {
        TellComplete(notify);
        return;
    }
    // A hide transition ends with the set's picture hidden: the set stays
    // shown, only its frame changes.
    if (pictureChanged && GetDisplayState() != kHidden)
        session->Show();
    if (!record && InRunView())
        record = FrameTransition(frame, 0);
    if (record) {
        if (!pictureChanged)
            session->CaptureTransitionSource();
        if (m_current)
            m_current->Hide(0);
        frame->Show(0);
        m_current = frame;
        const int32_t kind = pictureChanged ? 1 : 4;
        if (record->blocking) {
            session->RunTransition(record, kind, nullptr);
            frame->FinishShow();
            TellComplete(notify);
        } else {
            session->StartTransition(record, kind, nullptr);
            SetUpdating(true, 0, 0);
            session->UpdateTransition(Now());
            HoldPending(notify);
            m_transitionState = kShowRunning;
        }
        return;
    }
    if (m_current)
        m_current->Hide(0);
    frame->Show(0);
    m_current = frame;
    frame->FinishShow();
    TellComplete(notify);
}

bool PLXFrameSet::UpdateScheduled(uint32_t time, uint32_t& next)
{
    next = 0xFFFFFFFFu;
    if (m_playing && m_transitionState == kNoTransition) {
        PLXFrameSetProperties* p = GetFrameSetProperties();
        const uint32_t interval = uint32_t(std::max(p ? p->interval : 500, 0));
        if (m_nextSwitch == 0xFFFFFFFFu)
            m_nextSwitch = time + interval;
        if (int32_t(time - m_nextSwitch) >= 0) {
            Forward();
            m_nextSwitch += interval;
        }
        next = m_nextSwitch;
    }
    return false;
}

void PLXFrameSet::OnUpdate(uint32_t now, bool& moreTicks)
{
    bool keep = false;
    IPLXObjectGraphicsSession* session = GetGraphicsSession();
    if (session && m_transitionState != kNoTransition) {
        if (session->UpdateTransition(now)) {
            keep = true;
        } else if (m_transitionState == kShowRunning) {
            if (m_current)
                m_current->FinishShow();
            m_transitionState = kNoTransition;
            keep = m_playing;
            CompletePending();
        } else {
            PLXActionNotifyCallback* notify = m_pendingNotify;
            m_pendingNotify = nullptr;
            m_transitionState = kNoTransition;
            ShowFrame(m_target, notify, true, nullptr);
            if (notify)
                notify->Release();
            keep = m_transitionState == kShowRunning;
        }
    }
    bool base = false;
    PLXActiveGraphicalObject::OnUpdate(now, base);
    moreTicks = keep || base;
}

// ---- requests and script

int32_t PLXFrameSet::ReceiveAction(PLXObjectAction* action, PLXViewContext* context)
{
    const int32_t code = action ? action->GetActionCode() : 0;
    switch (code) {
    case kForward:
        Forward();
        return 1;
    case kBackward:
        Backward();
        return 1;
    case kToLast:
        SelectPosition(0);
        return 1;
    case kToFirst:
        SelectPosition(GetChildCount() - 1);
        return 1;
    case kToNumber: {
        const int32_t value = action->GetParameter();
        if (value >= 1)
            SelectPosition(GetChildCount() - value);
        return 1;
    }
    case kToRandom:
        ToRandom();
        return 1;
    case kPlay:
        Play();
        return 1;
    case kStop:
        Stop();
        return 1;
    default:
        return PLXActiveGraphicalObject::ReceiveAction(action, context);
    }
}

namespace PLXFrameSetScript {

PLXFrameSet* This(const RKScriptValue& thisValue)
{
    return dynamic_cast<PLXFrameSet*>(thisValue.GetObjectChecked());
}

template <void (*Act)(PLXFrameSet&)>
RKScriptStatus& Call(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue*, int32_t,
                     const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    if (PLXFrameSet* set = This(thisValue))
        Act(*set);
    return status;
}

void DoForward(PLXFrameSet& s) { s.Forward(); }
void DoBackward(PLXFrameSet& s) { s.Backward(); }
void DoToStart(PLXFrameSet& s) { s.SelectPosition(s.GetChildCount() - 1); }
void DoToEnd(PLXFrameSet& s) { s.SelectPosition(0); }
void DoToRandom(PLXFrameSet& s) { s.ToRandom(); }
void DoPlay(PLXFrameSet& s) { s.Play(); }
void DoStop(PLXFrameSet& s) { s.Stop(); }

RKScriptStatus& ToFrame(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* args, int32_t count,
                        const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    PLXFrameSet* set = This(thisValue);
    if (!set || count < 1 || !args)
        return status;
    const int64_t position = int64_t(set->GetChildCount()) - 1 - args[0].ToInteger();
    if (position >= 0 && position <= INT32_MAX)
        set->SelectPosition(int32_t(position));
    return status;
}

} // namespace PLXFrameSetScript

const PLXScriptMethodEntry PLXFrameSet::MethodTable[] = {
    {"Forward", PLXFrameSetScript::Call<PLXFrameSetScript::DoForward>, 0, 565},
    {"Backward", PLXFrameSetScript::Call<PLXFrameSetScript::DoBackward>, 0, 566},
    {"ToStart", PLXFrameSetScript::Call<PLXFrameSetScript::DoToStart>, 0, 567},
    {"ToEnd", PLXFrameSetScript::Call<PLXFrameSetScript::DoToEnd>, 0, 568},
    {"ToFrame", PLXFrameSetScript::ToFrame, 0, 569},
    {"ToRandom", PLXFrameSetScript::Call<PLXFrameSetScript::DoToRandom>, 0, 1334},
    {"Play", PLXFrameSetScript::Call<PLXFrameSetScript::DoPlay>, 0, 35},
    {"Stop", PLXFrameSetScript::Call<PLXFrameSetScript::DoStop>, 0, 36},
    {nullptr, nullptr, 0, 0},
};

PLXScriptPrototypeObject* PLXFrameSet::CreatePrototype()
{
    return new PLXScriptPrototypeObject({MethodTable, PLXActiveGraphicalObject::GetMethodTable(),
                                         PLXGraphicalObject::MethodTable, PLXObject::MethodTable,
                                         PLXContainerScriptMethods::MethodTable, PLXScriptEventHandler::MethodTable});
}
