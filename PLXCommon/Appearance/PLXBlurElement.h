#pragma once
// A blur over the object.
#include <cstdint>

#include "PLXCommon/Appearance/PLXAppearanceElement.h"

class PLXBlurElement : public PLXAppearanceElement {
public:
    PLXBlurElement() : PLXAppearanceElement(kBlur) {}
    PLXBlurElement(const PLXBlurElement& other) = default;

    void Read(RKFolderFile& file) override;
    PLXAppearanceElement* Clone() const override { return new PLXBlurElement(*this); }
    // Both amounts at 0 or below: the blur is removed instead of drawn.
    bool RemovesBlur() const { return horizontal <= 0 && vertical <= 0; }

    int32_t horizontal = 5;
    int32_t vertical = 5;
    int32_t passes = 2;
};
