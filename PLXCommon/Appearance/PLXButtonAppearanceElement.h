#pragma once
// The face of a button: flat, themed or a generated raised look.
#include <cstdint>

#include "PLXCommon/Appearance/PLXAppearanceElement.h"

class PLXButtonAppearanceElement : public PLXAppearanceElement {
public:
    PLXButtonAppearanceElement() : PLXAppearanceElement(kButtonFace) {}
    PLXButtonAppearanceElement(const PLXButtonAppearanceElement& other) = default;

    void Read(RKFolderFile& file) override;
    PLXAppearanceElement* Clone() const override { return new PLXButtonAppearanceElement(*this); }

    int32_t kind = 0;
    uint8_t edgeFlag = 1;
    uint32_t faceColour = 0xC0C0C0;
    uint32_t secondColour = 0xFFFFFF;
    uint32_t edgeColour = 0;
    int16_t edgeAlpha = 192;
    int16_t borderWidth = 2;
};
