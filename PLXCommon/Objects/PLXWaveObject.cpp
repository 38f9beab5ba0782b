#include "PLXCommon/Objects/PLXWaveObject.h"

#include "PLXCommon/Actions/PLXActionNotifyCallback.h"
#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Resources/PLXVirtualResourceIdentifier.h"
#include "PLXCommon/Sound/IPLXSoundActionValues.h"
#include "PLXCommon/Sound/IPLXSoundPlayValues.h"
#include "PLXCommon/Sound/PLXSoundManager.h"
#include "rklib2/RKFile2/RKFolderFile.h"

// Framed as every sound record: the wave's fields follow the sound fields
// inside the unnamed properties record.
void PLXWaveObject::PLXWaveProperties::Read(RKFolderFile& file)
{
    using R = PLXFieldReader;
    PLXFolderScope scope(file);
    scope.OpenNext();
    ReadSoundFields(file);
    wave.Read(file);
    channel = R::Or([&] { return int16_t(R::U16(file)); }, int16_t(-1));
    preload = R::Or([&] { return R::U8(file); }, uint8_t(0));
}

void PLXWaveObject::PLXWaveProperties::CopyFrom(const PLXObjectProperties& other)
{
    auto* o = dynamic_cast<const PLXWaveProperties*>(&other);
    if (!o || o == this)
        return;
    wave = o->wave;
    channel = o->channel;
    preload = o->preload;
    PLXSoundProperties::CopyFrom(other);
}

PLXWaveObject::~PLXWaveObject() = default;

void PLXWaveObject::Attach(PLXRecursiveObjectContainer* pageInstance, int32_t flag)
{
    PLXSoundObject::Attach(pageInstance, flag);
    PLXWaveProperties* p = GetWaveProperties();
    PLXSoundManager* manager = GetManager();
    if (IsAttachedToRunView() && p && p->preload && p->channel == -1 && manager &&
        (manager->IsDirectSoundMode() || manager->IsDirectSoundWanted()))
        Prepare(nullptr);
}

void PLXWaveObject::Detach(PLXRecursiveObjectContainer* pageInstance)
{
    PLXWaveProperties* p = GetWaveProperties();
    PLXSoundManager* manager = GetManager();
    if (p && (p->flags & kStopOnDetach)) {
        if (manager && m_playNumber)
            manager->StopWave(m_playNumber);
        ReleaseChannel();
    } else {
        // Plays on; the channel goes when the sound ends.
        if (manager && m_playNumber)
            manager->ReleaseWaveWhenDone(m_playNumber);
        m_playNumber = 0;
    }
    m_loaded = PLXResourceIdentifier();
    DropPendingNotify();
    PLXSoundObject::Detach(pageInstance);
}

void PLXWaveObject::Prepare(IPLXSoundPlayValues* request)
{
    PLXWaveProperties* p = GetWaveProperties();
    PLXSoundManager* manager = GetManager();
    if (!p || !manager)
        return;
    PLXVirtualResourceIdentifier name;
    name.SetNoWatch(true);
    name.SetName(p->wave);
    PLXResourceIdentifier resolved;
    name.Resolve(resolved, GetScriptScope());
    if (resolved == m_loaded && m_playNumber != 0 && manager->IsDirectSoundMode() &&
        manager->FindWave(m_playNumber, nullptr) && p->preload)
        return;
    if (m_playNumber != 0)
        ReleaseChannel();
    int32_t channel = p->channel;
    const int32_t start = request ? request->GetPlayStart() : p->start;
    const int32_t end = request ? request->GetPlayEnd() : p->end;
    m_playNumber = manager->PlayWave(resolved, &channel, this, p->preload != 0, start, end);
    if (m_playNumber != 0)
        m_loaded = resolved;
}

void PLXWaveObject::ReleaseChannel()
{
    if (m_playNumber != 0)
        if (PLXSoundManager* manager = GetManager())
            manager->ReleaseWave(m_playNumber);
    m_playNumber = 0;
}

void PLXWaveObject::Play(PLXObjectAction*, IPLXSoundPlayValues& play, IPLXSoundActionValues* values)
{
    PLXActionNotifyCallback* callback = values ? values->GetCompletionCallback() : nullptr;
    PLXWaveProperties* p = GetWaveProperties();
    PLXSoundManager* manager = GetManager();
    if (p && manager)
        Prepare(&play);
    if (!p || !manager || m_playNumber == 0) {
        TellComplete(callback);
        return;
    }
    const int32_t volume = p->fadeIn ? 0 : p->volume;
    const bool wait = play.IsWaitingForEnd();
    PLXActionNotifyCallback* candidate = wait ? callback : nullptr;
    if (!wait)
        TellComplete(callback);
    const int32_t result =
        manager->StartWave(m_playNumber, LoopsOf(play), play.GetPlayStart(), play.GetPlayEnd(), volume, volume);
    if (result == 0) {
        if (wait)
            TellComplete(callback);
        return;
    }
    Started(result, candidate);
}

void PLXWaveObject::StopSound()
{
    PLXWaveProperties* p = GetWaveProperties();
    if (PLXSoundManager* manager = GetManager())
        if (m_playNumber)
            manager->StopWave(m_playNumber);
    if (!p || !p->preload)
        ReleaseChannel();
}

bool PLXWaveObject::FadeSound(int32_t duration, int32_t target, RKSoundNotifyCallback* notify)
{
    PLXSoundManager* manager = GetManager();
    return manager && m_playNumber && manager->FadeWaveVolume(duration, target, m_playNumber, notify, false);
}

int32_t PLXWaveObject::GetSoundVolume()
{
    PLXSoundManager* manager = GetManager();
    return manager && m_playNumber ? manager->GetWaveVolume(m_playNumber, false) : 0;
}

void PLXWaveObject::SetSoundVolume(int32_t volume)
{
    if (PLXSoundManager* manager = GetManager())
        if (m_playNumber)
            manager->SetWaveVolume(m_playNumber, volume, volume, false);
}

void PLXWaveObject::OnSoundFinished()
{
    PLXWaveProperties* p = GetWaveProperties();
    if (!p || !p->preload)
        ReleaseChannel();
}

void PLXWaveObject::Pause()
{
    if (PLXSoundManager* manager = GetManager())
        if (m_playNumber)
            manager->PauseWave(m_playNumber);
}

void PLXWaveObject::Resume()
{
    if (PLXSoundManager* manager = GetManager())
        if (m_playNumber)
            manager->ResumeWave(m_playNumber);
}
