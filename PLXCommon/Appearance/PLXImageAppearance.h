#pragma once
// The picture of a look: its resource and how it is fetched and drawn.
#include <cstdint>

#include "PLXCommon/Appearance/PLXAppearanceElement.h"

#include "PLXCommon/Resources/PLXImageSettings.h"
#include "PLXCommon/Resources/PLXResourceIdentifier.h"

class PLXImageAppearance : public PLXAppearanceElement {
public:
    PLXImageAppearance() : PLXAppearanceElement(kImage) {}
    PLXImageAppearance(const PLXImageAppearance& other) = default;

    void Read(RKFolderFile& file) override;
    PLXAppearanceElement* Clone() const override { return new PLXImageAppearance(*this); }

    PLXResourceIdentifier image;
    PLXImageSettings request;
    int32_t requestLastWord = 0;
};
