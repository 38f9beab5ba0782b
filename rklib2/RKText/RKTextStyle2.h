#pragma once
// The style snapshot of one run: measures the box of a single glyph and
// renders a single glyph into an alpha surface.
#include <cstdint>

#include "rklib2/RKText/IRKTextStyle2.h"
#include "rklib2/RKUtil2/RKUnknown.h"

class IRKTextTransform;

class RKTextStyle2 : public RKUnknown, public virtual IRKTextStyle2, public virtual IRKTextStyle2Access {
public:
    RKTextStyle2() = default;
    ~RKTextStyle2() override;

    // The class table's creator: the IRKUnknown part with one reference.
    static IRKUnknown* Create(void* argument);

    bool QueryInterface(RKREFIID iid, void** out) override;

    void CopyFrom(IRKTextItem2* item) override;
    void RenderGlyph(RKInterfacePtr<IRKAlphaSurface> surface, const uint16_t* code, const RKMatrix4x4* matrix,
                     const RKFloatPoint* centre) override;
    void GetGlyphBox(const uint16_t* code, RKFloatRect& out) override;

    RKInterfacePtr<IRKTextFont> GetFont() override;
    void GetStyleFlags(uint8_t* bold, uint8_t* italic, uint8_t* outline, int16_t* baselineMode) override;
    float GetSize() override { return m_size; }

    // Setting the snapshot directly (the converter and the tests do).
    void SetValues(IRKTextFont* font, float size, float widthScale, uint8_t bold, uint8_t italic, uint8_t outline,
                   int16_t baselineMode, int32_t resolution, uint8_t renderQuality, IRKTextTransform* transform);
    IRKTextTransform* GetTransform() const { return m_transform.Get(); }

    // Brings the transform in line with the snapshot (as a run's UpdateFont).
    void UpdateTransform();

private:
    // Files the transform with the font's manager and makes it the set the
    // drawing module draws with.
    void FileAndSelectTransform();

    RKInterfacePtr<IRKTextFont> m_font;
    float m_size = 0.0f;
    float m_widthScale = 0.0f;
    uint8_t m_bold = 0;
    uint8_t m_italic = 0;
    uint8_t m_outline = 0;
    int16_t m_baselineMode = 0;
    int32_t m_resolution = 0;
    uint8_t m_renderQuality = 0;
    RKInterfacePtr<IRKTextTransform> m_transform;
};
