#pragma once
// Base of every animated change of a page object: the timing of its passes
// (end modes, pass counts, pause, return passes), the kind bits by which
// animations are grouped, replaced and stopped, the synchronisation events
// posted on the object and the completion callback.
#include <cstdint>

#include "PLXCommon/Objects/PLXAnimationFactory.h"

class PLXActionNotifyCallback;
class PLXActiveGraphicalObject;
class PLXDisplayData;

// The timing an animation is made with: by a script (one pass of a
// duration, continuing, easing 1) or from an animation action.
struct PLXAnimationTiming {
    // Nonzero: the pass lasts the duration; 0: speed mode.
    uint8_t timing = 1;
    uint32_t duration = 0;
    int32_t speed = 0;
    // Passes; a negative count is endless.
    int16_t passCount = 1;
    // 0 continue, 1 return, 2 restart.
    int16_t endMode = 0;
    int16_t absolute = 0;
    int32_t easingId = 1;
    bool notifyOwner = true;
    bool startReversed = false;
    // A reference is taken; may be null.
    PLXActionNotifyCallback* notify = nullptr;

    // A scripted animation: one pass of the duration.
    static PLXAnimationTiming Scripted(int32_t durationMs, bool absoluteFlag);
};

// The curve of a pass: the part of change reached after elapsed of period
// milliseconds.
using PLXEasingFunction = int64_t (*)(uint32_t elapsed, uint32_t period, int64_t change, uint32_t speedFlag);

class PLXAnimationBase : public IPLXAnimation {
public:
    static constexpr int32_t kSyncStarted = 702;
    static constexpr int32_t kSyncStopped = 703;
    static constexpr int32_t kSyncRepeated = 704;

    PLXAnimationBase(PLXActiveGraphicalObject* target, const PLXAnimationTiming& timing);
    PLXAnimationBase(const PLXAnimationBase& other);
    PLXAnimationBase& operator=(const PLXAnimationBase&) = delete;
    ~PLXAnimationBase() override;

    virtual PLXAnimationBase* Clone() const = 0;
    uint32_t GetKindBits() const override { return m_kindBits; }
    void MarkStopped(uint32_t bits) { m_stoppedBits |= bits & GetKindBits(); }
    virtual void Start();
    uint32_t GetTime() const;
    virtual void AdjustTime(uint32_t& time) const { (void)time; }
    int32_t GetUpdateRate() const { return m_updateRate; }
    // True while it runs (or waits paused); false once ended or never started.
    virtual bool Step(uint32_t now);
    bool Pause();
    bool IsPaused() const { return m_paused; }
    bool Resume();
    // -1 when the animation is now wholly stopped, else 0.
    virtual int32_t Stop(uint32_t bits);
    virtual void BeginReturnPass(uint32_t now);
    virtual void BeginPass(uint32_t now);

    void SetNotifyCallback(PLXActionNotifyCallback* callback) override;
    void SetEasing(int32_t id);
    bool HasPassesLeft() const { return m_passesLeft != 0; }
    uint32_t GetDuration() const { return m_duration; }
    bool GetNotifyOwner() const { return m_notifyOwner; }
    void SetNotifyOwner(bool on) { m_notifyOwner = on; }
    bool IsStarted() const { return m_started; }
    bool IsReversed() const { return m_reversed; }
    int16_t GetPassesLeft() const { return m_passesLeft; }

    // The curve table (PLXEasingCurves); unknown ids fall back to linear (1).
    static PLXEasingFunction FindEasing(int32_t id);

protected:
    bool OnPassEnd(uint32_t now);
    void RestartTiming(uint32_t now);
    // The eased part of change at the time elapsed into the pass, with the
    // period and speed flag of the kinds that honour speed mode or not.
    int64_t Ease(uint32_t elapsed, int64_t change, bool honourSpeed) const;
    void Post(int32_t code);
    // The stop of the kinds that move the offsets on two axes (kind bits 1
    // and 2): each stopped axis leaves the own record, and its bit leaves
    // the kind bits while the other axis still runs.
    void StopOffsetAxes(uint32_t bits, PLXDisplayData& own);

    PLXActiveGraphicalObject* m_target;
    uint32_t m_passStart = 0;
    uint32_t m_pauseStart = 0;
    uint32_t m_duration = 0;
    int32_t m_speed = 0x7FFFFFFF;
    bool m_speedMode = false;
    int32_t m_period = 0;
    bool m_started = false;
    bool m_reversed = false;
    int16_t m_passesLeft = 0;
    int16_t m_passCount = 0;
    int16_t m_endMode = 0;
    int16_t m_absolute = 0;
    PLXEasingFunction m_easing = nullptr;
    int32_t m_easingId = 1;
    int32_t m_overshoot = 0;
    PLXActionNotifyCallback* m_notify = nullptr;
    uint32_t m_stoppedBits = 0;
    uint32_t m_kindBits = 0;
    bool m_notifyOwner = true;
    bool m_paused = false;
    bool m_startReversed = false;
    int32_t m_updateRate = 1000;
};
