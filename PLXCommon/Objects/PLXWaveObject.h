#pragma once
// A wave sound of a page: loaded into a channel of the sound manager (kept
// there across plays with preload), played, paused, faded and stopped by
// its requests.
#include <cstdint>

#include "PLXCommon/Objects/PLXSoundObject.h"
#include "PLXCommon/Resources/PLXResourceIdentifier.h"

class PLXWaveObject : public PLXSoundObject {
public:
    class PLXWaveProperties : public PLXSoundObject::PLXSoundProperties {
    public:
        PLXWaveProperties() = default;
        PLXWaveProperties(const PLXWaveProperties&) = default;
        void Read(RKFolderFile& file) override;
        void CopyFrom(const PLXObjectProperties& other) override;
        PLXObjectProperties* Clone() const override { return new PLXWaveProperties(*this); }

        PLXResourceIdentifier wave;
        int16_t channel = -1;
        uint8_t preload = 0;
    };
    enum : int32_t { kPlay = 330, kStopWave = 1100 };

    explicit PLXWaveObject(const PLXObjectCode& code) : PLXSoundObject(code) {}
    PLXWaveObject(const PLXWaveObject& other) : PLXSoundObject(other) {}
    ~PLXWaveObject() override;

    void Attach(PLXRecursiveObjectContainer* pageInstance, int32_t flag) override;
    void Detach(PLXRecursiveObjectContainer* pageInstance) override;

    // Loads the wave unless what is loaded can be played again; with a
    // request, its part of the sound.
    void Prepare(IPLXSoundPlayValues* request);
    void ReleaseChannel();
    const PLXResourceIdentifier& GetLoadedResource() const { return m_loaded; }

protected:
    int32_t GetPlayCode() const override { return kPlay; }
    int32_t GetKindStopCode() const override { return kStopWave; }
    int32_t GetReportBase() const override { return 0; }
    void Play(PLXObjectAction* request, IPLXSoundPlayValues& play, IPLXSoundActionValues* values) override;
    void StopSound() override;
    bool FadeSound(int32_t duration, int32_t target, RKSoundNotifyCallback* notify) override;
    int32_t GetSoundVolume() override;
    void SetSoundVolume(int32_t volume) override;
    void OnSoundFinished() override;
    void Pause() override;
    void Resume() override;
    bool HandlesPause() const override { return true; }

private:
    PLXWaveProperties* GetWaveProperties() { return dynamic_cast<PLXWaveProperties*>(GetProperties()); }

    PLXResourceIdentifier m_loaded;
};
