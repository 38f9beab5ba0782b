#pragma once
// Base of the wave, MIDI and CD-audio objects: what to play and how, the
// sound requests turned into calls on the player's sound manager, and the
// sound layer's start and end reports turned into synchronisation events
// (700, 701) and the completion of a request that waits for the end.
#include <cstdint>
#include <mutex>

#include "PLXCommon/Objects/PLXObject.h"
#include "rklib2/RKSndLib2/RKSoundNotifyCallback.h"
#include "rklib2/RKUtil2/RKUpdateTarget.h"

class IPLXSoundActionValues;
class IPLXSoundPlayValues;
class PLXActionNotifyCallback;
class PLXApp;
class PLXSoundManager;

class PLXSoundObject : public PLXObject, public RKSoundNotifyCallback {
public:
    enum : uint32_t {
        kPlayWhenShown = 0x02, kStopWavesFirst = 0x04, kStopMidiFirst = 0x08, kStopCDFirst = 0x10,
        kStopOnDetach = 0x20,
    };
    enum : int32_t { kStopRequest = 201, kPauseRequest = 202, kResumeRequest = 203, kVolumeRequest = 300 };
    static constexpr int32_t kNotifyBase = 1106;

    class PLXSoundProperties : public PLXObject::PLXObjectObjectProperties {
    public:
        PLXSoundProperties() = default;
        PLXSoundProperties(const PLXSoundProperties&) = default;
        void Read(RKFolderFile& file) override;
        void CopyFrom(const PLXObjectProperties& other) override;
        PLXObjectProperties* Clone() const override { return new PLXSoundProperties(*this); }

        uint32_t flags = kStopOnDetach;
        int16_t playCount = 0;
        int32_t start = 0;
        int32_t end = -1;
        int16_t volume = 100;
        int32_t fadeIn = 0;
        int32_t fadeOut = 0;

    protected:
        // The base properties, then the fields above, in the record already open.
        void ReadSoundFields(RKFolderFile& file);
    };

    explicit PLXSoundObject(const PLXObjectCode& code);
    // The object; never the other's sound.
    PLXSoundObject(const PLXSoundObject& other);
    ~PLXSoundObject() override;

    int32_t ReceiveAction(PLXObjectAction* action, PLXViewContext* context) override;
    void Show(int32_t depth) override;
    virtual PLXSoundProperties* GetSoundProperties() { return dynamic_cast<PLXSoundProperties*>(GetProperties()); }
    virtual int32_t IsSoundObject() { return 1; }

    // RKSoundNotifyCallback: any thread. Only posts a request to this object.
    void OnSoundEvent(int32_t code, int32_t playNumber) override { Notify(code, playNumber); }
    void Notify(int32_t code, int32_t playNumber);

    void PlayWhenShown();
    int32_t GetPlayNumber() const { return m_playNumber; }
    bool HasPendingNotify() const { return m_pendingNotify != nullptr; }

protected:
    // The kind's request codes and operations.
    virtual int32_t GetPlayCode() const = 0;
    virtual int32_t GetKindStopCode() const = 0;
    // 0 wave, 2 MIDI, 4 CD audio: the started report's code.
    virtual int32_t GetReportBase() const = 0;
    virtual void Play(PLXObjectAction* request, IPLXSoundPlayValues& play, IPLXSoundActionValues* values) = 0;
    virtual void StopSound() = 0;
    virtual bool FadeSound(int32_t duration, int32_t target, RKSoundNotifyCallback* notify) = 0;
    virtual int32_t GetSoundVolume() = 0;
    virtual void SetSoundVolume(int32_t volume) = 0;
    virtual void OnSoundFinished() {}
    virtual void Pause() {}
    virtual void Resume() {}
    virtual bool HandlesPause() const { return false; }

    void Stop(PLXObjectAction* request, IPLXSoundActionValues& values);
    void SetVolume(IPLXSoundActionValues& values);
    void SoundFinished();
    // The loop count handed to the sound manager: the count in mode 1, -1
    // (endless) in mode 2, none in mode 0.
    static int32_t LoopsOf(const IPLXSoundPlayValues& play);
    // What follows a sound that started with the result (its length, -1
    // endless): the wake-up at its end, the stored fade-in, the scheduled
    // fade-out and the waiting request's callback held.
    void Started(int32_t result, PLXActionNotifyCallback* candidate);
    // The callback that the candidate becomes once the sound is running.
    void HoldPendingNotify(PLXActionNotifyCallback* callback);
    void DropPendingNotify();
    // The fade-out stop (201) addressed to this object, due after the delay.
    void ScheduleFadeOut(int32_t fadeOut, int32_t delay);
    // Fills the object, view and page codes of a request to this object.
    void Address(PLXObjectAction& request);
    static void TellComplete(PLXActionNotifyCallback* callback);
    // Wakes the update loop when a sound of the length should have ended,
    // so that a virtual clock stops there and the end is reported on time.
    void WakeAtEnd(int32_t length);
    static PLXSoundManager* GetManager();

    int32_t m_playNumber = 0;
    PLXActionNotifyCallback* m_pendingNotify = nullptr;

private:
    struct EndWake : RKUpdateTarget {
        bool UpdateScheduled(uint32_t, uint32_t& next) override
        {
            next = 0xFFFFFFFFu;
            return true;
        }
    };

    EndWake m_endWake;
    // The application that made the object, for reports from sound threads.
    PLXApp* m_app = nullptr;
    // Notify against destruction: the sound manager forgets the callback
    // before the kind's parts are gone.
    std::mutex m_notifyLock;
    bool m_dying = false;
};
