#pragma once
// What a frame asks of the frame set it is one of: whether it is the frame
// shown now, and to be switched to (the action's completion told when the
// switch has ended; an optional transition to play).
class PLXActionNotifyCallback;
class PLXFrame;
class PLXTransition;

class IPLXFrameSet {
public:
    virtual bool IsCurrentFrame(PLXFrame* frame) = 0;
    virtual void SwitchTo(PLXFrame* frame, PLXActionNotifyCallback* completion, PLXTransition* transition) = 0;

protected:
    ~IPLXFrameSet() = default;
};
