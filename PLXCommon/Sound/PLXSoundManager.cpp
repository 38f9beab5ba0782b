#include "PLXCommon/Sound/PLXSoundManager.h"

#include <algorithm>

#include "PLXCommon/Actions/PLXActionNotifyCallback.h"
#include "PLXCommon/Actions/PLXObjectAction.h"
#include "PLXCommon/Files/PLXCompiledFile.h"
#include "PLXCommon/Files/PLXCompiledFilePool.h"
#include "PLXCommon/Publication/PLXApp.h"
#include "PLXCommon/Sound/IPLXSoundActionValues.h"
#include "PLXCommon/Sound/PLXInternalFileWaveSource.h"
#include "PLXCommon/Sound/PLXOggWaveSource.h"
#include "PLXCommon/Sound/RKInternalFileDSWaveChannel.h"
#include "rklib2/RKSndLib2/RKDSStreamingWaveSourceChannel.h"
#include "rklib2/RKSndLib2/RKDSWaveSourceChannel.h"
#include "rklib2/RKSndLib2/RKFileDSWaveChannel.h"
#include "rklib2/RKSndLib2/RKFileDSWaveSource.h"
#include "rklib2/RKSndLib2/RKFileWaveSource.h"
#include "rklib2/RKSndLib2/RKWavePlayer.h"

PLXSoundManager::PLXSoundManager() : PLXActionReceiver(kCode)
{
    Register();
}

PLXSoundManager::~PLXSoundManager()
{
    Unregister();
    m_resourceChannels.RemoveAll();
    m_channelResources.RemoveAll();
}

void PLXSoundManager::ReportCompletion(IPLXSoundActionValues* values)
{
    if (PLXActionNotifyCallback* callback = values ? values->GetCompletionCallback() : nullptr)
        callback->Notify(PLXActionNotifyCallback::kCompleted);
}

int32_t PLXSoundManager::ReceiveAction(PLXObjectAction* action, PLXViewContext* context)
{
    (void)context;
    if (!action)
        return 0;
    auto* values = dynamic_cast<IPLXSoundActionValues*>(action);
    const int32_t code = action->GetActionCode();
    switch (code) {
    case kOldWaveStop:
        if (values)
            HandleStop(action, *values);
        else
            StopAll();
        return 1;
    case kVolume:
        if (values)
            HandleVolume(*values);
        return 1;
    case kEjectCD:
        EjectCD();
        ReportCompletion(values);
        return 1;
    case kStopWave:
    case kStopMidi:
    case kStopCD:
        if (values)
            HandleStop(action, *values);
        return 1;
    case kPause:
    case kResume:
        if (values)
            HandlePause(action, *values);
        return 1;
    default:
        return 0;
    }
}

void PLXSoundManager::ScheduleZeroFadeCopy(PLXObjectAction* action, int32_t delay)
{
    PLXApp* app = PLXApp::GetCurrent();
    auto* copy = dynamic_cast<PLXObjectAction*>(action->Clone());
    if (!copy)
        return;
    auto* copyValues = dynamic_cast<IPLXSoundActionValues*>(copy);
    if (!app || !copyValues) {
        copy->Release();
        return;
    }
    copyValues->SetSoundFadeDuration(0);
    app->ScheduleDelayed(copy, uint32_t(delay));
}

void PLXSoundManager::HandleStop(PLXObjectAction* action, IPLXSoundActionValues& values)
{
    const int32_t code = action->GetActionCode();
    const int32_t fade = values.GetSoundFadeDuration();
    if (code == kStopWave || code == kOldWaveStop) {
        const int32_t scope = values.GetSoundScope();
        if (scope == 0) {
            const int32_t size = GetChannelTableSize();
            for (int32_t i = 0; i < size; ++i) {
                int32_t play = 0;
                if (!GetChannelAt(i, &play))
                    continue;
                if (fade > 0)
                    FadeWaveVolume(fade, 0, play, nullptr, false);
                else
                    StopChannel(i);
            }
            if (fade > 0)
                ScheduleZeroFadeCopy(action, fade);
            ReportCompletion(&values);
        } else if (scope == 2) {
            const int32_t channel = values.GetSoundChannelNumber();
            int32_t play = 0;
            if (!GetChannelAt(channel, &play)) {
                ReportCompletion(&values);
            } else if (fade > 0) {
                // A fade that cannot start never ends: the action completes now.
                if (!FadeWaveVolume(fade, 0, play, values.GetSoundNotify(), false))
                    ReportCompletion(&values);
                ScheduleZeroFadeCopy(action, fade);
            } else {
                StopChannel(channel);
                ReportCompletion(&values);
            }
        } else {
            // No channel to act on: the action list does not wait for ever.
            ReportCompletion(&values);
        }
        return;
    }
    if (fade > 0) {
        const bool started = code == kStopMidi ? FadeMidiVolume(fade, 0, -1, values.GetSoundNotify())
                                               : FadeCDVolume(fade, 0, -1, values.GetSoundNotify());
        if (!started)
            ReportCompletion(&values);
        ScheduleZeroFadeCopy(action, fade);
        return;
    }
    if (code == kStopMidi)
        StopMidi(-1);
    else
        StopCD(-1);
    ReportCompletion(&values);
}

void PLXSoundManager::HandleVolume(IPLXSoundActionValues& values)
{
    const int32_t fade = values.GetSoundFadeDuration();
    const bool add = values.GetVolumeMode() == 1;
    int32_t v = values.GetVolumeValue();
    switch (values.GetVolumeTarget()) {
    case 0:
        if (add)
            v += GetMasterWaveVolume();
        v = std::clamp(v, 0, 100);
        if (fade > 0) {
            FadeWaveVolume(fade, v, -1, values.GetSoundNotify(), false);
        } else {
            SetMasterWaveVolume(v, v);
            ReportCompletion(&values);
        }
        return;
    case 2: {
        int32_t play = 0;
        if (!GetChannelAt(values.GetSoundChannelNumber(), &play)) {
            ReportCompletion(&values);
            return;
        }
        if (add)
            v += GetWaveVolume(play, false);
        if (fade > 0) {
            if (!FadeWaveVolume(fade, v, play, values.GetSoundNotify(), false))
                ReportCompletion(&values);
        } else {
            SetWaveVolume(play, v, v, false);
            ReportCompletion(&values);
        }
        return;
    }
    case 3:
        if (add)
            v += GetMidiVolume();
        if (fade > 0) {
            if (!FadeMidiVolume(fade, v, -1, values.GetSoundNotify()))
                ReportCompletion(&values);
        } else {
            SetMasterMidiVolume(v, v);
            ReportCompletion(&values);
        }
        return;
    case 4:
        if (add)
            v += GetCDVolume();
        if (fade > 0) {
            if (!FadeCDVolume(fade, v, -1, values.GetSoundNotify()))
                ReportCompletion(&values);
        } else {
            SetMasterCDVolume(v, v);
            ReportCompletion(&values);
        }
        return;
    default:
        // A target the manager has nothing for completes at once.
        ReportCompletion(&values);
        return;
    }
}

void PLXSoundManager::HandlePause(PLXObjectAction* action, IPLXSoundActionValues& values)
{
    const bool pause = action->GetActionCode() == kPause;
    const int32_t scope = values.GetSoundScope();
    if (scope == 0) {
        const int32_t size = GetChannelTableSize();
        for (int32_t i = 0; i < size; ++i) {
            if (!GetChannelAt(i, nullptr))
                continue;
            if (pause)
                PauseChannel(i);
            else
                ResumeChannel(i);
        }
    } else if (scope == 2) {
        const int32_t channel = values.GetSoundChannelNumber();
        if (GetChannelAt(channel, nullptr)) {
            if (pause)
                PauseChannel(channel);
            else
                ResumeChannel(channel);
        }
    }
    ReportCompletion(&values);
}

RKWaveChannel* PLXSoundManager::ReuseDecoded(const PLXResourceIdentifier& sound, int32_t fromMs, int32_t toMs)
{
    int32_t number = -1;
    if (!m_resourceChannels.Lookup(sound, number) || number == -1)
        return nullptr;
    PLXResourceIdentifier held;
    if (!m_channelResources.Lookup(number, held) || !(held == sound))
        return nullptr;
    ChannelData* record = GetChannelAt(number, nullptr);
    auto* other = record ? dynamic_cast<RKDSWaveSourceChannel*>(record->channel) : nullptr;
    if (!other)
        return nullptr;
    return new RKDSWaveSourceChannel(GetDirectSound(), other, fromMs, toMs);
}

RKWaveChannel* PLXSoundManager::MakeChannel(const PLXResourceIdentifier& sound, bool decodeWhole, int32_t fromMs,
                                            int32_t toMs, bool& refused)
{
    RKDirectSound* device = GetDirectSound();
    const uint32_t type = sound.GetType().GetCode();
    RKWaveSource* source = nullptr;
    RKWaveChannel* channel = nullptr;
    if (type == PLXResourceType::Wave || type == PLXResourceType::Ogg) {
        if (type == PLXResourceType::Ogg)
            source = new PLXOggWaveSource(sound);
        else if (sound.IsFileName())
            source = new RKFileWaveSource(sound.GetResolvedName().GetText());
        else
            source = new PLXInternalFileWaveSource(sound);
        if (decodeWhole)
            channel = new RKDSWaveSourceChannel(device, source, fromMs, toMs);
        else
            channel = new RKDSStreamingWaveSourceChannel(device, source, fromMs, toMs);
    } else if (type != PLXResourceType::WindowsMedia && sound.HasResourceNumber()) {
        PLXApp* app = PLXApp::GetCurrent();
        PLXCompiledFilePool* pool = app ? app->GetCompiledFile() : nullptr;
        if (!pool) {
            refused = true;
            return nullptr;
        }
        if (PLXCompiledFile* handle = pool->Open(sound.GetPart() < 0 ? 0 : sound.GetPart(), true))
            channel = new RKInternalFileDSWaveChannel(handle, sound.GetResourceNumber(), device,
                                                      sound.GetPart() < 0 ? 0 : sound.GetPart());
    } else {
        // Windows Media is always a file.
        const RKString path = sound.GetResolvedName();
        if (decodeWhole) {
            source = new RKFileDSWaveSource(path.GetText());
            channel = new RKDSWaveSourceChannel(device, source, fromMs, toMs);
        } else {
            channel = new RKFileDSWaveChannel(path.GetText(), device);
        }
    }
    if (source)
        source->Release(); // the channel holds its own
    return channel;
}

int32_t PLXSoundManager::PlayWave(const PLXResourceIdentifier& sound, int32_t* channelNumber,
                                  RKSoundNotifyCallback* notify, bool decodeWhole, int32_t fromMs, int32_t toMs)
{
    const PLXResourceIdentifier identifier = sound;
    if (m_directSoundWanted && !IsDirectSoundMode()) {
        m_directSoundWanted = false;
        UseDirectSound(nullptr);
    }
    if (!IsDirectSoundMode()) {
        // The file or the publication decides the source, whatever the decode
        // flag says: an internal sound is never opened as a file.
        RKWaveSource* source = identifier.IsFileName()
                                   ? static_cast<RKWaveSource*>(
                                         new RKFileWaveSource(identifier.GetResolvedName().GetText()))
                                   : new PLXInternalFileWaveSource(identifier);
        const int32_t play = AddWaveChannel(nullptr, nullptr, notify);
        RKWavePlayer* player = GetWavePlayer();
        bool opened = false;
        try {
            opened = player && player->Open(source, 0, fromMs, toMs);
        } catch (...) {
            opened = false; // a resource the publication does not hold
        }
        source->Release();
        return opened ? play : 0;
    }
    RKWaveChannel* channel = decodeWhole ? ReuseDecoded(identifier, fromMs, toMs) : nullptr;
    if (!channel) {
        bool refused = false;
        channel = MakeChannel(identifier, decodeWhole, fromMs, toMs, refused);
        if (refused)
            return 0;
    }
    if (!channel)
        return 0;
    int32_t number = channelNumber ? *channelNumber : -1;
    int32_t play = 0;
    try {
        play = AddWaveChannel(channel, &number, notify);
    } catch (...) {
        play = 0; // the channel's open met a missing resource
    }
    if (channelNumber)
        *channelNumber = number;
    if (decodeWhole) {
        m_resourceChannels.SetAt(identifier, number);
        m_channelResources.SetAt(number, identifier);
    } else {
        m_resourceChannels.SetAt(identifier, -1);
        m_channelResources.SetAt(number, PLXResourceIdentifier());
    }
    return play;
}
