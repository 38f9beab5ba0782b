#pragma once
// A MIDI sequence of a page, played by the sound manager's MIDI player
// from the publication's resource.
#include <cstdint>

#include "PLXCommon/Objects/PLXSoundObject.h"
#include "PLXCommon/Resources/PLXResourceIdentifier.h"

class PLXMidiObject : public PLXSoundObject {
public:
    class PLXMidiProperties : public PLXSoundObject::PLXSoundProperties {
    public:
        PLXMidiProperties() = default;
        PLXMidiProperties(const PLXMidiProperties&) = default;
        void Read(RKFolderFile& file) override;
        void CopyFrom(const PLXObjectProperties& other) override;
        PLXObjectProperties* Clone() const override { return new PLXMidiProperties(*this); }

        PLXResourceIdentifier midi;
    };
    enum : int32_t { kPlay = 330, kStopMidi = 1101 };

    explicit PLXMidiObject(const PLXObjectCode& code) : PLXSoundObject(code) {}
    PLXMidiObject(const PLXMidiObject& other) : PLXSoundObject(other) {}

    void Attach(PLXRecursiveObjectContainer* pageInstance, int32_t flag) override;
    void Detach(PLXRecursiveObjectContainer* pageInstance) override;

protected:
    int32_t GetPlayCode() const override { return kPlay; }
    int32_t GetKindStopCode() const override { return kStopMidi; }
    int32_t GetReportBase() const override { return 2; }
    void Play(PLXObjectAction* request, IPLXSoundPlayValues& play, IPLXSoundActionValues* values) override;
    void StopSound() override;
    bool FadeSound(int32_t duration, int32_t target, RKSoundNotifyCallback* notify) override;
    int32_t GetSoundVolume() override;
    void SetSoundVolume(int32_t volume) override;

private:
    PLXMidiProperties* GetMidiProperties() { return dynamic_cast<PLXMidiProperties*>(GetProperties()); }
};
