#pragma once
// The object's transparency in a look, handed to its display data.
#include <cstdint>

#include "PLXCommon/Appearance/PLXAppearanceElement.h"

class PLXTransparencyElement : public PLXAppearanceElement {
public:
    PLXTransparencyElement() : PLXAppearanceElement(kTransparency) {}
    PLXTransparencyElement(const PLXTransparencyElement& other) = default;

    void Read(RKFolderFile& file) override;
    PLXAppearanceElement* Clone() const override { return new PLXTransparencyElement(*this); }
    static constexpr uint32_t kLevelVersion = 0x5000021;

    int32_t level = 128;
};
