#pragma once
// CD audio tracks of a page, played by the sound manager's CD player.
#include <cstdint>

#include "PLXCommon/Objects/PLXSoundObject.h"

class PLXCDAudioObject : public PLXSoundObject {
public:
    class PLXCDAudioProperties : public PLXSoundObject::PLXSoundProperties {
    public:
        PLXCDAudioProperties() = default;
        PLXCDAudioProperties(const PLXCDAudioProperties&) = default;
        PLXObjectProperties* Clone() const override { return new PLXCDAudioProperties(*this); }
    };
    enum : int32_t { kPlay = 350, kStopCD = 1102 };

    explicit PLXCDAudioObject(const PLXObjectCode& code) : PLXSoundObject(code) {}
    PLXCDAudioObject(const PLXCDAudioObject& other) : PLXSoundObject(other) {}

    void Attach(PLXRecursiveObjectContainer* pageInstance, int32_t flag) override;
    void Detach(PLXRecursiveObjectContainer* pageInstance) override;

protected:
    int32_t GetPlayCode() const override { return kPlay; }
    int32_t GetKindStopCode() const override { return kStopCD; }
    int32_t GetReportBase() const override { return 4; }
    void Play(PLXObjectAction* request, IPLXSoundPlayValues& play, IPLXSoundActionValues* values) override;
    void StopSound() override;
    bool FadeSound(int32_t duration, int32_t target, RKSoundNotifyCallback* notify) override;
    int32_t GetSoundVolume() override;
    void SetSoundVolume(int32_t volume) override;
};
