#pragma once
// The sound a script opens by resource name: a wave or MIDI object of its
// own, on no page, played, stopped, paused, resumed and moved by sound
// requests handed straight to it. A play keeps the wrapper alive until the
// sound reports its end, and can make the calling script thread wait for it.
#include <cstdint>

#include "PLXCommon/Actions/PLXActionNotifyCallback.h"
#include "PLXCommon/Script/IPLXScriptSound.h"
#include "PLXCommon/Script/PLXScriptMethodEntry.h"
#include "PLXCommon/Script/PLXScriptObject.h"
#include "rklib2/RKUtil2/RKReferenceClass.h"

class PLXSoundObject;
class PLXSoundObjectAction;
class PLXPublication;
class RKString;

class PLXScriptSoundObjectWrapper : public PLXScriptObject, public IPLXScriptSound {
public:
    // The application's prototype number of the class (the hypertext link keeps 9).
    static constexpr int32_t kScriptClass = 16;
    enum : int32_t { kPlay = 330, kStop = 201, kPause = 202, kResume = 203 };

    PLXScriptSoundObjectWrapper();
    ~PLXScriptSoundObjectWrapper() override;

    // The factory the container's script methods use.
    static IPLXScriptSound* Create(const IPLXScriptSound::Request& request);
    // Stops every wrapper's sound and lets go of what its plays hold, so
    // nothing outlives the application.
    static void ReleaseAll();

    void FinalRelease() override;
    RKScriptObject* GetPrototype() override;
    PLXScriptPrototypeObject* CreatePrototype() override;
    PLXScriptGlobalObject* GetScope() override { return m_scope; }
    RKScriptObject* GetScriptObject() override { return this; }

    void CreateWave(PLXPublication* publication, const PLXResourceIdentifier& name, int16_t channel, bool loadNow);
    void CreateMidi(PLXPublication* publication, const PLXResourceIdentifier& name);
    void SetScope(PLXScriptGlobalObject* scope) { m_scope = scope; }
    // Takes a reference on the interface (null: none).
    void SetWaitingCallback(PLXActionNotifyCallback* callback);

    PLXSoundObject* GetSound() const { return m_sound; }
    bool IsWave() const { return m_wave; }
    bool IsFinished() const { return m_finished != 0; }
    PLXActionNotifyCallback* GetCompletion() { return &m_completion; }

    // The sound's properties.
    int32_t GetStart() const;
    int32_t GetPlayCount() const;
    int32_t GetVolumeProperty() const;
    void SetStopOnDetach(bool on);

    // The sound requests.
    void Play();
    void Stop();
    void Pause();
    void Resume();
    // The sound manager's position of the sound (ms), -1 when not playing.
    int32_t GetManagerPosition() const;
    // The sound manager's volume of the sound.
    int32_t GetManagerVolume() const;
    // Sets (fade 0) or fades the volume through the sound manager.
    void ChangeVolume(int32_t volume, int32_t fadeMs);

    // IPLXScriptSound.
    void SetPlayCount(int32_t count) override;
    void SetStart(int32_t milliseconds) override;
    void SetEnd(int32_t milliseconds) override;
    void SetVolume(int32_t percent) override;
    void SetFadeIn(int32_t milliseconds) override;
    void SetFadeOut(int32_t milliseconds) override;
    void SetNotify(PLXActionNotifyCallback* callback) override { SetWaitingCallback(callback); }
    void Play(int32_t start, int32_t end, int32_t repeats) override;

    static const PLXScriptMethodEntry MethodTable[];

private:
    // The completion part: counts on the script object, so a play in
    // progress keeps the wrapper.
    class Completion : public PLXActionNotifyCallback, public RKReferenceClass {
    public:
        explicit Completion(PLXScriptSoundObjectWrapper& owner) : m_owner(owner) {}
        void Notify(int32_t result) override;
        RKReferenceClass* AddRef() override;
        void Release() override;

    private:
        PLXScriptSoundObjectWrapper& m_owner;
    };

    void Completed(int32_t result);
    void Adopt(PLXSoundObject* sound);
    void Send(PLXSoundObjectAction* action);
    void SendCode(int32_t code);
    // Stops the sound, takes it from the player's table and deletes it.
    void DeleteSound();

    PLXSoundObject* m_sound = nullptr;
    bool m_wave = false;
    uint8_t m_finished = 1;
    PLXScriptGlobalObject* m_scope = nullptr;
    PLXActionNotifyCallback* m_waiting = nullptr;
    Completion m_completion{*this};
};
