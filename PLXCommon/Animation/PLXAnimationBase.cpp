#include "PLXCommon/Animation/PLXAnimationBase.h"

#include <cmath>

#include "PLXCommon/Actions/PLXActionNotifyCallback.h"
#include "PLXCommon/Animation/PLXEasingCurves.h"
#include "PLXCommon/Objects/PLXActiveGraphicalObject.h"
#include "PLXCommon/Objects/PLXDisplayData.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKUtil2/RKReferenceClass.h"

PLXAnimationTiming PLXAnimationTiming::Scripted(int32_t durationMs, bool absoluteFlag)
{
    PLXAnimationTiming t;
    // A negative duration from a script is a very long pass, as the
    // unsigned duration field reads it.
    t.duration = uint32_t(durationMs);
    t.absolute = absoluteFlag ? 1 : 0;
    return t;
}

PLXEasingFunction PLXAnimationBase::FindEasing(int32_t id)
{
    return PLXEasingCurves::Find(id);
}

PLXAnimationBase::PLXAnimationBase(PLXActiveGraphicalObject* target, const PLXAnimationTiming& timing)
    : m_target(target),
      m_duration(timing.duration),
      m_speed(timing.speed),
      m_speedMode(timing.timing == 0),
      m_period(timing.timing == 0 ? timing.speed : int32_t(timing.duration)),
      m_passesLeft(timing.passCount),
      m_passCount(timing.passCount),
      m_endMode(timing.endMode),
      m_absolute(timing.absolute),
      m_notifyOwner(timing.notifyOwner),
      m_startReversed(timing.startReversed)
{
    SetEasing(timing.easingId);
    SetNotifyCallback(timing.notify);
}

PLXAnimationBase::PLXAnimationBase(const PLXAnimationBase& other)
    : m_target(other.m_target),
      m_passStart(other.m_passStart),
      m_pauseStart(other.m_pauseStart),
      m_duration(other.m_duration),
      m_speed(other.m_speed),
      m_speedMode(other.m_speedMode),
      m_period(other.m_period),
      m_started(other.m_started),
      m_reversed(other.m_reversed),
      m_passesLeft(other.m_passesLeft),
      m_passCount(other.m_passCount),
      m_endMode(other.m_endMode),
      m_absolute(other.m_absolute),
      m_easing(other.m_easing),
      m_easingId(other.m_easingId),
      m_overshoot(other.m_overshoot),
      m_stoppedBits(other.m_stoppedBits),
      m_kindBits(other.m_kindBits),
      m_notifyOwner(other.m_notifyOwner),
      m_paused(other.m_paused),
      m_startReversed(other.m_startReversed),
      m_updateRate(other.m_updateRate)
{
    SetNotifyCallback(other.m_notify);
}

PLXAnimationBase::~PLXAnimationBase()
{
    if (m_notify)
        m_notify->Release();
}

void PLXAnimationBase::SetNotifyCallback(PLXActionNotifyCallback* callback)
{
    if (callback)
        callback->AddRef();
    if (m_notify)
        m_notify->Release();
    m_notify = callback;
}

void PLXAnimationBase::SetEasing(int32_t id)
{
    m_easingId = id;
    m_easing = FindEasing(id);
}

uint32_t PLXAnimationBase::GetTime() const
{
    RKApp* app = RKApp::GetCurrent();
    uint32_t t = app ? app->GetCurrentTime() : 0;
    AdjustTime(t);
    return t;
}

void PLXAnimationBase::Post(int32_t code)
{
    if (m_notifyOwner && m_target)
        m_target->PostSynchronizationEvent(code);
}

void PLXAnimationBase::Start()
{
    Post(kSyncStarted);
    m_stoppedBits = 0;
    if (HasPassesLeft())
        m_started = true;
    const uint32_t t = GetTime();
    if (m_startReversed)
        BeginReturnPass(t);
    else
        BeginPass(t);
}

bool PLXAnimationBase::Step(uint32_t now)
{
    if (!m_started)
        return false;
    if (m_paused)
        return true;
    // Compared by signed difference, so a pass survives the wrap of the clock.
    const int32_t past = int32_t(now - (m_passStart + m_duration));
    if (past < 0)
        return true;
    m_overshoot = past;
    return OnPassEnd(now);
}

bool PLXAnimationBase::OnPassEnd(uint32_t now)
{
    bool result = HasPassesLeft();
    switch (m_endMode) {
    case 0:
        PLXAnimationBase::BeginPass(now);
        break;
    case 1:
        if (!m_reversed) {
            BeginReturnPass(now);
            result = true;
        } else if (HasPassesLeft()) {
            BeginPass(now);
        } else if (m_startReversed) {
            BeginPass(now);
            result = true;
        } else {
            PLXAnimationBase::BeginPass(now);
        }
        break;
    case 2:
        BeginPass(now);
        break;
    default:
        break;
    }
    if (result && m_notify)
        m_notify->Notify(0);
    return result;
}

void PLXAnimationBase::BeginPass(uint32_t now)
{
    m_reversed = false;
    if (!HasPassesLeft()) {
        Stop(GetKindBits());
        return;
    }
    RestartTiming(now);
    if (m_passesLeft != m_passCount)
        Post(kSyncRepeated);
    if (m_passesLeft > 0)
        --m_passesLeft;
}

void PLXAnimationBase::BeginReturnPass(uint32_t now)
{
    m_reversed = true;
    RestartTiming(now);
}

void PLXAnimationBase::RestartTiming(uint32_t now)
{
    m_passStart = now - uint32_t(m_overshoot);
    m_overshoot = 0;
}

void PLXAnimationBase::StopOffsetAxes(uint32_t bits, PLXDisplayData& own)
{
    if (bits & 1) {
        own.Flags() &= ~PLXDisplayData::kX;
        if (m_kindBits & 2)
            m_kindBits &= ~1u;
    }
    if (bits & 2) {
        own.Flags() &= ~PLXDisplayData::kY;
        if (m_kindBits & 1)
            m_kindBits &= ~2u;
    }
}

int32_t PLXAnimationBase::Stop(uint32_t bits)
{
    if (m_started)
        Post(kSyncStopped);
    MarkStopped(bits);
    if (m_stoppedBits != GetKindBits())
        return 0;
    Resume();
    m_started = false;
    if (PLXActionNotifyCallback* callback = m_notify) {
        m_notify = nullptr;
        callback->Notify(1);
        callback->Release();
    }
    return -1;
}

bool PLXAnimationBase::Pause()
{
    if (!m_started || m_paused)
        return false;
    m_pauseStart = GetTime();
    m_paused = true;
    return true;
}

bool PLXAnimationBase::Resume()
{
    if (!m_started || !m_paused)
        return false;
    m_passStart += GetTime() - m_pauseStart;
    m_paused = false;
    return true;
}

int64_t PLXAnimationBase::Ease(uint32_t elapsed, int64_t change, bool honourSpeed) const
{
    const bool speed = honourSpeed && m_speedMode;
    const uint32_t period = honourSpeed ? uint32_t(m_period) : m_duration;
    return m_easing(elapsed, period, change, speed ? 1u : 0u);
}
