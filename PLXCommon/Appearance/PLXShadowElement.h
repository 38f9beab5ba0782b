#pragma once
// A shadow cast by the object.
#include <cstdint>

#include "PLXCommon/Appearance/PLXAppearanceElement.h"

class PLXShadowElement : public PLXAppearanceElement {
public:
    PLXShadowElement() : PLXAppearanceElement(kShadow) {}
    PLXShadowElement(const PLXShadowElement& other) = default;

    void Read(RKFolderFile& file) override;
    PLXAppearanceElement* Clone() const override { return new PLXShadowElement(*this); }
    static constexpr int32_t kSoft = 2;
    // The drawable's alpha: soft shadows from the transparency, others opaque.
    int32_t GetAlpha() const { return kind == kSoft ? 255 - transparency * 255 / 100 : 255; }

    int32_t kind = 2;
    int16_t transparency = 75;
    uint32_t colour = 0;
    int16_t distance = 10;
    int16_t softness = 2;
    int32_t direction = 2;
};
