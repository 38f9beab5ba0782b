#include "PLXCommon/Script/PLXScriptSoundObjectWrapper.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "PLXCommon/Actions/PLXSoundObjectAction.h"
#include "PLXCommon/Objects/PLXPlayerMidiObject.h"
#include "PLXCommon/Objects/PLXPlayerWaveObject.h"
#include "PLXCommon/Publication/PLXApp.h"
#include "PLXCommon/Publication/PLXPublication.h"
#include "PLXCommon/Resources/PLXVirtualResourceIdentifier.h"
#include "PLXCommon/Script/PLXScriptEventHandler.h"
#include "PLXCommon/Script/PLXScriptMethodReply.h"
#include "PLXCommon/Script/PLXScriptPrototypeObject.h"
#include "PLXCommon/Script/PLXScriptThread.h"
#include "PLXCommon/Script/PLXScriptWaiting.h"
#include "rklib2/RKSndLib2/RKSoundManager.h"
#include "rklib2/RKUtil2/RKSaturate.h"
#include "script/RKScriptExecutionContext.h"
#include "script/RKScriptValue.h"

namespace PLXScriptSoundCalls {

using PLXScriptMethodReply::Answer;
using PLXScriptMethodReply::Nothing;

// The wrappers alive, for the sweep at the application's end.
std::set<PLXScriptSoundObjectWrapper*>& Live()
{
    static std::set<PLXScriptSoundObjectWrapper*> live;
    return live;
}

RKSoundManager* Sounds()
{
    PLXApp* app = PLXApp::GetCurrent();
    return app ? app->GetSoundManager() : nullptr;
}

PLXSoundObject::PLXSoundProperties* PropertiesOf(PLXSoundObject* sound)
{
    return sound ? sound->GetSoundProperties() : nullptr;
}

// A wrapper with a sound, else none.
PLXScriptSoundObjectWrapper* SoundOf(const RKScriptValue& thisValue)
{
    auto* wrapper =
        thisValue.IsObject() ? dynamic_cast<PLXScriptSoundObjectWrapper*>(thisValue.GetObject()) : nullptr;
    return wrapper && wrapper->GetSound() ? wrapper : nullptr;
}

int32_t Milliseconds(const RKScriptValue& seconds)
{
    return RKSaturate(seconds.ToNumber() * 1000.0);
}

int32_t Times1000(int32_t value)
{
    return RKSaturate(double(value) * 1000.0);
}

RKScriptStatus& Play(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* args, int32_t count,
                     const RKScriptValue& thisValue)
{
    PLXScriptSoundObjectWrapper* sound = SoundOf(thisValue);
    if (!sound || !context)
        return Nothing(status);
    if (!PLXScriptBeginResumableCall(context))
        return PLXScriptCompleteCall(status, context, false);
    if (!args)
        count = 0;
    if (count >= 1)
        sound->SetPlayCount(args[0].ToInteger());
    if (count >= 2)
        sound->SetVolume(args[1].ToInteger());
    if (count >= 3)
        sound->SetStart(Milliseconds(args[2]));
    if (count >= 4)
        sound->SetEnd(Milliseconds(args[3]));
    if (count >= 5)
        sound->SetFadeIn(Milliseconds(args[4]));
    if (count >= 6)
        sound->SetFadeOut(Milliseconds(args[5]));
    if (count >= 7)
        sound->SetStopOnDetach(args[6].ToBoolean());
    const bool wait = count >= 8 && args[7].ToBoolean();
    if (wait) {
        auto* thread = dynamic_cast<PLXScriptThread*>(context->GetSession());
        if (thread)
            thread->SetWaiting(true);
        sound->SetWaitingCallback(thread);
    }
    sound->Play();
    if (!wait)
        return PLXScriptCompleteCallNoWait(status, context, 0);
    return PLXScriptCompleteCall(status, context, false);
}

RKScriptStatus& Stop(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* args, int32_t count,
                     const RKScriptValue& thisValue)
{
    PLXScriptSoundObjectWrapper* sound = SoundOf(thisValue);
    if (!sound)
        return Nothing(status);
    if (count >= 1 && args) {
        if (args[0].ToBoolean()) {
            sound->SetStart(0);
        } else {
            const int32_t position = sound->GetManagerPosition();
            if (position != -1)
                sound->SetStart(position);
        }
    }
    sound->Stop();
    return Nothing(status);
}

RKScriptStatus& GetPosition(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                            const RKScriptValue& thisValue)
{
    PLXScriptSoundObjectWrapper* sound = SoundOf(thisValue);
    if (!sound)
        return Nothing(status);
    const int32_t position = sound->GetManagerPosition();
    const double ms = double(sound->GetStart()) + (position == -1 ? 0.0 : double(position));
    return Answer(status, context, RKScriptValue(ms / 1000.0));
}

RKScriptStatus& SetPosition(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* args, int32_t count,
                            const RKScriptValue& thisValue)
{
    PLXScriptSoundObjectWrapper* sound = SoundOf(thisValue);
    if (sound && count >= 1 && args)
        sound->SetStart(Times1000(args[0].ToInteger()));
    return Nothing(status);
}

RKScriptStatus& Seek(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* args, int32_t count,
                     const RKScriptValue& thisValue)
{
    PLXScriptSoundObjectWrapper* sound = SoundOf(thisValue);
    if (!sound || !args || count < 1)
        return Nothing(status);
    std::string mode = PLXScriptMethodReply::TextOf(args[0]);
    std::transform(mode.begin(), mode.end(), mode.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    const int32_t amount = count >= 2 ? Milliseconds(args[1]) : 0;
    const int32_t start = sound->GetStart();
    if (mode == "forward")
        sound->SetStart(RKSaturate(double(start) + double(amount)));
    else if (mode == "backward")
        sound->SetStart(std::max(RKSaturate(double(start) - double(amount)), 0));
    else if (mode == "to")
        sound->SetStart(amount);
    else if (mode == "start")
        sound->SetStart(0);
    else if (mode == "end")
        sound->SetStart(-1);
    return Nothing(status);
}

RKScriptStatus& GetVolume(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                          const RKScriptValue& thisValue)
{
    PLXScriptSoundObjectWrapper* sound = SoundOf(thisValue);
    if (!sound)
        return Nothing(status);
    return Answer(status, context, RKScriptValue(sound->GetManagerVolume()));
}

RKScriptStatus& SetVolume(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* args, int32_t count,
                          const RKScriptValue& thisValue)
{
    PLXScriptSoundObjectWrapper* sound = SoundOf(thisValue);
    if (!sound || !args || count < 1)
        return Nothing(status);
    const int32_t volume = args[0].ToInteger();
    const int32_t fade = count >= 2 ? Milliseconds(args[1]) : 0;
    sound->SetVolume(volume);
    sound->ChangeVolume(volume, fade);
    return Nothing(status);
}

RKScriptStatus& Pause(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue*, int32_t,
                      const RKScriptValue& thisValue)
{
    if (PLXScriptSoundObjectWrapper* sound = SoundOf(thisValue))
        sound->Pause();
    return Nothing(status);
}

RKScriptStatus& Resume(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue*, int32_t,
                       const RKScriptValue& thisValue)
{
    if (PLXScriptSoundObjectWrapper* sound = SoundOf(thisValue))
        sound->Resume();
    return Nothing(status);
}

RKScriptStatus& ToString(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                         const RKScriptValue& thisValue)
{
    if (!SoundOf(thisValue))
        return Nothing(status);
    return Answer(status, context, RKScriptValue("[Sound]"));
}

} // namespace PLXScriptSoundCalls

const PLXScriptMethodEntry PLXScriptSoundObjectWrapper::MethodTable[] = {
    {"Play", PLXScriptSoundCalls::Play, 0, 395},
    {"Stop", PLXScriptSoundCalls::Stop, 0, 396},
    {"GetPosition", PLXScriptSoundCalls::GetPosition, 1, 397},
    {"SetPosition", PLXScriptSoundCalls::SetPosition, 0, 398},
    {"Seek", PLXScriptSoundCalls::Seek, 0, 1236},
    {"GetVolume", PLXScriptSoundCalls::GetVolume, 1, 538},
    {"SetVolume", PLXScriptSoundCalls::SetVolume, 0, 422},
    {"Pause", PLXScriptSoundCalls::Pause, 0, 37},
    {"Resume", PLXScriptSoundCalls::Resume, 0, 38},
    {"toString", PLXScriptSoundCalls::ToString, 1, 675},
    {nullptr, nullptr, 0, 0},
};

PLXScriptSoundObjectWrapper::PLXScriptSoundObjectWrapper()
{
    PLXScriptSoundCalls::Live().insert(this);
}

PLXScriptSoundObjectWrapper::~PLXScriptSoundObjectWrapper()
{
    PLXScriptSoundCalls::Live().erase(this);
    DeleteSound();
    SetWaitingCallback(nullptr);
}

IPLXScriptSound* PLXScriptSoundObjectWrapper::Create(const IPLXScriptSound::Request& request)
{
    if (!request.publication)
        return nullptr;
    auto* wrapper = new PLXScriptSoundObjectWrapper();
    wrapper->SetScope(request.publication->GetScope());
    if (request.kind == IPLXScriptSound::Kind::Midi)
        wrapper->CreateMidi(request.publication, request.resource);
    else
        wrapper->CreateWave(request.publication, request.resource, int16_t(request.channel), request.flag);
    return wrapper;
}

void PLXScriptSoundObjectWrapper::ReleaseAll()
{
    // The sounds first: a sound's held completion may end its wrapper.
    std::vector<PLXScriptSoundObjectWrapper*> live(PLXScriptSoundCalls::Live().begin(),
                                                   PLXScriptSoundCalls::Live().end());
    for (PLXScriptSoundObjectWrapper* w : live)
        w->AddRef();
    for (PLXScriptSoundObjectWrapper* w : live) {
        w->DeleteSound();
        w->SetWaitingCallback(nullptr);
        w->Release();
    }
    // What scripts still hold ends with the application: values naming a
    // wrapper read as no object afterwards.
    while (!PLXScriptSoundCalls::Live().empty())
        delete *PLXScriptSoundCalls::Live().begin();
}

void PLXScriptSoundObjectWrapper::FinalRelease()
{
    delete this;
}

RKScriptObject* PLXScriptSoundObjectWrapper::GetPrototype()
{
    return GetApplicationPrototype(kScriptClass);
}

PLXScriptPrototypeObject* PLXScriptSoundObjectWrapper::CreatePrototype()
{
    return new PLXScriptPrototypeObject({MethodTable, PLXScriptEventHandler::MethodTable});
}

void PLXScriptSoundObjectWrapper::Adopt(PLXSoundObject* sound)
{
    m_sound = sound;
    m_sound->Register();
}

void PLXScriptSoundObjectWrapper::CreateWave(PLXPublication* publication, const PLXResourceIdentifier& name,
                                             int16_t channel, bool loadNow)
{
    if (m_sound || !publication)
        return;
    auto* wave = new PLXPlayerWaveObject(publication->GetObjectCodeGenerator().NewCode(2, 0));
    if (auto* p = wave->GetKindProperties()) {
        PLXVirtualResourceIdentifier virtualName;
        virtualName.SetNoWatch(true);
        virtualName.SetName(name);
        virtualName.Resolve(p->wave, publication->GetScope());
        p->channel = channel;
        p->preload = loadNow ? 1 : 0;
    }
    m_wave = true;
    Adopt(wave);
    if (loadNow)
        wave->Prepare(nullptr);
}

void PLXScriptSoundObjectWrapper::CreateMidi(PLXPublication* publication, const PLXResourceIdentifier& name)
{
    if (m_sound || !publication)
        return;
    auto* midi = new PLXPlayerMidiObject(publication->GetObjectCodeGenerator().NewCode(2, 1));
    if (auto* p = midi->GetKindProperties()) {
        PLXVirtualResourceIdentifier virtualName;
        virtualName.SetNoWatch(true);
        virtualName.SetName(name);
        virtualName.Resolve(p->midi, publication->GetScope());
    }
    m_wave = false;
    Adopt(midi);
}

void PLXScriptSoundObjectWrapper::DeleteSound()
{
    PLXSoundObject* sound = m_sound;
    if (!sound)
        return;
    // Taken out first: the sound's held completion may end this wrapper.
    m_sound = nullptr;
    if (RKSoundManager* manager = PLXScriptSoundCalls::Sounds()) {
        const int32_t play = sound->GetPlayNumber();
        if (play != 0 && m_wave) {
            manager->StopWave(play);
            manager->ReleaseWave(play);
        } else if (play != 0) {
            manager->StopMidi(play);
        }
    }
    if (PLXRecursiveObjectContainer* instance = sound->GetPageInstance())
        sound->Detach(instance);
    sound->Unregister();
    delete sound;
    m_finished = 1;
}

void PLXScriptSoundObjectWrapper::SetWaitingCallback(PLXActionNotifyCallback* callback)
{
    if (callback)
        callback->AddRef();
    if (m_waiting)
        m_waiting->Release();
    m_waiting = callback;
}

void PLXScriptSoundObjectWrapper::Completed(int32_t result)
{
    m_finished = 1;
    // The waiter may end this wrapper's last use: tell it last.
    if (PLXActionNotifyCallback* waiting = m_waiting) {
        m_waiting = nullptr;
        waiting->Notify(result);
        waiting->Release();
    }
}

int32_t PLXScriptSoundObjectWrapper::GetStart() const
{
    const auto* p = PLXScriptSoundCalls::PropertiesOf(m_sound);
    return p ? p->start : 0;
}

int32_t PLXScriptSoundObjectWrapper::GetPlayCount() const
{
    const auto* p = PLXScriptSoundCalls::PropertiesOf(m_sound);
    return p ? p->playCount : 0;
}

int32_t PLXScriptSoundObjectWrapper::GetVolumeProperty() const
{
    const auto* p = PLXScriptSoundCalls::PropertiesOf(m_sound);
    return p ? p->volume : 0;
}

void PLXScriptSoundObjectWrapper::SetStopOnDetach(bool on)
{
    if (auto* p = PLXScriptSoundCalls::PropertiesOf(m_sound))
        p->flags = on ? (p->flags | PLXSoundObject::kStopOnDetach) : (p->flags & ~uint32_t(PLXSoundObject::kStopOnDetach));
}

void PLXScriptSoundObjectWrapper::SetPlayCount(int32_t count)
{
    if (auto* p = PLXScriptSoundCalls::PropertiesOf(m_sound))
        p->playCount = int16_t(count);
}

void PLXScriptSoundObjectWrapper::SetStart(int32_t milliseconds)
{
    if (auto* p = PLXScriptSoundCalls::PropertiesOf(m_sound))
        p->start = milliseconds;
}

void PLXScriptSoundObjectWrapper::SetEnd(int32_t milliseconds)
{
    if (auto* p = PLXScriptSoundCalls::PropertiesOf(m_sound))
        p->end = milliseconds;
}

void PLXScriptSoundObjectWrapper::SetVolume(int32_t percent)
{
    if (auto* p = PLXScriptSoundCalls::PropertiesOf(m_sound))
        p->volume = int16_t(percent);
}

void PLXScriptSoundObjectWrapper::SetFadeIn(int32_t milliseconds)
{
    if (auto* p = PLXScriptSoundCalls::PropertiesOf(m_sound))
        p->fadeIn = milliseconds;
}

void PLXScriptSoundObjectWrapper::SetFadeOut(int32_t milliseconds)
{
    if (auto* p = PLXScriptSoundCalls::PropertiesOf(m_sound))
        p->fadeOut = milliseconds;
}

void PLXScriptSoundObjectWrapper::Send(PLXSoundObjectAction* action)
{
    action->SetTarget(m_sound->GetObjectCode());
    action->SetCallback(&m_completion);
    // The wrapper may go with the request's reference: hold it meanwhile.
    AddRef();
    m_sound->ReceiveAction(action, nullptr);
    action->Release();
    Release();
}

void PLXScriptSoundObjectWrapper::SendCode(int32_t code)
{
    if (!m_sound)
        return;
    auto* action = new PLXSoundObjectAction();
    action->SetActionCode(code);
    if (code == kStop)
        action->SetStop(0, -1, 0);
    Send(action);
}

void PLXScriptSoundObjectWrapper::Play(int32_t start, int32_t end, int32_t repeats)
{
    SetStart(start);
    SetEnd(end);
    SetPlayCount(repeats == INT32_MIN ? repeats : repeats + 1);
    Play();
}

void PLXScriptSoundObjectWrapper::Play()
{
    auto* p = PLXScriptSoundCalls::PropertiesOf(m_sound);
    if (!p)
        return;
    m_finished = 0;
    auto* action = new PLXSoundObjectAction();
    action->SetActionCode(kPlay);
    action->SetPlay(p->start, p->end, int16_t(p->playCount - 1), IPLXSoundPlayValues::kCount);
    action->SetWait(true);
    Send(action);
}

void PLXScriptSoundObjectWrapper::Stop()
{
    SendCode(kStop);
}

void PLXScriptSoundObjectWrapper::Pause()
{
    SendCode(kPause);
}

void PLXScriptSoundObjectWrapper::Resume()
{
    SendCode(kResume);
}

int32_t PLXScriptSoundObjectWrapper::GetManagerPosition() const
{
    RKSoundManager* manager = PLXScriptSoundCalls::Sounds();
    if (!manager || !m_sound)
        return -1;
    return m_wave ? manager->GetWavePosition(m_sound->GetPlayNumber()) : manager->GetMidiPosition(-1);
}

int32_t PLXScriptSoundObjectWrapper::GetManagerVolume() const
{
    RKSoundManager* manager = PLXScriptSoundCalls::Sounds();
    if (!manager || !m_sound)
        return 0;
    return m_wave ? manager->GetWaveVolume(m_sound->GetPlayNumber(), false) : manager->GetMidiVolume();
}

void PLXScriptSoundObjectWrapper::ChangeVolume(int32_t volume, int32_t fadeMs)
{
    RKSoundManager* manager = PLXScriptSoundCalls::Sounds();
    if (!manager || !m_sound)
        return;
    if (m_wave) {
        const int32_t play = m_sound->GetPlayNumber();
        if (fadeMs != 0)
            manager->FadeWaveVolume(fadeMs, volume, play, nullptr, false);
        else
            manager->SetWaveVolume(play, volume, volume, false);
    } else if (fadeMs != 0) {
        manager->FadeMidiVolume(fadeMs, volume, -1, nullptr);
    } else {
        manager->SetMidiVolume(-1, volume);
    }
}

void PLXScriptSoundObjectWrapper::Completion::Notify(int32_t result)
{
    m_owner.Completed(result);
}

RKReferenceClass* PLXScriptSoundObjectWrapper::Completion::AddRef()
{
    m_owner.AddRef();
    return this;
}

void PLXScriptSoundObjectWrapper::Completion::Release()
{
    m_owner.Release();
}
