#pragma once
// The script's CD player ("CreateCDPlayer", "PlayCDTrack"): plays track
// ranges through the sound manager's one CD player and can make the calling
// script thread wait for the end of the play.
#include <cstdint>

#include "PLXCommon/Actions/PLXActionNotifyCallback.h"
#include "PLXCommon/Script/PLXScriptMethodEntry.h"
#include "PLXCommon/Script/PLXScriptObject.h"
#include "rklib2/RKSndLib2/RKSoundNotifyCallback.h"
#include "rklib2/RKUtil2/RKReferenceClass.h"

class PLXScriptCDAudioObject : public PLXScriptObject {
public:
    static constexpr int32_t kScriptClass = 11;
    static constexpr int32_t kEndOfPlay = 5;

    PLXScriptCDAudioObject();
    ~PLXScriptCDAudioObject() override;

    void FinalRelease() override;
    RKScriptObject* GetPrototype() override;
    PLXScriptPrototypeObject* CreatePrototype() override;
    PLXScriptGlobalObject* GetScope() override { return nullptr; }

    // MCI track/minute/second positions (frames 0), kept to 24 bits.
    static uint32_t StartPosition(int32_t track, int32_t startMs);
    static uint32_t EndPosition(int32_t track, int32_t endMs);

    // True when the sound manager started the play.
    bool Play(int32_t track, int32_t startMs, int32_t endMs, int32_t repeat);
    void Stop();
    void SetVolume(int32_t volume) { m_volume = volume; }
    // The CD keeps no fades.
    void SetFadeIn(int32_t) {}
    void SetFadeOut(int32_t) {}
    // Takes a reference on the waiter (null: none).
    void SetWaiter(PLXActionNotifyCallback* waiter);
    bool IsPlaying() const { return m_playing != 0; }
    bool HasEnded() const { return m_ended != 0; }
    int32_t GetPlayNumber() const { return m_playNumber; }
    PLXActionNotifyCallback* GetActionNotify() { return &m_actionNotify; }
    RKSoundNotifyCallback* GetSoundNotify() { return &m_soundNotify; }

    static const PLXScriptMethodEntry MethodTable[];

private:
    // The two notify sides count on the script object, so a play in
    // progress keeps the object alive.
    class ActionNotify : public PLXActionNotifyCallback, public RKReferenceClass {
    public:
        explicit ActionNotify(PLXScriptCDAudioObject& owner) : m_owner(owner) {}
        void Notify(int32_t result) override;
        RKReferenceClass* AddRef() override;
        void Release() override;

    private:
        PLXScriptCDAudioObject& m_owner;
    };
    class SoundNotify : public RKSoundNotifyCallback {
    public:
        explicit SoundNotify(PLXScriptCDAudioObject& owner) : m_owner(owner) {}
        void OnSoundEvent(int32_t code, int32_t playNumber) override;
        void AddRef() override;
        void Release() override;

    private:
        PLXScriptCDAudioObject& m_owner;
    };

    void Ended(int32_t result);

    int32_t m_playNumber = 0;
    int32_t m_volume = 100;
    uint8_t m_ended = 1;
    uint8_t m_playing = 0;
    PLXActionNotifyCallback* m_waiter = nullptr;
    ActionNotify m_actionNotify{*this};
    SoundNotify m_soundNotify{*this};
};
