#pragma once
// The object's deformation (perspective) in a look.
#include <cstdint>

#include "PLXCommon/Appearance/PLXAppearanceElement.h"

class PLXDeformAppearance : public PLXAppearanceElement {
public:
    PLXDeformAppearance() : PLXAppearanceElement(kDeform) {}
    PLXDeformAppearance(const PLXDeformAppearance& other) = default;

    void Read(RKFolderFile& file) override;
    PLXAppearanceElement* Clone() const override { return new PLXDeformAppearance(*this); }

    int16_t deformX = 0;
    int16_t deformY = 0;
};
