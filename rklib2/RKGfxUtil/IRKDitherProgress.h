#pragma once
// What a long bitmap conversion reports its progress to.
#include <cstdint>

class IRKDitherProgress {
public:
    virtual void SetRange(int32_t low, int32_t high) = 0;
    virtual void SetPosition(int32_t position) = 0;

protected:
    ~IRKDitherProgress() = default;
};
