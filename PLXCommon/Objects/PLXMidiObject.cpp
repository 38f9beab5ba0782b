#include "PLXCommon/Objects/PLXMidiObject.h"

#include "PLXCommon/Actions/PLXActionNotifyCallback.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Publication/PLXApp.h"
#include "PLXCommon/Resources/PLXResourceManager.h"
#include "PLXCommon/Resources/PLXVirtualResourceIdentifier.h"
#include "PLXCommon/Sound/IPLXSoundActionValues.h"
#include "PLXCommon/Sound/IPLXSoundPlayValues.h"
#include "PLXCommon/Sound/PLXResourceMidiSource.h"
#include "PLXCommon/Sound/PLXSoundManager.h"
#include "rklib2/RKFile2/RKFolderFile.h"

// Framed as every sound record: the MIDI resource follows the sound fields
// inside the unnamed properties record.
void PLXMidiObject::PLXMidiProperties::Read(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    scope.OpenNext();
    ReadSoundFields(file);
    midi.Read(file);
}

void PLXMidiObject::PLXMidiProperties::CopyFrom(const PLXObjectProperties& other)
{
    auto* o = dynamic_cast<const PLXMidiProperties*>(&other);
    if (!o || o == this)
        return;
    midi = o->midi;
    PLXSoundProperties::CopyFrom(other);
}

void PLXMidiObject::Attach(PLXRecursiveObjectContainer* pageInstance, int32_t flag)
{
    PLXSoundObject::Attach(pageInstance, flag);
    m_playNumber = 0;
    PLXSoundProperties* p = GetSoundProperties();
    if (p && (p->flags & kPlayWhenShown) && flag && IsAttachedToRunView())
        PlayWhenShown();
}

void PLXMidiObject::Detach(PLXRecursiveObjectContainer* pageInstance)
{
    PLXSoundProperties* p = GetSoundProperties();
    if (p && (p->flags & kStopOnDetach))
        StopSound();
    PLXSoundObject::Detach(pageInstance);
    DropPendingNotify();
}

void PLXMidiObject::Play(PLXObjectAction*, IPLXSoundPlayValues& play, IPLXSoundActionValues* values)
{
    PLXActionNotifyCallback* callback = values ? values->GetCompletionCallback() : nullptr;
    PLXMidiProperties* p = GetMidiProperties();
    PLXSoundManager* manager = GetManager();
    PLXApp* app = PLXApp::GetCurrent();
    PLXResourceManager* resources = app ? app->GetResourceManager() : nullptr;
    int32_t handle = -1;
    if (p && manager && resources) {
        PLXVirtualResourceIdentifier name;
        name.SetNoWatch(true);
        name.SetName(p->midi);
        PLXResourceIdentifier resolved;
        name.Resolve(resolved, GetScriptScope());
        handle = resources->OpenResource(resolved, 0);
    }
    if (handle == -1) {
        TellComplete(callback);
        return;
    }
    const int32_t volume = p->fadeIn ? 0 : p->volume;
    const bool wait = play.IsWaitingForEnd();
    PLXActionNotifyCallback* candidate = wait ? callback : nullptr;
    if (!wait)
        TellComplete(callback);
    auto* source = new PLXResourceMidiSource(handle);
    const int32_t result =
        manager->PlayMidi(source, &m_playNumber, LoopsOf(play), play.GetPlayStart(), play.GetPlayEnd(), volume, this);
    source->Release(); // the manager holds its own
    if (result == 0) {
        if (wait)
            TellComplete(callback);
        return;
    }
    Started(result, candidate);
}

void PLXMidiObject::StopSound()
{
    if (PLXSoundManager* manager = GetManager())
        manager->StopMidi(m_playNumber);
}

bool PLXMidiObject::FadeSound(int32_t duration, int32_t target, RKSoundNotifyCallback* notify)
{
    PLXSoundManager* manager = GetManager();
    return manager && manager->FadeMidiVolume(duration, target, m_playNumber, notify);
}

int32_t PLXMidiObject::GetSoundVolume()
{
    PLXSoundManager* manager = GetManager();
    return manager ? manager->GetMidiVolume() : 0;
}

void PLXMidiObject::SetSoundVolume(int32_t volume)
{
    if (PLXSoundManager* manager = GetManager())
        manager->SetMidiVolume(m_playNumber, volume);
}
