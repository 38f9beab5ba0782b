#pragma once
// The object's stretch in a look, in thousandths.
#include <cstdint>

#include "PLXCommon/Appearance/PLXAppearanceElement.h"

class PLXStretchAppearance : public PLXAppearanceElement {
public:
    PLXStretchAppearance() : PLXAppearanceElement(kStretch) {}
    PLXStretchAppearance(const PLXStretchAppearance& other) = default;

    void Read(RKFolderFile& file) override;
    PLXAppearanceElement* Clone() const override { return new PLXStretchAppearance(*this); }

    int16_t stretchX = 1000;
    int16_t stretchY = 1000;
};
