#pragma once
// Told by a video stream; the video object switches its updates on when
// told with false.
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"

inline constexpr RKGUID IID_IRKVideoStreamCallback = RKMakeGUID("{8E2B4D61-7C3A-4E05-B1F9-5A6D0C2E9B47}");

class IRKVideoStreamCallback : public virtual IRKUnknown {
public:
    virtual void Notify(int32_t value, bool flag) = 0;

protected:
    ~IRKVideoStreamCallback() = default;
};
