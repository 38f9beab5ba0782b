#pragma once
// A stack of frames of which exactly one is shown: requests and scripts move
// to the next, previous, first, last, a numbered or a random frame; timed
// play moves on by itself. The frames' hide and show transitions animate a
// change, blocking or stepped over update ticks.
#include <cstdint>
#include <memory>

#include "PLXCommon/Objects/IPLXFrameSet.h"
#include "PLXCommon/Objects/PLXActiveGraphicalObject.h"

class PLXFrame;
class PLXRandomOrder;

class PLXFrameSet : public PLXActiveGraphicalObject, public IPLXFrameSet {
public:
    static constexpr uint32_t kActiveVersion = 0x5000000; // below: hot-spot properties
    static constexpr int32_t kPrototypeIndex = 19;
    enum : int32_t { kNoTransition = 0, kShowRunning = 1, kHideRunning = 2 };
    enum : int32_t {
        kForward = 2300, kBackward = 2301, kToLast = 2302, kToFirst = 2303, kToNumber = 2304, kToRandom = 2305,
        kPlay = 2306, kStop = 2307,
    };
    static const PLXScriptMethodEntry MethodTable[];

    class PLXFrameSetProperties : public PLXActiveGraphicalObject::PLXActiveGraphicalObjectProperties {
    public:
        PLXFrameSetProperties() = default;
        PLXFrameSetProperties(const PLXFrameSetProperties& other);
        void Read(RKFolderFile& file) override;
        void CopyFrom(const PLXObjectProperties& other) override;
        PLXObjectProperties* Clone() const override { return new PLXFrameSetProperties(*this); }

        uint8_t autoPlay = 0;
        int32_t repeatCount = -1;
        int32_t interval = 500;
        uint32_t loopMode = 2;
    };

    explicit PLXFrameSet(const PLXObjectCode& code);
    PLXFrameSet(const PLXFrameSet& other);
    ~PLXFrameSet() override;

    int32_t ReceiveAction(PLXObjectAction* action, PLXViewContext* context) override;
    bool MatchesChildClass(const PLXObjectCode& code) override;
    void Attach(PLXRecursiveObjectContainer* pageInstance, int32_t flag) override;
    void Detach(PLXRecursiveObjectContainer* pageInstance) override;
    void Start() override;
    void OnRectChanged(const RKRect& rect, bool redraw) override;
    void FinishShow() override;
    void ShowCompleted() override;
    bool UpdateScheduled(uint32_t time, uint32_t& next) override;
    void OnUpdate(uint32_t now, bool& moreTicks) override;
    PLXScriptPrototypeObject* CreatePrototype() override;
    int32_t GetPrototypeIndex() const override { return kPrototypeIndex; }

    // IPLXFrameSet.
    bool IsCurrentFrame(PLXFrame* frame) override { return frame && frame == m_current; }
    void SwitchTo(PLXFrame* frame, PLXActionNotifyCallback* notify, PLXTransition* record) override;

    void Forward();
    void Backward();
    void SelectPosition(int32_t position);
    void ToRandom();
    void Play();
    void Stop();

    PLXFrame* GetCurrentFrame() const { return m_current; }
    bool IsPlaying() const { return m_playing; }
    int32_t GetRepeatsLeft() const { return m_repeatsLeft; }
    int32_t GetTransitionState() const { return m_transitionState; }
    int32_t GetChildCount();
    PLXFrameSetProperties* GetFrameSetProperties()
    {
        return dynamic_cast<PLXFrameSetProperties*>(GetProperties());
    }

private:
    // The child one step from the current frame, wrapping under the repeats rule.
    void Step(bool forward);
    void ShowFrame(PLXFrame* frame, PLXActionNotifyCallback* notify, bool pictureChanged, PLXTransition* record);
    // The frames from the last child to the first, marked as frames of a set.
    void MarkFrames(bool showFirst);
    bool InRunView();
    // The current frame's place among the children, or -1.
    int32_t CurrentIndex();
    static PLXTransition* FrameTransition(PLXFrame* frame, int32_t key);
    static void TellComplete(PLXActionNotifyCallback* notify);
    void HoldPending(PLXActionNotifyCallback* notify);
    void CompletePending();

    std::unique_ptr<PLXRandomOrder> m_random;
    PLXFrame* m_current = nullptr;
    PLXFrame* m_target = nullptr;
    int32_t m_currentIndex = -1;
    bool m_playing = false;
    uint32_t m_nextSwitch = 0xFFFFFFFFu;
    int32_t m_repeatsLeft = -1;
    int32_t m_transitionState = kNoTransition;
    PLXActionNotifyCallback* m_pendingNotify = nullptr;
};
