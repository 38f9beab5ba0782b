#pragma once
// A fade mask over the look: a ramp of one of six shapes, or a picture.
#include <cstdint>

#include "PLXCommon/Appearance/PLXAppearanceElement.h"

#include "PLXCommon/Resources/PLXResourceIdentifier.h"

class PLXAlphaElement : public PLXAppearanceElement {
public:
    PLXAlphaElement() : PLXAppearanceElement(kAlpha) {}
    PLXAlphaElement(const PLXAlphaElement& other) = default;

    void Read(RKFolderFile& file) override;
    PLXAppearanceElement* Clone() const override { return new PLXAlphaElement(*this); }
    static constexpr int32_t kFromResource = 100;

    int32_t kind = 5;
    int32_t startLevel = 0;
    int32_t endLevel = 255;
    PLXResourceIdentifier source;
    uint8_t sourceFlag = 0;
};
