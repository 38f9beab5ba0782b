#pragma once
// A chain of buffers shown in turn: each frame's redraw area is widened by
// the changes the current back buffer has not seen.
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"

class RKGfxRectSet;

inline constexpr RKGUID IID_IRKDXFlipSurface = RKMakeGUID("{82E4E732-1258-445B-ACEA-FE1E05383332}");

class IRKDXFlipSurface : public virtual IRKUnknown {
public:
    virtual void PrepareFrame(RKGfxRectSet& set) = 0;
    virtual void Flip() = 0;
    virtual int32_t GetBufferCount() = 0;

protected:
    ~IRKDXFlipSurface() = default;
};
