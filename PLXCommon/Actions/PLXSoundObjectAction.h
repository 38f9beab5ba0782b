#pragma once
// Plays, stops, pauses, resumes and sets the volume of sounds: aimed at a
// wave, MIDI or CD-audio object, or at the player's sound manager for the
// global forms. Its sound-notify part hears the end of a fade started for
// it, which completes the request.
#include <cstdint>

#include "PLXCommon/Actions/PLXProlongedObjectAction.h"
#include "PLXCommon/Sound/IPLXSoundActionValues.h"
#include "PLXCommon/Sound/IPLXSoundPlayValues.h"
#include "rklib2/RKSndLib2/RKSoundNotifyCallback.h"
#include "rklib2/RKUtil2/RKString.h"

class PLXSoundObjectAction : public PLXProlongedObjectAction,
                             public IPLXSoundActionValues,
                             public IPLXSoundPlayValues {
public:
    enum : int32_t {
        kOldPlay = 200, kStop = 201, kVolume = 300, kPlay = 330, kPlayCD = 350, kStopAll = 352,
        kStopWave = 1100, kStopMidi = 1101, kStopCD = 1102, kPauseWave = 1120, kResumeWave = 1121,
    };
    static constexpr uint32_t kModeFromCountBelow = 0x5000000;
    static constexpr uint32_t kLegacyVolumeBelow = 0x5000027;

    PLXSoundObjectAction() : PLXSoundObjectAction(PLXObjectCode(3, 4, 0)) {}
    explicit PLXSoundObjectAction(const PLXObjectCode& classCode);
    // The object-action part, the wait flag and the fields of the code.
    PLXSoundObjectAction(const PLXSoundObjectAction& other);

    void Read(RKFolderFile& file) override;
    bool Equals(PLXActionListEntry* other) override;
    PLXActionListEntry* Clone() override { return new PLXSoundObjectAction(*this); }
    int32_t Attach(PLXActionHost* host) override;
    void Detach(PLXActionHost* host) override;
    int32_t Execute(PLXActionNotifyCallback* callback, int32_t flag) override;

    // IPLXSoundActionValues.
    int32_t GetSoundFadeDuration() const override { return m_fade; }
    void SetSoundFadeDuration(int32_t milliseconds) override { m_fade = milliseconds; }
    int32_t GetSoundScope() const override { return m_selector; }
    int32_t GetSoundChannelNumber() const override { return m_channel; }
    int32_t GetVolumeTarget() const override { return m_selector; }
    int32_t GetVolumeMode() const override { return m_volumeMode; }
    int16_t GetVolumeValue() const override { return m_volume; }
    PLXActionNotifyCallback* GetCompletionCallback() const override { return GetCallback(); }
    RKSoundNotifyCallback* GetSoundNotify() override { return &m_notify; }

    // IPLXSoundPlayValues.
    int32_t GetPlayStart() const override { return m_start; }
    int32_t GetPlayEnd() const override { return m_end; }
    int16_t GetLoopCount() const override { return m_repeatCount; }
    int32_t GetLoopMode() const override { return m_repeatMode; }
    bool IsWaitingForEnd() const override { return m_wait != 0; }

    // Setters for the requests the player builds itself.
    void SetPlay(int32_t start, int32_t end, int16_t count, uint8_t mode)
    {
        m_start = start;
        m_end = end;
        m_repeatCount = count;
        m_repeatMode = mode;
    }
    void SetWait(bool wait) { m_wait = wait ? 1 : 0; }
    void SetStop(int32_t fade, int32_t channel, uint8_t selection)
    {
        m_fade = fade;
        m_channel = channel;
        m_selector = selection;
    }
    void SetVolume(uint8_t mode, int16_t volume, int32_t fade, int32_t channel, uint8_t device)
    {
        m_volumeMode = mode;
        m_volume = volume;
        m_fade = fade;
        m_channel = channel;
        m_selector = device;
    }
    void SetVariableName(const RKString& name) { m_variable = name; }
    const RKString& GetVariableName() const { return m_variable; }
    uint8_t GetLegacyValue() const { return m_legacy; }
    PLXActionHost* GetHost() const { return m_host; }

private:
    struct NotifyPart : RKSoundNotifyCallback {
        PLXSoundObjectAction* owner = nullptr;
        void OnSoundEvent(int32_t code, int32_t playNumber) override;
        // The action's own count: a fade holding the part holds the action,
        // whose list waits on it, after the request queue has let it go.
        void AddRef() override;
        void Release() override;
    };
    static bool IsStopCode(int32_t code);
    void CopyFieldsOf(const PLXSoundObjectAction& other);

    int32_t m_start = 0;
    int32_t m_end = -1;
    int16_t m_repeatCount = 0;
    uint8_t m_repeatMode = 0;
    uint8_t m_volumeMode = 0;
    int16_t m_volume = 100;
    // Fade-out of a stop, fade of a volume change.
    int32_t m_fade = 0;
    uint8_t m_legacy = 7;
    int32_t m_channel = -1;
    // Selection of a stop (0 every channel, 2 one), device of a volume change.
    uint8_t m_selector = 0;
    RKString m_variable;
    uint8_t m_wait = 0;
    PLXActionHost* m_host = nullptr;
    NotifyPart m_notify;
};
