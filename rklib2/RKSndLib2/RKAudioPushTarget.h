#pragma once
// The consumer of a source that decodes in the background: the source calls
// Notify from its decoding context when a block is ready or decoding ended.
class RKAudioPushTarget {
public:
    virtual void Notify() = 0;

protected:
    ~RKAudioPushTarget() = default;
};
