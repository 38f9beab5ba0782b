#pragma once
// Stops (49), pauses (53) or resumes (54) the running animations of its
// target on the channels of its mask; a stop with notify value 1 also
// reports the end of the animation. A plain object action: it queues a copy
// and nobody waits for it.
#include <cstdint>

#include "PLXCommon/Actions/PLXObjectAction.h"

class PLXAnimationStopAction : public PLXObjectAction {
public:
    static constexpr uint32_t kEveryChannel = 0xFFFFFFFFu;

    PLXAnimationStopAction() : PLXAnimationStopAction(PLXObjectCode(3, 110, 0)) {}
    explicit PLXAnimationStopAction(const PLXObjectCode& classCode) : PLXObjectAction(classCode)
    {
        SetActionCode(49);
    }
    PLXAnimationStopAction(const PLXAnimationStopAction& other) = default;

    // The object-action fields, then the mask and the notify value; a
    // missing field keeps its default.
    void Read(RKFolderFile& file) override;
    bool Equals(PLXActionListEntry* other) override;
    PLXActionListEntry* Clone() override { return new PLXAnimationStopAction(*this); }

    uint32_t GetMask() const { return m_mask; }
    void SetMask(uint32_t mask) { m_mask = mask; }
    int32_t GetNotifyValue() const { return m_notify; }
    void SetNotifyValue(int32_t value) { m_notify = value; }

private:
    uint32_t m_mask = kEveryChannel;
    int32_t m_notify = 1;
};
