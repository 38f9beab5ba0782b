#pragma once
// Base of the authored animation actions: the timing every animation kind
// takes from its action, read from the nested record "Action" with the
// object-action part. Executing posts a copy that carries the waiter's
// callback; the target builds the animation, which tells the callback.
#include "PLXCommon/Actions/PLXProlongedObjectAction.h"
#include "PLXCommon/Animation/PLXAnimationBase.h"

class PLXAnimationAction : public PLXProlongedObjectAction {
public:
    enum RepeatKind : int16_t { kOnce = 0, kCounted = 1, kEndless = 2 };
    enum EndMode : int16_t { kContinue = 0, kReturn = 1, kRestart = 2 };

    // Aims at the host itself (0/0/17) until attached.
    explicit PLXAnimationAction(const PLXObjectCode& classCode, int32_t actionCode);
    PLXAnimationAction(const PLXAnimationAction& other) = default;

    // The object-action part and the timing, from the nested "Action" record
    // of the record already open.
    void ReadCommon(RKFolderFile& file);
    // Equal timing and object-action parts (the object-action part alone
    // against an entry of another kind).
    bool Equals(PLXActionListEntry* other) override;
    // Repeat kind 0: one duration; 1: count durations; 2: endless (kind 3),
    // one duration; twice each with the return end mode.
    int32_t GetDuration(PLXRecursiveObjectContainer* page, int32_t& kind) override;
    // The timing an animation of this action runs with, telling callback.
    PLXAnimationTiming GetTiming(PLXActionNotifyCallback* callback) const;

    uint8_t GetTimingFlag() const { return m_timing; }
    int16_t GetAbsolute() const { return m_absolute; }
    int32_t GetEasingId() const { return m_easing; }
    int32_t GetPassDuration() const { return m_duration; }
    int32_t GetSpeed() const { return m_speed; }
    int16_t GetRepeatKind() const { return m_repeatKind; }
    int16_t GetRepeatCount() const { return m_repeatCount; }
    int16_t GetEndMode() const { return m_endMode; }
    uint8_t GetNotify() const { return m_notify; }
    uint8_t GetStartReversed() const { return m_startReversed; }
    void SetTimingFlag(uint8_t v) { m_timing = v; }
    void SetAbsolute(int16_t v) { m_absolute = v; }
    void SetEasingId(int32_t v) { m_easing = v; }
    void SetPassDuration(int32_t v) { m_duration = v; }
    void SetSpeed(int32_t v) { m_speed = v; }
    void SetRepeat(int16_t kind, int16_t count)
    {
        m_repeatKind = kind;
        m_repeatCount = count;
    }
    void SetEndMode(int16_t v) { m_endMode = v; }
    void SetNotify(uint8_t v) { m_notify = v; }
    void SetStartReversed(uint8_t v) { m_startReversed = v; }

private:
    uint8_t m_timing = 1;
    int16_t m_absolute = 0;
    int32_t m_easing = 1;
    int32_t m_duration = 1000;
    int32_t m_speed = 1;
    int16_t m_repeatKind = kOnce;
    int16_t m_repeatCount = 2;
    int16_t m_endMode = kContinue;
    uint8_t m_notify = 1;
    uint8_t m_startReversed = 0;
};
