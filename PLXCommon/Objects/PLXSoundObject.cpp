#include "PLXCommon/Objects/PLXSoundObject.h"

#include <algorithm>
#include <cstdint>

#include "PLXCommon/Actions/PLXActionNotifyCallback.h"
#include "PLXCommon/Actions/PLXObjectAction.h"
#include "PLXCommon/Actions/PLXSoundObjectAction.h"
#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Publication/PLXApp.h"
#include "PLXCommon/Sound/IPLXSoundActionValues.h"
#include "PLXCommon/Sound/IPLXSoundPlayValues.h"
#include "PLXCommon/Sound/PLXSoundManager.h"
#include "rklib2/RKFile2/RKFolderFile.h"

// Framed: the object's unnamed properties record holds the object level's
// record, then the sound fields (the wave and MIDI records add theirs after
// them in the same record).
void PLXSoundObject::PLXSoundProperties::Read(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    scope.OpenNext();
    ReadSoundFields(file);
}

void PLXSoundObject::PLXSoundProperties::ReadSoundFields(RKFolderFile& file)
{
    using R = PLXFieldReader;
    PLXObjectObjectProperties::Read(file);
    flags = R::U8(file);
    playCount = int16_t(R::U16(file));
    start = R::Or([&] { return R::I32(file); }, 0);
    end = R::Or([&] { return R::I32(file); }, -1);
    volume = R::Or([&] { return int16_t(R::U16(file)); }, int16_t(100));
    fadeIn = R::Or([&] { return R::I32(file); }, 0);
    fadeOut = R::Or([&] { return R::I32(file); }, 0);
}

void PLXSoundObject::PLXSoundProperties::CopyFrom(const PLXObjectProperties& other)
{
    auto* o = dynamic_cast<const PLXSoundProperties*>(&other);
    if (!o || o == this)
        return;
    flags = 0;
    for (uint32_t bit : {kPlayWhenShown, kStopWavesFirst, kStopMidiFirst, kStopCDFirst, kStopOnDetach})
        flags |= o->flags & bit;
    playCount = o->playCount;
    start = o->start;
    end = o->end;
    volume = o->volume;
    fadeIn = o->fadeIn;
    fadeOut = o->fadeOut;
    PLXObjectObjectProperties::CopyFrom(other);
}

PLXSoundObject::PLXSoundObject(const PLXObjectCode& code) : PLXObject(code), m_app(PLXApp::GetCurrent()) {}

PLXSoundObject::PLXSoundObject(const PLXSoundObject& other)
    : PLXObject(other), RKSoundNotifyCallback(), m_app(PLXApp::GetCurrent() ? PLXApp::GetCurrent() : other.m_app)
{
}

PLXSoundObject::~PLXSoundObject()
{
    {
        std::lock_guard<std::mutex> hold(m_notifyLock);
        m_dying = true;
    }
    // Forgotten under the manager's lock, which its reports are made under:
    // no report reaches this object once its parts start to go.
    PLXApp* app = PLXApp::GetCurrent() ? PLXApp::GetCurrent() : m_app;
    if (RKSoundManager* manager = app ? app->GetSoundManager() : nullptr)
        manager->ForgetCallback(this);
    DropPendingNotify();
}

PLXSoundManager* PLXSoundObject::GetManager()
{
    PLXApp* app = PLXApp::GetCurrent();
    return app ? app->GetPlayerSoundManager() : nullptr;
}

void PLXSoundObject::TellComplete(PLXActionNotifyCallback* callback)
{
    if (callback)
        callback->Notify(PLXActionNotifyCallback::kCompleted);
}

void PLXSoundObject::HoldPendingNotify(PLXActionNotifyCallback* callback)
{
    if (callback)
        callback->AddRef();
    DropPendingNotify();
    m_pendingNotify = callback;
}

void PLXSoundObject::DropPendingNotify()
{
    if (PLXActionNotifyCallback* held = m_pendingNotify) {
        m_pendingNotify = nullptr;
        held->Release();
    }
}

void PLXSoundObject::Address(PLXObjectAction& request)
{
    request.SetTarget(GetObjectCode());
    request.SetViewCode(GetViewCode());
    request.SetPageCode(GetPageCode());
}

int32_t PLXSoundObject::ReceiveAction(PLXObjectAction* action, PLXViewContext* context)
{
    if (!action)
        return 0;
    const int32_t code = action->GetActionCode();
    auto* values = dynamic_cast<IPLXSoundActionValues*>(action);
    auto* play = dynamic_cast<IPLXSoundPlayValues*>(action);
    if (values || play) {
        if (code == GetPlayCode() && play) {
            Play(action, *play, values);
            return 1;
        }
        if (values && (code == kStopRequest || code == GetKindStopCode())) {
            Stop(action, *values);
            return 1;
        }
        if (values && code == kVolumeRequest) {
            SetVolume(*values);
            return 1;
        }
        if (HandlesPause()) {
            if (code == kPauseRequest || code == PLXSoundManager::kPause) {
                Pause();
                return PLXObject::ReceiveAction(action, context);
            }
            if (code == kResumeRequest || code == PLXSoundManager::kResume) {
                Resume();
                return PLXObject::ReceiveAction(action, context);
            }
        }
    }
    if (code == kNotifyBase + GetReportBase()) {
        PostSynchronizationEvent(700);
        return 1;
    }
    if (code == kNotifyBase + GetReportBase() + 1) {
        // The end of a sound this object has since replaced is not its end.
        const int32_t ended = action->GetParameter();
        if (m_playNumber != 0 && ended != 0 && ended != m_playNumber)
            return 1;
        SoundFinished();
        return 1;
    }
    return PLXObject::ReceiveAction(action, context);
}

void PLXSoundObject::SoundFinished()
{
    TellComplete(m_pendingNotify);
    OnSoundFinished();
    PostSynchronizationEndEvent(701);
    DropPendingNotify();
}

void PLXSoundObject::Notify(int32_t code, int32_t playNumber)
{
    if (code < 0 || code > 5)
        return;
    std::lock_guard<std::mutex> hold(m_notifyLock);
    if (m_dying)
        return;
    PLXApp* app = PLXApp::GetCurrent() ? PLXApp::GetCurrent() : m_app;
    if (!app)
        return;
    auto* request = new PLXObjectAction();
    Address(*request);
    request->SetActionCode(kNotifyBase + code);
    request->SetParameter(playNumber);
    app->PostRequest(request);
    request->Release();
}

int32_t PLXSoundObject::LoopsOf(const IPLXSoundPlayValues& play)
{
    const int32_t mode = play.GetLoopMode();
    return mode == IPLXSoundPlayValues::kCount ? play.GetLoopCount() : mode == IPLXSoundPlayValues::kForever ? -1 : 0;
}

void PLXSoundObject::Started(int32_t result, PLXActionNotifyCallback* candidate)
{
    PLXSoundProperties* p = GetSoundProperties();
    WakeAtEnd(result);
    HoldPendingNotify(candidate);
    if (!p)
        return;
    if (p->fadeIn)
        FadeSound(p->fadeIn, p->volume, nullptr);
    // The fade-out ends with the sound: the played length less the fade.
    if (p->fadeOut && result != -1)
        ScheduleFadeOut(p->fadeOut, result - p->fadeOut);
}

void PLXSoundObject::WakeAtEnd(int32_t length)
{
    // A block of the mixer and a little more past the end.
    if (length > 0)
        m_endWake.SetUpdating(true, length < INT32_MAX - 20 ? length + 20 : length);
}

void PLXSoundObject::ScheduleFadeOut(int32_t fadeOut, int32_t delay)
{
    PLXApp* app = PLXApp::GetCurrent();
    if (!app)
        return;
    auto* stop = new PLXSoundObjectAction();
    stop->SetActionCode(kStopRequest);
    Address(*stop);
    stop->SetStop(fadeOut, -1, 0);
    app->ScheduleDelayed(stop, uint32_t(std::max(delay, 0)));
}

void PLXSoundObject::Stop(PLXObjectAction* request, IPLXSoundActionValues& values)
{
    const int32_t fade = values.GetSoundFadeDuration();
    if (fade == 0) {
        StopSound();
        TellComplete(values.GetCompletionCallback());
        return;
    }
    PLXApp* app = PLXApp::GetCurrent();
    if (app && FadeSound(fade, 0, values.GetSoundNotify())) {
        // The copy with no fade stops the sound when the fade has ended.
        if (auto* copy = dynamic_cast<PLXObjectAction*>(request->Clone())) {
            if (auto* copyValues = dynamic_cast<IPLXSoundActionValues*>(copy)) {
                copyValues->SetSoundFadeDuration(0);
                app->ScheduleDelayed(copy, uint32_t(std::max(fade, 0)));
            } else {
                copy->Release();
            }
        }
        return;
    }
    TellComplete(values.GetCompletionCallback());
}

void PLXSoundObject::SetVolume(IPLXSoundActionValues& values)
{
    int32_t volume = values.GetVolumeValue();
    if (values.GetVolumeMode() == 1)
        volume += GetSoundVolume();
    const int32_t fade = values.GetSoundFadeDuration();
    if (fade != 0) {
        if (!FadeSound(fade, volume, values.GetSoundNotify()))
            TellComplete(values.GetCompletionCallback());
        return;
    }
    SetSoundVolume(volume);
    TellComplete(values.GetCompletionCallback());
}

void PLXSoundObject::Show(int32_t depth)
{
    PLXSoundProperties* p = GetSoundProperties();
    if (p && (p->flags & kPlayWhenShown))
        PlayWhenShown();
    PLXObject::Show(depth);
}

void PLXSoundObject::PlayWhenShown()
{
    PLXSoundProperties* p = GetSoundProperties();
    PLXApp* app = PLXApp::GetCurrent();
    if (!p || !app)
        return;
    const struct {
        uint32_t flag;
        int32_t code;
    } stops[] = {{kStopWavesFirst, PLXSoundManager::kStopWave},
                 {kStopMidiFirst, PLXSoundManager::kStopMidi},
                 {kStopCDFirst, PLXSoundManager::kStopCD}};
    for (const auto& s : stops) {
        if (!(p->flags & s.flag))
            continue;
        auto* stop = new PLXSoundObjectAction();
        stop->SetActionCode(s.code);
        stop->SetTarget(PLXSoundManager::kCode);
        stop->SetStop(0, -1, 0);
        app->PostRequest(stop);
        stop->Release();
    }
    auto* request = new PLXSoundObjectAction();
    request->SetActionCode(GetPlayCode());
    Address(*request);
    // The stored count rides along; mode 0 plays once.
    request->SetPlay(p->start, p->end, p->playCount, 0);
    app->PostRequest(request);
    request->Release();
}
