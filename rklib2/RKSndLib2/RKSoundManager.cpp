#include "rklib2/RKSndLib2/RKSoundManager.h"

#include <algorithm>
#include <limits>

#include "platform/RKSysAudioMixer.h"
#include "platform/RKSysClock.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKSndLib2/RKCDAudioPlayer.h"
#include "rklib2/RKSndLib2/RKDirectSound.h"
#include "rklib2/RKSndLib2/RKMidiPlayer.h"
#include "rklib2/RKSndLib2/RKMidiSource.h"
#include "rklib2/RKSndLib2/RKWaveChannel.h"
#include "rklib2/RKSndLib2/RKWavePlayer.h"

namespace RKSoundManagerImpl {

// Channel numbers a caller may choose; beyond them the table would only grow.
constexpr int32_t kMaxChannels = 1024;

// The already-running guards of the six operations that a stop → finish →
// notify → stop loop would re-enter: per thread, so a stop on one thread
// is never dropped because another thread is inside.
enum Guard { kStop, kPause, kResume, kReleaseWave, kReleaseWhenDone, kReleaseChannel, kGuards };
thread_local bool t_inside[kGuards] = {};

class Entered {
public:
    explicit Entered(Guard g) : m_guard(g), m_entered(!t_inside[g])
    {
        if (m_entered)
            t_inside[g] = true;
    }
    ~Entered()
    {
        if (m_entered)
            t_inside[m_guard] = false;
    }
    explicit operator bool() const { return m_entered; }

private:
    Guard m_guard;
    bool m_entered;
};

uint32_t Now()
{
    RKApp* app = RKApp::GetCurrent();
    return app ? app->GetCurrentTime() : RKSysTimeGetTime();
}

void Tell(RKSoundNotifyCallback* notify, int32_t code, int32_t playNumber)
{
    if (!notify)
        return;
    try {
        notify->OnSoundEvent(code, playNumber);
    } catch (...) {
    }
}

} // namespace RKSoundManagerImpl

int32_t RKClampPercent(int32_t value)
{
    return std::clamp(value, 0, 100);
}

bool RKSetMixerVolume(uint32_t componentType, uint32_t left, uint32_t right, uint32_t scale)
{
    if (scale == 0)
        return false;
    const uint32_t l = uint32_t(std::min<uint64_t>(uint64_t(left) * 65535 / scale, 65535));
    const uint32_t r = uint32_t(std::min<uint64_t>(uint64_t(right) * 65535 / scale, 65535));
    return RKSysSetMixerLineVolume(componentType, l, r);
}

bool RKGetMixerVolume(uint32_t componentType, uint32_t& left, uint32_t& right, uint32_t scale)
{
    uint32_t l = 0, r = 0;
    if (!RKSysGetMixerLineVolume(componentType, l, r))
        return false;
    left = uint32_t(uint64_t(scale) * l / 65535);
    right = uint32_t(uint64_t(scale) * r / 65535);
    return true;
}

RKSoundManager* RKSoundManager::GetCurrent()
{
    RKApp* app = RKApp::GetCurrent();
    return app ? app->GetSoundManager() : nullptr;
}

RKSoundManager::RKSoundManager()
{
    m_wavePlayer = new RKWavePlayer;
    m_midiPlayer = new RKMidiPlayer;
    ReadMixerVolumes();
}

RKSoundManager::~RKSoundManager()
{
    StopAll();
    ReleaseAllChannels();
    if (m_directSound) {
        m_directSound->Close();
        m_directSound->Release();
        m_directSound = nullptr;
    }
    if (m_midiPlayer) {
        m_midiPlayer->Stop();
        m_midiPlayer->Release();
        m_midiPlayer = nullptr;
    }
    delete m_cdPlayer;
    m_cdPlayer = nullptr;
    if (m_wavePlayer) {
        m_wavePlayer->Close();
        m_wavePlayer->Release();
        m_wavePlayer = nullptr;
    }
    if (m_midiSource)
        m_midiSource->Release();
    m_midiSource = nullptr;
    for (Fade* fade : {&m_waveFade, &m_midiFade, &m_cdFade})
        if (fade->notify)
            fade->notify->Release();
    if (m_cdNotify)
        m_cdNotify->Release();
    RestoreMixerVolumes();
}

// ---------------------------------------------------------------------------
// Mixer lines

void RKSoundManager::SetLevels(uint32_t type, uint32_t level, int32_t& left, int32_t& right, int32_t l, int32_t r)
{
    if (r == -1)
        r = l;
    l = RKClampPercent(l);
    r = RKClampPercent(r);
    const uint32_t levelLeft = uint16_t((level & 0xFFFF) * uint32_t(l) / 100);
    const uint32_t levelRight = uint16_t((level >> 16) * uint32_t(r) / 100);
    RKSetMixerVolume(type, levelLeft, levelRight, 65535);
    left = l;
    right = r;
}

void RKSoundManager::SetMasterWaveVolume(int32_t left, int32_t right)
{
    SetLevels(RK_MIXER_LINE_WAVE, m_waveLevel, m_waveLeft, m_waveRight, left, right);
}

void RKSoundManager::SetMasterMidiVolume(int32_t left, int32_t right)
{
    SetLevels(RK_MIXER_LINE_SYNTHESIZER, m_midiLevel, m_midiLeft, m_midiRight, left, right);
}

void RKSoundManager::SetMasterCDVolume(int32_t left, int32_t right)
{
    SetLevels(RK_MIXER_LINE_COMPACTDISC, m_cdLevel, m_cdLeft, m_cdRight, left, right);
}

void RKSoundManager::ReadMixerVolumes()
{
    struct {
        uint32_t type;
        uint32_t* level;
        int32_t* left;
        int32_t* right;
    } lines[] = {{RK_MIXER_LINE_SYNTHESIZER, &m_midiLevel, &m_midiLeft, &m_midiRight},
                 {RK_MIXER_LINE_WAVE, &m_waveLevel, &m_waveLeft, &m_waveRight},
                 {RK_MIXER_LINE_COMPACTDISC, &m_cdLevel, &m_cdLeft, &m_cdRight}};
    for (auto& line : lines) {
        uint32_t l = 65535, r = 65535;
        // A line the mixer lacks counts as full level, 100 %.
        if (!RKGetMixerVolume(line.type, l, r, 65535))
            l = r = 65535;
        *line.level = (l & 0xFFFF) | (r << 16);
        *line.left = int32_t(l * 100 / 65535);
        *line.right = int32_t(r * 100 / 65535);
    }
}

void RKSoundManager::RestoreMixerVolumes()
{
    RKSetMixerVolume(RK_MIXER_LINE_SYNTHESIZER, m_midiLevel & 0xFFFF, m_midiLevel >> 16, 65535);
    RKSetMixerVolume(RK_MIXER_LINE_WAVE, m_waveLevel & 0xFFFF, m_waveLevel >> 16, 65535);
    RKSetMixerVolume(RK_MIXER_LINE_COMPACTDISC, m_cdLevel & 0xFFFF, m_cdLevel >> 16, 65535);
}

// ---------------------------------------------------------------------------
// Output mode

bool RKSoundManager::UseDirectSound(RKSysWaveFormatEx* format)
{
    if (m_wavePlayer) {
        m_wavePlayer->Close();
        m_wavePlayer->Release();
        m_wavePlayer = nullptr;
    }
    if (m_directSound) {
        m_directSound->Close();
        m_directSound->Release();
        m_directSound = nullptr;
    }
    if (format) {
        format->nAvgBytesPerSec = uint32_t(format->nChannels) * format->nSamplesPerSec * format->wBitsPerSample / 8;
        format->nBlockAlign = uint16_t(format->nChannels * format->wBitsPerSample / 8);
    }
    auto* device = new RKDirectSound;
    if (device->Init(format)) {
        m_directSound = device;
        return true;
    }
    device->Release();
    m_wavePlayer = new RKWavePlayer;
    return false;
}

void RKSoundManager::UseWavePlayer()
{
    if (m_wavePlayer) {
        m_wavePlayer->Stop();
        m_wavePlayer->Close();
    }
    if (m_directSound) {
        StopAllChannels();
        ReleaseAllChannels();
        m_directSound->Close();
        m_directSound->Release();
        m_directSound = nullptr;
    }
    if (!m_wavePlayer)
        m_wavePlayer = new RKWavePlayer;
}

// ---------------------------------------------------------------------------
// The channel table

RKSoundManager::ChannelData* RKSoundManager::CellAt(int32_t index) const
{
    // A stored number may be anything (−1 by default): read only inside.
    return index >= 0 && size_t(index) < m_channels.size() ? m_channels[size_t(index)] : nullptr;
}

RKSoundManager::ChannelData*& RKSoundManager::CellFor(int32_t index)
{
    if (size_t(index) >= m_channels.size())
        m_channels.resize(size_t(index) + 1, nullptr);
    return m_channels[size_t(index)];
}

int32_t RKSoundManager::GetChannelTableSize()
{
    RKCriticalSectionLock lock(m_lock);
    return int32_t(m_channels.size());
}

int32_t RKSoundManager::AddWaveChannel(RKWaveChannel* channel, int32_t* channelNumber, RKSoundNotifyCallback* notify)
{
    using namespace RKSoundManagerImpl;
    if (!m_directSound) {
        ReleaseChannel(0);
        RKCriticalSectionLock lock(m_lock);
        auto* record = new ChannelData;
        record->notify = notify;
        record->playNumber = ++m_wavePlayCounter;
        CellFor(0) = record;
        return record->playNumber;
    }
    int32_t number = channelNumber ? *channelNumber : -1;
    if (number == -2) {
        StopAllChannels();
        number = -1;
    }
    ChannelData* record = nullptr;
    {
        RKCriticalSectionLock lock(m_lock);
        if (number == -1) {
            number = 8;
            while (CellAt(number))
                ++number;
        }
        if (number < 0 || number >= kMaxChannels) {
            if (channel)
                channel->Release();
            return 0;
        }
        ReleaseChannel(number);
        record = new ChannelData;
        record->channel = channel;
        record->notify = notify;
        record->playNumber = ++m_wavePlayCounter;
        CellFor(number) = record;
    }
    const int32_t playNumber = record->playNumber;
    if (!channel) {
        RKCriticalSectionLock lock(m_lock);
        delete record;
        CellFor(number) = nullptr;
        return 0;
    }
    channel->SetChannelNumber(number);
    channel->SetManager(this);
    if (!channel->Open()) {
        RKCriticalSectionLock lock(m_lock);
        if (CellAt(number) == record) {
            CellFor(number) = nullptr;
            delete record;
        }
        channel->SetManager(nullptr);
        channel->Release();
        return 0;
    }
    if (channelNumber)
        *channelNumber = number;
    return playNumber;
}

RKSoundManager::ChannelData* RKSoundManager::FindWave(int32_t playNumber, int32_t* index)
{
    RKCriticalSectionLock lock(m_lock);
    for (size_t i = 0; i < m_channels.size(); ++i) {
        if (m_channels[i] && m_channels[i]->playNumber == playNumber) {
            if (index)
                *index = int32_t(i);
            return m_channels[i];
        }
    }
    if (index)
        *index = -1;
    return nullptr;
}

RKSoundManager::ChannelData* RKSoundManager::GetChannelAt(int32_t index, int32_t* playNumber)
{
    ChannelData* record = CellAt(index);
    if (playNumber)
        *playNumber = record ? record->playNumber : -1;
    return record;
}

void RKSoundManager::StopChannel(int32_t index)
{
    using namespace RKSoundManagerImpl;
    Entered entered(kStop);
    if (!entered)
        return;
    RKCriticalSectionLock lock(m_lock);
    if (m_directSound) {
        ChannelData* record = CellAt(index);
        if (record && record->channel) {
            RKWaveChannel* channel = record->channel;
            channel->AddRef();
            channel->Stop();
            channel->Release();
        }
    } else if (m_wavePlayer) {
        m_wavePlayer->Stop();
    }
}

void RKSoundManager::PauseChannel(int32_t index)
{
    using namespace RKSoundManagerImpl;
    Entered entered(kPause);
    if (!entered || !m_directSound)
        return;
    RKCriticalSectionLock lock(m_lock);
    if (ChannelData* record = CellAt(index))
        if (record->channel)
            record->channel->Pause();
}

void RKSoundManager::ResumeChannel(int32_t index)
{
    using namespace RKSoundManagerImpl;
    Entered entered(kResume);
    if (!entered || !m_directSound)
        return;
    RKCriticalSectionLock lock(m_lock);
    if (ChannelData* record = CellAt(index))
        if (record->channel)
            record->channel->Resume();
}

void RKSoundManager::ReleaseChannel(int32_t index)
{
    using namespace RKSoundManagerImpl;
    Entered entered(kReleaseChannel);
    if (!entered)
        return;
    StopChannel(index);
    ChannelData* record = nullptr;
    {
        // Taken out under the lock, closed after: a finish report on a
        // playback thread cannot release the same record again.
        RKCriticalSectionLock lock(m_lock);
        if (index >= 0 && size_t(index) < m_channels.size())
            std::swap(record, m_channels[size_t(index)]);
    }
    if (!record)
        return;
    if (record->channel) {
        record->channel->Close();
        record->channel->SetManager(nullptr);
        record->channel->Release();
    }
    // A fade cut short by the release has ended too: whoever waits on it
    // (a stop action's list) goes on.
    EndFadeNotify(record->fadeNotify);
    delete record;
}

void RKSoundManager::StopAllChannels()
{
    RKCriticalSectionLock lock(m_lock);
    for (size_t i = 0; i < m_channels.size(); ++i)
        StopChannel(int32_t(i));
}

void RKSoundManager::ReleaseAllChannels()
{
    RKCriticalSectionLock lock(m_lock);
    for (size_t i = 0; i < m_channels.size(); ++i)
        ReleaseChannel(int32_t(i));
}

// ---------------------------------------------------------------------------
// Wave plays

int32_t RKSoundManager::PlayChannel(int32_t playNumber, int32_t repeat, int32_t fromMs, int32_t toMs, int32_t left,
                                    int32_t right)
{
    RKCriticalSectionLock lock(m_lock);
    ChannelData* record = FindWave(playNumber, nullptr);
    if (!record || !record->channel)
        return 0;
    RKWaveChannel* channel = record->channel;
    channel->AddRef();
    const int32_t result = channel->Play(repeat, fromMs, toMs, left, right) ? channel->GetDuration() : 0;
    channel->Release();
    return result;
}

int32_t RKSoundManager::StartWave(int32_t playNumber, int32_t repeat, int32_t fromMs, int32_t toMs, int32_t left,
                                  int32_t right)
{
    if (m_directSound)
        return PlayChannel(playNumber, repeat, fromMs, toMs, left, right);
    ChannelData* record = CellAt(0);
    if (!m_wavePlayer || playNumber != m_wavePlayCounter || !record || record->playNumber != playNumber)
        return 0;
    SetMasterWaveVolume(left, left);
    m_wavePlayer->Play(repeat);
    return m_wavePlayer->GetDuration();
}

void RKSoundManager::StopWave(int32_t playNumber)
{
    int32_t index = -1;
    if (FindWave(playNumber, &index))
        StopChannel(index);
}

void RKSoundManager::PauseWave(int32_t playNumber)
{
    int32_t index = -1;
    if (FindWave(playNumber, &index))
        PauseChannel(index);
}

void RKSoundManager::ResumeWave(int32_t playNumber)
{
    int32_t index = -1;
    if (FindWave(playNumber, &index))
        ResumeChannel(index);
}

bool RKSoundManager::ReleaseWave(int32_t playNumber)
{
    using namespace RKSoundManagerImpl;
    Entered entered(kReleaseWave);
    if (!entered)
        return false;
    int32_t index = -1;
    if (!FindWave(playNumber, &index))
        return false;
    ReleaseChannel(index);
    return true;
}

void RKSoundManager::ReleaseWaveWhenDone(int32_t playNumber)
{
    using namespace RKSoundManagerImpl;
    Entered entered(kReleaseWhenDone);
    if (!entered)
        return;
    RKCriticalSectionLock lock(m_lock);
    int32_t index = -1;
    ChannelData* record = FindWave(playNumber, &index);
    if (!record)
        return;
    // In wave-player mode the play is the wave player's: it ends by itself.
    const bool playing = record->channel ? record->channel->IsPlaying() : (!m_directSound && m_wavePlayer &&
                                                                             m_wavePlayer->IsPlaying());
    if (playing)
        record->releaseWhenFinished = true;
    else
        ReleaseChannel(index);
}

bool RKSoundManager::IsWaveActive(int32_t playNumber)
{
    return FindWave(playNumber, nullptr) != nullptr;
}

int32_t RKSoundManager::GetWavePosition(int32_t playNumber)
{
    RKCriticalSectionLock lock(m_lock);
    ChannelData* record = FindWave(playNumber, nullptr);
    if (!record)
        return -1;
    if (m_directSound)
        return record->channel && record->channel->IsPlaying() ? record->channel->GetPosition() : -1;
    return m_wavePlayer && m_wavePlayer->IsPlaying() ? m_wavePlayer->GetPosition() : -1;
}

// ---------------------------------------------------------------------------
// Reports

void RKSoundManager::ReportChannel(RKWaveChannel* channel, int32_t code)
{
    using namespace RKSoundManagerImpl;
    // Looked up and told under the lock: the player thread cannot free the
    // record or forget the callback meanwhile.
    RKCriticalSectionLock lock(m_lock);
    ChannelData* record = CellAt(channel->GetChannelNumber());
    if (!record || record->channel != channel)
        return;
    Tell(record->notify, code, record->playNumber);
    if (code != RK_SOUND_WAVE_FINISHED)
        return;
    record = CellAt(channel->GetChannelNumber());
    if (record && record->channel == channel && record->releaseWhenFinished) {
        record->channel = nullptr;
        channel->Close();
        channel->SetManager(nullptr);
        channel->Release();
    }
}

void RKSoundManager::ReportRecordZero(int32_t code)
{
    RKCriticalSectionLock lock(m_lock);
    if (ChannelData* record = CellAt(0))
        RKSoundManagerImpl::Tell(record->notify, code, record->playNumber);
}

void RKSoundManager::OnChannelStarted(RKWaveChannel* channel)
{
    ReportChannel(channel, RK_SOUND_WAVE_STARTED);
}

void RKSoundManager::OnChannelFinished(RKWaveChannel* channel)
{
    ReportChannel(channel, RK_SOUND_WAVE_FINISHED);
}

void RKSoundManager::OnWavePlayerStarted()
{
    ReportRecordZero(RK_SOUND_WAVE_STARTED);
}

void RKSoundManager::OnWavePlayerFinished()
{
    ReportRecordZero(RK_SOUND_WAVE_FINISHED);
}

void RKSoundManager::OnMidiStarted()
{
    RKCriticalSectionLock lock(m_lock);
    RKSoundManagerImpl::Tell(m_midiNotify, RK_SOUND_MIDI_STARTED, m_midiPlayNumber);
}

void RKSoundManager::OnMidiFinished()
{
    RKCriticalSectionLock lock(m_lock);
    RKSoundManagerImpl::Tell(m_midiNotify, RK_SOUND_MIDI_FINISHED, m_midiPlayNumber);
}

void RKSoundManager::OnCDStarted()
{
    RKCriticalSectionLock lock(m_lock);
    RKSoundManagerImpl::Tell(m_cdNotify, RK_SOUND_CD_STARTED, m_cdPlayCounter);
}

void RKSoundManager::OnCDFinished()
{
    RKCriticalSectionLock lock(m_lock);
    RKSoundManagerImpl::Tell(m_cdNotify, RK_SOUND_CD_FINISHED, m_cdPlayCounter);
}

// ---------------------------------------------------------------------------
// Volumes

void RKSoundManager::SetWaveVolume(int32_t selector, int32_t left, int32_t right, bool byIndex)
{
    if (right == -1)
        right = left;
    if (selector == -1 || !m_directSound) {
        SetMasterWaveVolume(left, right);
        return;
    }
    RKCriticalSectionLock lock(m_lock);
    ChannelData* record = byIndex ? CellAt(selector) : FindWave(selector, nullptr);
    if (record && record->channel)
        record->channel->SetVolume(left, right);
}

int32_t RKSoundManager::GetWaveVolume(int32_t selector, bool byIndex)
{
    if (selector == -1)
        return GetMasterWaveVolume();
    RKCriticalSectionLock lock(m_lock);
    ChannelData* record = byIndex ? CellAt(selector) : FindWave(selector, nullptr);
    if (!record || !record->channel)
        return 0;
    int32_t left = 0, right = 0;
    record->channel->GetVolume(left, right);
    return left;
}

void RKSoundManager::SetMidiVolume(int32_t playNumber, int32_t volume)
{
    if (playNumber == -1 || playNumber == m_midiPlayCounter)
        SetMasterMidiVolume(volume, volume);
}

void RKSoundManager::SetCDVolume(int32_t playNumber, int32_t volume)
{
    if (playNumber == -1 || playNumber == m_cdPlayCounter)
        SetMasterCDVolume(volume, volume);
}

// ---------------------------------------------------------------------------
// Fades

void RKSoundManager::EndFadeNotify(RKSoundNotifyCallback*& notify)
{
    if (!notify)
        return;
    RKSoundNotifyCallback* told = notify;
    notify = nullptr;
    RKSoundManagerImpl::Tell(told, RK_SOUND_FADE_ENDED, 0);
    told->Release();
}

void RKSoundManager::StartFade(Fade& fade, int32_t duration, int32_t target, int32_t startVolume,
                               RKSoundNotifyCallback* notify)
{
    EndFadeNotify(fade.notify);
    fade.running = true;
    fade.from = startVolume;
    fade.to = target;
    fade.duration = duration;
    fade.start = RKSoundManagerImpl::Now();
    fade.notify = notify;
    if (notify)
        notify->AddRef();
}

bool RKSoundManager::AdvanceFade(Fade& fade, void (RKSoundManager::*apply)(int32_t, int32_t))
{
    if (!fade.running)
        return false;
    // Unsigned: a clock that wrapped still gives the true elapsed time.
    const uint32_t elapsed = RKSoundManagerImpl::Now() - fade.start;
    if (fade.duration > 0 && elapsed < uint32_t(fade.duration)) {
        const int32_t volume = int32_t(int64_t(elapsed) * (fade.to - fade.from) / fade.duration) + fade.from;
        (this->*apply)(volume, -1);
        return true;
    }
    (this->*apply)(fade.to, -1);
    fade.running = false;
    EndFadeNotify(fade.notify);
    return false;
}

bool RKSoundManager::AdvanceWaveFades()
{
    bool running = false;
    {
        RKCriticalSectionLock lock(m_lock);
        const uint32_t now = RKSoundManagerImpl::Now();
        for (ChannelData* record : m_channels) {
            if (!record || !record->fading || !record->channel)
                continue;
            const uint32_t elapsed = now - record->fadeStart;
            if (record->fadeDuration > 0 && elapsed < uint32_t(record->fadeDuration)) {
                const int32_t volume =
                    int32_t(int64_t(elapsed) * (record->fadeTo - record->fadeFrom) / record->fadeDuration) +
                    record->fadeFrom;
                record->channel->SetVolume(volume, volume);
                running = true;
            } else {
                record->channel->SetVolume(record->fadeTo, record->fadeTo);
                record->fading = false;
                EndFadeNotify(record->fadeNotify);
            }
        }
    }
    return AdvanceFade(m_waveFade, &RKSoundManager::SetMasterWaveVolume) || running;
}

bool RKSoundManager::FadeWaveVolume(int32_t duration, int32_t target, int32_t selector, RKSoundNotifyCallback* notify,
                                    bool byIndex)
{
    bool result;
    int32_t interval;
    if (selector != -1 && m_directSound) {
        RKCriticalSectionLock lock(m_lock);
        ChannelData* record = byIndex ? CellAt(selector) : FindWave(selector, nullptr);
        if (!record || !record->channel)
            return false;
        EndFadeNotify(record->fadeNotify);
        int32_t left = 0, right = 0;
        record->channel->GetVolume(left, right);
        record->fading = true;
        record->fadeFrom = left;
        record->fadeTo = target;
        record->fadeDuration = duration;
        record->fadeStart = RKSoundManagerImpl::Now();
        record->fadeNotify = notify;
        if (notify)
            notify->AddRef();
        result = true;
        interval = 10;
    } else {
        StartFade(m_waveFade, duration, target, m_waveLeft, notify);
        result = false;
        interval = 50;
    }
    AdvanceWaveFades();
    SetUpdating(true, interval, 0);
    return result;
}

bool RKSoundManager::FadeMidiVolume(int32_t duration, int32_t target, int32_t playNumber,
                                    RKSoundNotifyCallback* notify)
{
    target = RKClampPercent(target);
    if (playNumber != -1 && playNumber != m_midiPlayNumber)
        return false;
    StartFade(m_midiFade, duration, target, m_midiLeft, notify);
    AdvanceFade(m_midiFade, &RKSoundManager::SetMasterMidiVolume);
    SetUpdating(true, 50, 0);
    return true;
}

bool RKSoundManager::FadeCDVolume(int32_t duration, int32_t target, int32_t playNumber, RKSoundNotifyCallback* notify)
{
    target = RKClampPercent(target);
    if (playNumber != -1 && playNumber != m_cdPlayCounter)
        return false;
    StartFade(m_cdFade, duration, target, m_cdLeft, notify);
    AdvanceFade(m_cdFade, &RKSoundManager::SetMasterCDVolume);
    SetUpdating(true, 50, 0);
    return true;
}

void RKSoundManager::Update(uint32_t, bool& keep)
{
    const bool wave = AdvanceWaveFades();
    const bool midi = AdvanceFade(m_midiFade, &RKSoundManager::SetMasterMidiVolume);
    const bool cd = AdvanceFade(m_cdFade, &RKSoundManager::SetMasterCDVolume);
    keep = wave || midi || cd;
}

// ---------------------------------------------------------------------------
// MIDI and CD

int32_t RKSoundManager::PlayMidi(RKMidiSource* source, int32_t* playNumber, int32_t repeat, int32_t fromMs,
                                 int32_t toMs, int32_t volume, RKSoundNotifyCallback* notify)
{
    if (m_midiSource) {
        m_midiPlayer->StopStream();
        m_midiPlayer->Stop();
        m_midiSource->Release();
        m_midiSource = nullptr;
    }
    SetMasterMidiVolume(volume, -1);
    if (!m_midiPlayer->Open(source))
        return 0;
    source->AddRef();
    {
        RKCriticalSectionLock lock(m_lock);
        m_midiSource = source;
        m_midiPlayNumber = ++m_midiPlayCounter;
        m_midiNotify = notify;
    }
    if (playNumber)
        *playNumber = m_midiPlayNumber;
    m_midiPlayer->Play(repeat, fromMs, toMs);
    const int32_t length = m_midiPlayer->GetLength();
    if (repeat == -1)
        return -1;
    const int64_t end = toMs == -1 ? length : toMs;
    const int64_t total = (int64_t(std::max(repeat, 0)) + 1) * (end - fromMs);
    return int32_t(std::clamp<int64_t>(total, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

void RKSoundManager::StopMidi(int32_t playNumber)
{
    if (playNumber != -1 && playNumber != m_midiPlayNumber)
        return;
    m_midiPlayer->Stop();
    RKCriticalSectionLock lock(m_lock);
    if (m_midiSource)
        m_midiSource->Release();
    m_midiSource = nullptr;
    m_midiPlayNumber = 0;
}

int32_t RKSoundManager::GetMidiPosition(int32_t playNumber)
{
    if (playNumber != -1 && playNumber != m_midiPlayNumber)
        return -1;
    return m_midiPlayer->GetPosition();
}

RKCDAudioPlayer* RKSoundManager::GetCDPlayer()
{
    if (!m_cdPlayer)
        m_cdPlayer = new RKCDAudioPlayer;
    return m_cdPlayer;
}

int32_t RKSoundManager::PlayCD(int32_t* playNumber, int32_t repeat, int32_t from, int32_t to, int32_t volume,
                               RKSoundNotifyCallback* notify)
{
    if (m_cdPlayer)
        m_cdPlayer->Stop();
    else
        GetCDPlayer();
    SetMasterCDVolume(volume, -1);
    {
        RKCriticalSectionLock lock(m_lock);
        if (m_cdNotify)
            m_cdNotify->Release();
        m_cdNotify = notify;
        if (notify)
            notify->AddRef();
        // Counted before the play starts, so that its start event carries
        // the number the caller gets.
        ++m_cdPlayCounter;
    }
    if (playNumber)
        *playNumber = m_cdPlayCounter;
    if (m_cdPlayer->Play(repeat, uint32_t(from), uint32_t(to)) != 0)
        return 0;
    return m_cdPlayer->GetLength();
}

void RKSoundManager::StopCD(int32_t playNumber)
{
    if ((playNumber == -1 || playNumber == m_cdPlayCounter) && m_cdPlayer)
        m_cdPlayer->Stop();
}

void RKSoundManager::EjectCD()
{
    StopCD(-1);
    GetCDPlayer()->ToggleDoor();
}

int32_t RKSoundManager::GetCDTrackLength(int32_t track)
{
    return GetCDPlayer()->GetTrackLength(track);
}

// ---------------------------------------------------------------------------
// Life and callbacks

void RKSoundManager::StopAll()
{
    try {
        ReleaseAllChannels();
    } catch (...) {
    }
    if (m_midiPlayer)
        m_midiPlayer->Stop();
    if (m_cdPlayer)
        m_cdPlayer->Stop();
}

void RKSoundManager::ForgetCallback(RKSoundNotifyCallback* callback)
{
    // The callback is being destroyed: forgotten everywhere, never released
    // again (its count is spent).
    RKCriticalSectionLock lock(m_lock);
    if (m_midiNotify == callback)
        m_midiNotify = nullptr;
    if (m_cdNotify == callback)
        m_cdNotify = nullptr;
    for (Fade* fade : {&m_waveFade, &m_midiFade, &m_cdFade})
        if (fade->notify == callback)
            fade->notify = nullptr;
    for (ChannelData* record : m_channels) {
        if (!record)
            continue;
        if (record->notify == callback)
            record->notify = nullptr;
        if (record->fadeNotify == callback)
            record->fadeNotify = nullptr;
    }
}
