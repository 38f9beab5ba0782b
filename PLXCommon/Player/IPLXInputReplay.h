#pragma once
#include <cstdint>

// What a view that replays recorded input gives the recorder.
class IPLXInputReplay {
public:
    // Replays what is due at the time; due comes in as 1 and goes out as the
    // view's next due time (0xFFFFFFFF: nothing more).
    virtual void ReplayInput(uint32_t time, uint32_t& due) = 0;

protected:
    ~IPLXInputReplay() = default;
};
