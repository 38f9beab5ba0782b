#pragma once
// A relief texture over the look, from an image or video resource.
#include <cstdint>

#include "PLXCommon/Appearance/PLXAppearanceElement.h"

#include "PLXCommon/Resources/PLXResourceIdentifier.h"

class PLXTextureElement : public PLXAppearanceElement {
public:
    PLXTextureElement() : PLXAppearanceElement(kTexture) {}
    PLXTextureElement(const PLXTextureElement& other) = default;

    void Read(RKFolderFile& file) override;
    PLXAppearanceElement* Clone() const override { return new PLXTextureElement(*this); }
    // The relief depth the drawable takes: tenths, negated when inverted.
    float GetSignedDepth() const { return invert ? -(depth * 0.1f) : depth * 0.1f; }

    PLXResourceIdentifier image;
    uint8_t imageFlag = 1;
    uint8_t depth = 10;
    uint8_t invert = 0;
};
