#pragma once
// The alpha fill's own operations: which edit of the alpha plane it makes.
#include <cstdint>

#include "rklib2/RKGfxLib2/IRKGfxFill.h"

inline constexpr RKGUID IID_IRKGfxFillAlpha = RKMakeGUID("{BECC1A0D-50E1-47A3-B227-6EA8F481E090}");
inline constexpr RKGUID IID_IRKGfxBrushAlpha = RKMakeGUID("{8473799D-CAEB-4C94-8E85-FBD6EE7D97A3}");

// Modes of the alpha fill.
enum : int32_t {
    RK_ALPHA_FILL_ADD = 0,
    RK_ALPHA_FILL_REPLACE = 1,
    RK_ALPHA_FILL_COMBINE = 4,
};
// Sub-modes of the combine mode.
enum : int32_t {
    RK_ALPHA_FILL_INTERSECT = 0,
    RK_ALPHA_FILL_THRESHOLD = 1,
};

class IRKGfxFillAlpha : public virtual IRKUnknown {
public:
    // Stores the sub-mode and switches to the combine mode.
    virtual void SetSubMode(const int32_t& subMode) = 0;
    virtual int32_t& GetSubMode() = 0;
    virtual void SetThresholds(int32_t low, int32_t high) = 0;
    virtual void SetFlip(uint8_t flip) = 0;
    virtual void SetWholeArea(uint8_t wholeArea) = 0;

protected:
    ~IRKGfxFillAlpha() = default;
};
