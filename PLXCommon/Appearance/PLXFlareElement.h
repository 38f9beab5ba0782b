#pragma once
// A glow around the object.
#include <cstdint>

#include "PLXCommon/Appearance/PLXAppearanceElement.h"

class PLXFlareElement : public PLXAppearanceElement {
public:
    PLXFlareElement() : PLXAppearanceElement(kFlare) {}
    PLXFlareElement(const PLXFlareElement& other) = default;

    void Read(RKFolderFile& file) override;
    PLXAppearanceElement* Clone() const override { return new PLXFlareElement(*this); }
    int32_t GetAlpha() const { return 255 - transparency * 255 / 100; }

    int16_t transparency = 50;
    uint32_t colour = 0x00FFFF;
    int16_t size = 3;
    int16_t softness = 3;
};
