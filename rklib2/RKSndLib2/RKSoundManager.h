#pragma once
// The one object through which the application plays sound: the table of
// wave channels (DirectSound mode) or the wave player (wave-player mode),
// the MIDI player and the CD player; play numbers, volumes as percentages of
// the mixer lines' start-up levels, timed fades, and the start and end of
// every sound reported to the caller's notify callback.
//
// Channels and players report from their playback threads. Lookups that
// reach a notify callback run under the table lock, and the guards that
// break the stop → finish → notify → stop loop are per thread.
#include <cstdint>
#include <vector>

#include "platform/RKSysWaveFormat.h"
#include "rklib2/RKSndLib2/RKSoundNotifyCallback.h"
#include "rklib2/RKUtil2/RKCriticalSection.h"
#include "rklib2/RKUtil2/RKUpdateTarget.h"

class RKCDAudioPlayer;
class RKDirectSound;
class RKMidiPlayer;
class RKMidiSource;
class RKWaveChannel;
class RKWavePlayer;

// The mixer lines: wave output, synthesizer (MIDI), compact disc.
constexpr uint32_t RK_MIXER_LINE_WAVE = 0x1008;
constexpr uint32_t RK_MIXER_LINE_SYNTHESIZER = 0x1004;
constexpr uint32_t RK_MIXER_LINE_COMPACTDISC = 0x1005;

int32_t RKClampPercent(int32_t value);
// The first volume control of the line: set left and right (in 0..scale),
// or read them scaled to 0..scale. False when there is no such line.
bool RKSetMixerVolume(uint32_t componentType, uint32_t left, uint32_t right, uint32_t scale);
bool RKGetMixerVolume(uint32_t componentType, uint32_t& left, uint32_t& right, uint32_t scale);

class RKSoundManager : public RKUpdateTarget {
public:
    struct ChannelData {
        RKWaveChannel* channel = nullptr;
        RKSoundNotifyCallback* notify = nullptr;
        int32_t playNumber = 0;
        bool fading = false;
        uint32_t fadeStart = 0;
        int32_t fadeDuration = 0;
        int32_t fadeFrom = 0;
        int32_t fadeTo = 0;
        RKSoundNotifyCallback* fadeNotify = nullptr;
        bool releaseWhenFinished = false;
    };

    RKSoundManager();
    ~RKSoundManager() override;
    // The current application's manager, or null.
    static RKSoundManager* GetCurrent();

    void Update(uint32_t time, bool& keep) override;
    virtual void OnWavePlayerStarted();
    virtual void OnChannelStarted(RKWaveChannel* channel);
    virtual void OnWavePlayerFinished();
    virtual void OnChannelFinished(RKWaveChannel* channel);
    virtual void OnMidiStarted();
    virtual void OnMidiFinished();
    virtual void OnCDStarted();
    virtual void OnCDFinished();

    // Output mode.
    bool UseDirectSound(RKSysWaveFormatEx* format);
    void UseWavePlayer();
    bool IsDirectSoundMode() const { return m_directSound != nullptr; }
    RKDirectSound* GetDirectSound() const { return m_directSound; }
    RKWavePlayer* GetWavePlayer() const { return m_wavePlayer; }
    RKMidiPlayer* GetMidiPlayer() const { return m_midiPlayer; }

    // Wave plays.
    int32_t AddWaveChannel(RKWaveChannel* channel, int32_t* channelNumber, RKSoundNotifyCallback* notify);
    int32_t StartWave(int32_t playNumber, int32_t repeat, int32_t fromMs, int32_t toMs, int32_t left, int32_t right);
    int32_t PlayChannel(int32_t playNumber, int32_t repeat, int32_t fromMs, int32_t toMs, int32_t left, int32_t right);
    void StopWave(int32_t playNumber);
    void PauseWave(int32_t playNumber);
    void ResumeWave(int32_t playNumber);
    bool ReleaseWave(int32_t playNumber);
    void ReleaseWaveWhenDone(int32_t playNumber);
    bool IsWaveActive(int32_t playNumber);
    int32_t GetWavePosition(int32_t playNumber);
    ChannelData* FindWave(int32_t playNumber, int32_t* index);
    ChannelData* GetChannelAt(int32_t index, int32_t* playNumber);
    void StopChannel(int32_t index);
    void PauseChannel(int32_t index);
    void ResumeChannel(int32_t index);
    void ReleaseChannel(int32_t index);
    void StopAllChannels();
    void ReleaseAllChannels();
    int32_t GetChannelTableSize();

    // Volumes, percentages 0..100; right −1 = as left.
    void SetWaveVolume(int32_t selector, int32_t left, int32_t right, bool byIndex);
    int32_t GetWaveVolume(int32_t selector, bool byIndex);
    int32_t GetMasterWaveVolume() const { return (m_waveLeft + m_waveRight) / 2; }
    void SetMasterWaveVolume(int32_t left, int32_t right);
    void SetMasterMidiVolume(int32_t left, int32_t right);
    void SetMasterCDVolume(int32_t left, int32_t right);
    void SetMidiVolume(int32_t playNumber, int32_t volume);
    void SetCDVolume(int32_t playNumber, int32_t volume);
    int32_t GetMidiVolume() const { return (m_midiLeft + m_midiRight) / 2; }
    int32_t GetCDVolume() const { return (m_cdLeft + m_cdRight) / 2; }

    // Fades.
    bool FadeWaveVolume(int32_t duration, int32_t target, int32_t selector, RKSoundNotifyCallback* notify,
                        bool byIndex);
    bool FadeMidiVolume(int32_t duration, int32_t target, int32_t playNumber, RKSoundNotifyCallback* notify);
    bool FadeCDVolume(int32_t duration, int32_t target, int32_t playNumber, RKSoundNotifyCallback* notify);

    // MIDI and CD.
    int32_t PlayMidi(RKMidiSource* source, int32_t* playNumber, int32_t repeat, int32_t fromMs, int32_t toMs,
                     int32_t volume, RKSoundNotifyCallback* notify);
    void StopMidi(int32_t playNumber);
    int32_t GetMidiPosition(int32_t playNumber);
    int32_t GetCurrentMidiPlayNumber() const { return m_midiPlayNumber; }
    int32_t PlayCD(int32_t* playNumber, int32_t repeat, int32_t from, int32_t to, int32_t volume,
                   RKSoundNotifyCallback* notify);
    void StopCD(int32_t playNumber);
    void EjectCD();
    int32_t GetCDTrackLength(int32_t track);
    RKCDAudioPlayer* GetCDPlayer();

    // Life and callbacks.
    void StopAll();
    void ForgetCallback(RKSoundNotifyCallback* callback);

    // The start-up levels (left low 16 bits, right high 16 bits).
    uint32_t GetStartupWaveLevel() const { return m_waveLevel; }
    uint32_t GetStartupMidiLevel() const { return m_midiLevel; }
    uint32_t GetStartupCDLevel() const { return m_cdLevel; }

private:
    struct Fade {
        bool running = false;
        uint32_t start = 0;
        int32_t duration = 0;
        int32_t from = 0;
        int32_t to = 0;
        RKSoundNotifyCallback* notify = nullptr;
    };

    ChannelData* CellAt(int32_t index) const;
    ChannelData*& CellFor(int32_t index);
    void ReportChannel(RKWaveChannel* channel, int32_t code);
    void ReportRecordZero(int32_t code);
    void EndFadeNotify(RKSoundNotifyCallback*& notify);
    bool AdvanceWaveFades();
    bool AdvanceFade(Fade& fade, void (RKSoundManager::*apply)(int32_t, int32_t));
    void StartFade(Fade& fade, int32_t duration, int32_t target, int32_t startVolume, RKSoundNotifyCallback* notify);
    void ReadMixerVolumes();
    void RestoreMixerVolumes();
    static void SetLevels(uint32_t type, uint32_t level, int32_t& left, int32_t& right, int32_t l, int32_t r);

    RKWavePlayer* m_wavePlayer = nullptr;
    RKDirectSound* m_directSound = nullptr;
    RKMidiPlayer* m_midiPlayer = nullptr;
    RKSoundNotifyCallback* m_midiNotify = nullptr;
    RKCDAudioPlayer* m_cdPlayer = nullptr;
    RKSoundNotifyCallback* m_cdNotify = nullptr;
    std::vector<ChannelData*> m_channels;
    int32_t m_wavePlayCounter = 10;
    RKMidiSource* m_midiSource = nullptr;
    int32_t m_midiPlayNumber = 0;
    int32_t m_midiPlayCounter = 10;
    int32_t m_cdPlayCounter = 10;
    uint32_t m_waveLevel = 0xFFFFFFFFu;
    uint32_t m_midiLevel = 0xFFFFFFFFu;
    uint32_t m_cdLevel = 0xFFFFFFFFu;
    int32_t m_waveLeft = 100, m_waveRight = 100;
    int32_t m_cdLeft = 100, m_cdRight = 100;
    int32_t m_midiLeft = 100, m_midiRight = 100;
    Fade m_waveFade;
    Fade m_midiFade;
    Fade m_cdFade;
    RKCriticalSection m_lock;
};
