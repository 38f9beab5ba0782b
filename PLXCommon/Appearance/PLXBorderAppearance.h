#pragma once
// The frame of a look: style, sizes, colours, an optional pen description
// drawn along it, and the shape of the mask style.
#include <cstdint>

#include "PLXCommon/Appearance/PLXAppearanceElement.h"
#include "PLXCommon/Resources/PLXResourceIdentifier.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"

class PLXBorderAppearance : public PLXAppearanceElement {
public:
    enum Style : int32_t {
        kNone = 0,
        kPlain = 1,
        kDouble = 2,
        kNeon = 3,
        kEllipse = 4,
        kMask = 5,
        kRaised = 100,
        kSunken = 101,
    };
    // From this version the second colour and bevel alpha follow every style
    // but plain and ellipse; before it only raised and sunken.
    static constexpr uint32_t kExtraFieldsVersion = 0x500001F;

    PLXBorderAppearance() : PLXAppearanceElement(kBorder) {}
    PLXBorderAppearance(const PLXBorderAppearance& other) = default;

    void Read(RKFolderFile& file) override;
    PLXAppearanceElement* Clone() const override { return new PLXBorderAppearance(*this); }
    static bool HasExtraFields(int32_t style, uint32_t version);

    int32_t style = kPlain;
    uint8_t flag = 0;
    int16_t width = 1;
    int16_t secondSize = 0;
    uint32_t colour = 0;
    uint32_t secondColour = 0;
    int16_t bevelAlpha = 0;
    int32_t edges = 15;
    // The pen description (a vector pen made by class id), shared by copies;
    // empty when none is stored or it could not be made or read.
    RKInterfacePtr<IRKUnknown> pen;
    PLXResourceIdentifier shapeName;
};
