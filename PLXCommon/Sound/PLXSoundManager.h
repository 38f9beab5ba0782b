#pragma once
// The player's sound manager: the base manager's channels and outputs, the
// receiver of the publication's sound actions (object code 0/0/2), and the
// choice of wave source and channel for each sound, remembering which
// resource a decoded-whole channel holds so that a second play copies it.
#include <cstdint>

#include "PLXCommon/Objects/PLXActionReceiver.h"
#include "PLXCommon/Resources/PLXResourceIdentifier.h"
#include "rklib2/RKSndLib2/RKSoundManager.h"
#include "rklib2/RKUtil2/RKHashMap.h"

class IPLXSoundActionValues;

template <>
struct RKHashTraits<PLXResourceIdentifier> {
    static uint32_t Hash(const PLXResourceIdentifier& key) { return key.GetHashKey(); }
};

class PLXSoundManager : public PLXActionReceiver, public RKSoundManager {
public:
    static constexpr PLXObjectCode kCode = PLXObjectCode(0, 0, 2);
    // The action codes handled here.
    enum : int32_t {
        kOldWaveStop = 201, kVolume = 300, kEjectCD = 352, kStopWave = 1100, kStopMidi = 1101, kStopCD = 1102,
        kPause = 1120, kResume = 1121,
    };

    PLXSoundManager();
    ~PLXSoundManager() override;

    int32_t ReceiveAction(PLXObjectAction* action, PLXViewContext* context) override;

    // A play of the sound on the channel number (in: wanted, -1 automatic,
    // -2 stop all first; out: used); the play number, 0 on failure.
    int32_t PlayWave(const PLXResourceIdentifier& sound, int32_t* channelNumber, RKSoundNotifyCallback* notify,
                     bool decodeWhole, int32_t fromMs, int32_t toMs);
    void ReleaseWave(int32_t playNumber) { RKSoundManager::ReleaseWave(playNumber); }
    // DirectSound output from the first play on: a publication that plays
    // nothing never holds the device.
    void UseDirectSoundOnFirstPlay() { m_directSoundWanted = true; }
    bool IsDirectSoundWanted() const { return m_directSoundWanted; }

    // The reuse maps, for tests.
    bool FindResourceChannel(const PLXResourceIdentifier& sound, int32_t& number) const
    {
        return m_resourceChannels.Lookup(sound, number);
    }
    bool FindChannelResource(int32_t number, PLXResourceIdentifier& sound) const
    {
        return m_channelResources.Lookup(number, sound);
    }

private:
    void HandleStop(PLXObjectAction* action, IPLXSoundActionValues& values);
    void HandleVolume(IPLXSoundActionValues& values);
    void HandlePause(PLXObjectAction* action, IPLXSoundActionValues& values);
    // The copy of a stop that arrives one fade later with no fade.
    void ScheduleZeroFadeCopy(PLXObjectAction* action, int32_t delay);
    static void ReportCompletion(IPLXSoundActionValues* values);
    RKWaveChannel* ReuseDecoded(const PLXResourceIdentifier& sound, int32_t fromMs, int32_t toMs);
    RKWaveChannel* MakeChannel(const PLXResourceIdentifier& sound, bool decodeWhole, int32_t fromMs, int32_t toMs,
                               bool& refused);

    bool m_directSoundWanted = false;
    RKHashMap<PLXResourceIdentifier, int32_t, 11> m_resourceChannels;
    RKHashMap<int32_t, PLXResourceIdentifier, 5> m_channelResources;
};
