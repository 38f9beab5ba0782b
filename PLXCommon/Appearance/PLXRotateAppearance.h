#pragma once
// The object's rotation in a look, in radians.
#include <cstdint>

#include "PLXCommon/Appearance/PLXAppearanceElement.h"

class PLXRotateAppearance : public PLXAppearanceElement {
public:
    PLXRotateAppearance() : PLXAppearanceElement(kRotate) {}
    PLXRotateAppearance(const PLXRotateAppearance& other) = default;

    void Read(RKFolderFile& file) override;
    PLXAppearanceElement* Clone() const override { return new PLXRotateAppearance(*this); }
    static constexpr uint32_t kRadiansVersion = 0x5000012;

    float angle = 0.0f;
};
