#include "PLXCommon/Objects/PLXCDAudioObject.h"

#include "PLXCommon/Actions/PLXActionNotifyCallback.h"
#include "PLXCommon/Sound/IPLXSoundActionValues.h"
#include "PLXCommon/Sound/IPLXSoundPlayValues.h"
#include "PLXCommon/Sound/PLXSoundManager.h"

void PLXCDAudioObject::Attach(PLXRecursiveObjectContainer* pageInstance, int32_t flag)
{
    PLXSoundObject::Attach(pageInstance, flag);
    PLXSoundProperties* p = GetSoundProperties();
    if (p && (p->flags & kPlayWhenShown) && flag && IsAttachedToRunView())
        PlayWhenShown();
}

void PLXCDAudioObject::Detach(PLXRecursiveObjectContainer* pageInstance)
{
    PLXSoundProperties* p = GetSoundProperties();
    if (p && (p->flags & kStopOnDetach)) {
        StopSound();
        m_playNumber = 0;
    }
    DropPendingNotify();
    PLXSoundObject::Detach(pageInstance);
}

void PLXCDAudioObject::Play(PLXObjectAction*, IPLXSoundPlayValues& play, IPLXSoundActionValues* values)
{
    PLXActionNotifyCallback* callback = values ? values->GetCompletionCallback() : nullptr;
    PLXSoundProperties* p = GetSoundProperties();
    PLXSoundManager* manager = GetManager();
    const bool wait = play.IsWaitingForEnd();
    PLXActionNotifyCallback* candidate = wait ? callback : nullptr;
    if (!wait)
        TellComplete(callback);
    if (!p || !manager) {
        if (wait)
            TellComplete(callback);
        return;
    }
    const int32_t volume = p->fadeIn ? 0 : p->volume;
    const int32_t result =
        manager->PlayCD(&m_playNumber, LoopsOf(play), play.GetPlayStart(), play.GetPlayEnd(), volume, this);
    if (result == 0) {
        // No drive or no disc: nobody waits for a sound that will not come.
        if (wait)
            TellComplete(callback);
        return;
    }
    Started(result, candidate);
}

void PLXCDAudioObject::StopSound()
{
    if (PLXSoundManager* manager = GetManager())
        manager->StopCD(m_playNumber);
}

bool PLXCDAudioObject::FadeSound(int32_t duration, int32_t target, RKSoundNotifyCallback* notify)
{
    PLXSoundManager* manager = GetManager();
    return manager && manager->FadeCDVolume(duration, target, m_playNumber, notify);
}

int32_t PLXCDAudioObject::GetSoundVolume()
{
    PLXSoundManager* manager = GetManager();
    return manager ? manager->GetCDVolume() : 0;
}

void PLXCDAudioObject::SetSoundVolume(int32_t volume)
{
    if (PLXSoundManager* manager = GetManager())
        manager->SetCDVolume(m_playNumber, volume);
}
