#pragma once
// What a style snapshot copies from a run: the run classes give their
// values through this (the run interface has no getters for all of them).
#include <cstdint>

#include "rklib2/RKUtil2/RKInterfacePtr.h"

class IRKTextFont;
class IRKTextTransform;

struct RKTextStyleValues {
    RKInterfacePtr<IRKTextFont> font;
    float size = 0.0f; // the effective size: point size x scale
    float widthScale = 0.0f;
    uint8_t bold = 0;
    uint8_t italic = 0;
    uint8_t outline = 0;
    int16_t baselineMode = 0;
    int32_t resolution = 0;
    uint8_t renderQuality = 0;
    RKInterfacePtr<IRKTextTransform> transform;
};

class RKTextStyleSource {
public:
    virtual void GetStyleValues(RKTextStyleValues& out) = 0;

protected:
    ~RKTextStyleSource() = default;
};
