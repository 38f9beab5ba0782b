#pragma once
// A sound action as the player's sound manager reads it, for tests and fuzz
// targets: its values set directly, a completion callback that records, and
// a notify part that completes the action when its fade ends. Copies report
// to nobody, as a scheduled copy of a running action does.
#include <vector>

#include "PLXCommon/Actions/PLXActionNotifyCallback.h"
#include "PLXCommon/Actions/PLXProlongedObjectAction.h"
#include "PLXCommon/Sound/IPLXSoundActionValues.h"
#include "PLXCommon/Sound/PLXSoundManager.h"
#include "rklib2/RKSndLib2/RKSoundNotifyCallback.h"

class PLXTestCompletion final : public PLXActionNotifyCallback {
public:
    void Notify(int32_t result) override { results.push_back(result); }
    RKReferenceClass* AddRef() override { return nullptr; }
    void Release() override {}
    std::vector<int32_t> results;
};

class PLXTestSoundAction : public PLXProlongedObjectAction, public IPLXSoundActionValues {
public:
    struct NotifyPart : RKSoundNotifyCallback {
        PLXTestSoundAction* owner = nullptr;
        void OnSoundEvent(int32_t code, int32_t) override
        {
            if (code == RK_SOUND_FADE_ENDED)
                if (PLXActionNotifyCallback* c = owner->GetCompletionCallback())
                    c->Notify(PLXActionNotifyCallback::kCompleted);
        }
    };

    PLXTestSoundAction(int32_t code, PLXTestCompletion* completion) : m_completion(completion)
    {
        SetActionCode(code);
        SetTarget(PLXSoundManager::kCode);
        m_notify.owner = this;
    }
    PLXTestSoundAction(const PLXTestSoundAction& other)
        : PLXProlongedObjectAction(other), fade(other.fade), scope(other.scope), channel(other.channel),
          target(other.target), mode(other.mode), volume(other.volume)
    {
        m_notify.owner = this;
    }
    PLXActionListEntry* Clone() override { return new PLXTestSoundAction(*this); }

    int32_t GetSoundFadeDuration() const override { return fade; }
    void SetSoundFadeDuration(int32_t ms) override { fade = ms; }
    int32_t GetSoundScope() const override { return scope; }
    int32_t GetSoundChannelNumber() const override { return channel; }
    int32_t GetVolumeTarget() const override { return target; }
    int32_t GetVolumeMode() const override { return mode; }
    int16_t GetVolumeValue() const override { return volume; }
    PLXActionNotifyCallback* GetCompletionCallback() const override { return m_completion; }
    RKSoundNotifyCallback* GetSoundNotify() override { return &m_notify; }

    int32_t fade = 0, scope = 0, channel = -1, target = 0, mode = 0;
    int16_t volume = 0;

private:
    PLXTestCompletion* m_completion = nullptr;
    NotifyPart m_notify;
};
