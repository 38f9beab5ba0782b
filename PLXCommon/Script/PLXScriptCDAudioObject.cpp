#include "PLXCommon/Script/PLXScriptCDAudioObject.h"

#include "PLXCommon/Publication/PLXApp.h"
#include "PLXCommon/Script/PLXScriptEventHandler.h"
#include "PLXCommon/Script/PLXScriptMethodReply.h"
#include "PLXCommon/Script/PLXScriptPrototypeObject.h"
#include "PLXCommon/Script/PLXScriptThread.h"
#include "PLXCommon/Script/PLXScriptWaiting.h"
#include "rklib2/RKSndLib2/RKSoundManager.h"
#include "rklib2/RKUtil2/RKSaturate.h"
#include "script/RKScriptExecutionContext.h"
#include "script/RKScriptValue.h"

namespace PLXScriptCDAudioCalls {

using PLXScriptMethodReply::Answer;
using PLXScriptMethodReply::Nothing;

PLXScriptCDAudioObject* CDOf(const RKScriptValue& thisValue)
{
    return thisValue.IsObject() ? dynamic_cast<PLXScriptCDAudioObject*>(thisValue.GetObject()) : nullptr;
}

RKSoundManager* Sounds()
{
    RKApp* app = RKApp::GetCurrent();
    return app ? app->GetSoundManager() : nullptr;
}

int32_t Milliseconds(const RKScriptValue& seconds)
{
    return RKSaturate(seconds.ToNumber() * 1000.0);
}

// "wait" exactly (a text), else the boolean conversion.
bool WaitRequested(const RKScriptValue& value)
{
    if (value.IsString()) {
        RKString text;
        value.ToString(text);
        return text == RKString("wait");
    }
    return value.ToBoolean();
}

RKScriptStatus& Play(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* args, int32_t count,
                     const RKScriptValue& thisValue)
{
    PLXScriptCDAudioObject* cd = CDOf(thisValue);
    if (!cd || !context)
        return Nothing(status);
    if (!PLXScriptBeginResumableCall(context))
        return PLXScriptCompleteCall(status, context, false);
    if (!args)
        count = 0;
    const int32_t track = count >= 1 ? args[0].ToInteger() : 1;
    const int32_t plays = count >= 2 ? args[1].ToInteger() : 1;
    const int32_t volume = count >= 3 ? args[2].ToInteger() : 100;
    const int32_t start = count >= 4 ? Milliseconds(args[3]) : 0;
    const int32_t end = count >= 5 ? Milliseconds(args[4]) : -1;
    const int32_t fadeIn = count >= 6 ? Milliseconds(args[5]) : 0;
    const int32_t fadeOut = count >= 7 ? Milliseconds(args[6]) : 0;
    const bool wait = count >= 9 && WaitRequested(args[8]);
    cd->SetVolume(volume);
    cd->SetFadeIn(fadeIn);
    cd->SetFadeOut(fadeOut);
    PLXScriptThread* thread = wait ? dynamic_cast<PLXScriptThread*>(context->GetSession()) : nullptr;
    if (wait) {
        if (thread)
            thread->SetWaiting(true);
        cd->SetWaiter(thread);
    }
    const bool started = cd->Play(track, start, end, plays == INT32_MIN ? plays : plays - 1);
    if (!wait)
        return PLXScriptCompleteCallNoWait(status, context, 0);
    // A play that never started brings no end: nothing to wait for.
    if (!started && thread) {
        thread->SetWaiting(false);
        cd->SetWaiter(nullptr);
    }
    return PLXScriptCompleteCall(status, context, false);
}

RKScriptStatus& Stop(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue*, int32_t,
                     const RKScriptValue& thisValue)
{
    if (PLXScriptCDAudioObject* cd = CDOf(thisValue))
        cd->Stop();
    return Nothing(status);
}

RKScriptStatus& ToString(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                         const RKScriptValue& thisValue)
{
    if (!CDOf(thisValue))
        return Nothing(status);
    return Answer(status, context, RKScriptValue("[CDAudio]"));
}

RKScriptStatus& IsPlaying(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                          const RKScriptValue& thisValue)
{
    PLXScriptCDAudioObject* cd = CDOf(thisValue);
    if (!cd)
        return Nothing(status);
    return Answer(status, context, RKScriptValue::MakeBoolean(cd->IsPlaying()));
}

RKScriptStatus& GetTrackLength(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* args,
                               int32_t count, const RKScriptValue& thisValue)
{
    if (!CDOf(thisValue))
        return Nothing(status);
    RKSoundManager* sounds = Sounds();
    const int32_t length = count >= 1 && args && sounds ? sounds->GetCDTrackLength(args[0].ToInteger()) : -1;
    return Answer(status, context, RKScriptValue(length));
}

} // namespace PLXScriptCDAudioCalls

const PLXScriptMethodEntry PLXScriptCDAudioObject::MethodTable[] = {
    {"Play", PLXScriptCDAudioCalls::Play, 0, 1306},
    {"Stop", PLXScriptCDAudioCalls::Stop, 0, 1308},
    {"toString", PLXScriptCDAudioCalls::ToString, 1, 675},
    {"IsPlaying", PLXScriptCDAudioCalls::IsPlaying, 1, 1310},
    {"GetTrackLength", PLXScriptCDAudioCalls::GetTrackLength, 0, 1312},
    {nullptr, nullptr, 0, 0},
};

PLXScriptCDAudioObject::PLXScriptCDAudioObject() = default;

PLXScriptCDAudioObject::~PLXScriptCDAudioObject()
{
    if (m_waiter)
        m_waiter->Release();
}

void PLXScriptCDAudioObject::FinalRelease()
{
    delete this;
}

RKScriptObject* PLXScriptCDAudioObject::GetPrototype()
{
    return GetApplicationPrototype(kScriptClass);
}

PLXScriptPrototypeObject* PLXScriptCDAudioObject::CreatePrototype()
{
    return new PLXScriptPrototypeObject({MethodTable, PLXScriptEventHandler::MethodTable});
}

uint32_t PLXScriptCDAudioObject::StartPosition(int32_t track, int32_t startMs)
{
    const uint32_t minutes = uint32_t(startMs / 60000);
    const uint32_t seconds = uint32_t((startMs / 1000) % 60);
    return (uint32_t(track) + minutes * 256u + seconds * 65536u) & 0xFFFFFFu;
}

uint32_t PLXScriptCDAudioObject::EndPosition(int32_t track, int32_t endMs)
{
    if (endMs == -1)
        return (uint32_t(track) + 1u) & 0xFFFFFFu;
    return StartPosition(track, endMs);
}

bool PLXScriptCDAudioObject::Play(int32_t track, int32_t startMs, int32_t endMs, int32_t repeat)
{
    RKSoundManager* sounds = PLXScriptCDAudioCalls::Sounds();
    if (!sounds) {
        m_playing = 0;
        return false;
    }
    const int32_t length = sounds->PlayCD(&m_playNumber, repeat, int32_t(StartPosition(track, startMs)),
                                          int32_t(EndPosition(track, endMs)), m_volume, &m_soundNotify);
    m_playing = length != 0 ? 1 : 0;
    if (m_playing)
        m_ended = 0;
    return m_playing != 0;
}

void PLXScriptCDAudioObject::Stop()
{
    if (RKSoundManager* sounds = PLXScriptCDAudioCalls::Sounds())
        sounds->StopCD(m_playNumber);
    m_playing = 0;
}

void PLXScriptCDAudioObject::SetWaiter(PLXActionNotifyCallback* waiter)
{
    if (waiter)
        waiter->AddRef();
    if (m_waiter)
        m_waiter->Release();
    m_waiter = waiter;
}

void PLXScriptCDAudioObject::Ended(int32_t result)
{
    m_ended = 1;
    m_playing = 0;
    // The waiter may end this object's last use: tell it last.
    if (PLXActionNotifyCallback* waiter = m_waiter) {
        m_waiter = nullptr;
        waiter->Notify(result);
        waiter->Release();
    }
}

void PLXScriptCDAudioObject::ActionNotify::Notify(int32_t result)
{
    m_owner.Ended(result);
}

RKReferenceClass* PLXScriptCDAudioObject::ActionNotify::AddRef()
{
    m_owner.AddRef();
    return this;
}

void PLXScriptCDAudioObject::ActionNotify::Release()
{
    m_owner.Release();
}

void PLXScriptCDAudioObject::SoundNotify::OnSoundEvent(int32_t code, int32_t)
{
    if (code == PLXScriptCDAudioObject::kEndOfPlay)
        m_owner.Ended(PLXActionNotifyCallback::kCompleted);
}

void PLXScriptCDAudioObject::SoundNotify::AddRef()
{
    m_owner.AddRef();
}

void PLXScriptCDAudioObject::SoundNotify::Release()
{
    m_owner.Release();
}
