#pragma once
// The object's shear in a look.
#include <cstdint>

#include "PLXCommon/Appearance/PLXAppearanceElement.h"

class PLXShearAppearance : public PLXAppearanceElement {
public:
    PLXShearAppearance() : PLXAppearanceElement(kShear) {}
    PLXShearAppearance(const PLXShearAppearance& other) = default;

    void Read(RKFolderFile& file) override;
    PLXAppearanceElement* Clone() const override { return new PLXShearAppearance(*this); }

    int16_t shearX = 0;
    int16_t shearY = 0;
};
