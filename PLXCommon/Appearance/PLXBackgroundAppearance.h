#pragma once
// How an object's or a page's area is filled: not at all, with one colour,
// or with a graduated fill of up to nine colours in one of ten shapes.
// Turned into a fill of the fills library on request, and taken back from
// one. Older files give gradients as a style number, converted on reading.
#include <array>
#include <cstdint>

#include "PLXCommon/Appearance/PLXAppearanceElement.h"
#include "rklib2/RKGfxLib2/IRKGfxFill.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKPoint.h"

class PLXBackgroundAppearance : public PLXAppearanceElement {
public:
    enum FillType : int32_t { kNoFill = 0, kColour = 1, kLegacyGradient = 2, kGraduated = 3 };
    static constexpr int32_t kMaxColours = 9;
    // Files from this version on store the shape and the graduated settings.
    static constexpr uint32_t kShapeVersion = 0x5000042;
    // Before this version the concentric shape kept one band and the centre.
    static constexpr uint32_t kCentreVersion = 0x5000044;

    PLXBackgroundAppearance() : PLXBackgroundAppearance(kColour, 0xFFFFFF, 0, 0) {}
    PLXBackgroundAppearance(int32_t fillType, uint32_t colour0, uint32_t colour1, int32_t shape);
    PLXBackgroundAppearance(const PLXBackgroundAppearance& other) = default;

    void Read(RKFolderFile& file) override;
    PLXAppearanceElement* Clone() const override { return new PLXBackgroundAppearance(*this); }
    // Replaces the description by the fill's; no fill gives fill type 0.
    virtual void SetFromFill(IRKGfxFill* fill);
    // A new fill for types 1 and 3; empty for any other type or when the
    // fill cannot be created.
    virtual void CreateFill(RKInterfacePtr<IRKGfxFill>& out) const;
    // The element's fill as the page display takes it (a new one each call).
    RKInterfacePtr<IRKGfxFill> GetFill() const
    {
        RKInterfacePtr<IRKGfxFill> fill;
        CreateFill(fill);
        return fill;
    }

    // Sets type 3, centre (50, 50), flag 0, then the style's settings.
    void ApplyLegacyStyle(int32_t style);

    int32_t fillType;
    int32_t shape;
    std::array<uint32_t, kMaxColours> colours{};
    std::array<int32_t, kMaxColours> positions{};
    int32_t colourCount = 2; // kept within 1..9
    int32_t angle = 0;
    double twist = 0.0;
    int16_t bands = 1;
    double startSize = 0.0;
    RKFloatPoint centre{50.0f, 50.0f};
    uint8_t gradientFlag = 0;
    int16_t transparency = 0; // 0 opaque .. 100 invisible

    // The alpha of a fill: (100 - transparency) * 255 / 100, within 0..255.
    uint8_t GetAlpha() const;
    // The stored default position of colour i of n: i * 255 / (n - 1); 0 for n of 1.
    static int32_t DefaultPosition(int32_t i, int32_t n);
};
