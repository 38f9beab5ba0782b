#pragma once
// Picks the lane (MMX-style) or the plain routine forms for a scope through
// the feature word, and puts the word back after.
#include "rklib2/RKUtil2/RKCpuFeatures.h"

class LaneFormScope {
public:
    explicit LaneFormScope(bool lanes) : m_saved(RKCpuGetFeatures())
    {
        if (lanes)
            RKCpuSetFeatures(RK_CPU_MMX);
        else
            RKCpuClearFeatures(RK_CPU_MMX);
    }
    ~LaneFormScope()
    {
        RKCpuClearFeatures(RK_CPU_ALL_FEATURES);
        RKCpuSetFeatures(m_saved);
    }
    LaneFormScope(const LaneFormScope&) = delete;
    LaneFormScope& operator=(const LaneFormScope&) = delete;

private:
    uint32_t m_saved;
};
