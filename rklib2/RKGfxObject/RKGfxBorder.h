#pragma once
// The drawable that frames an object: plain or double lines, bevels, a
// gradient ("neon") frame, an ellipse, a pen-stroked frame, or pieces taken
// from a vector image. It also shapes the framed area: unless told not to,
// every draw cuts the target's alpha plane to its outline.
#include <cstdint>
#include <vector>

#include "rklib2/RKGfxLib2/IRKGfxFillColour.h"
#include "rklib2/RKGfxLib2/IRKGfxFillGraduated.h"
#include "rklib2/RKGfxObject/IRKGfxEffectDrawables.h"
#include "rklib2/RKGfxObject/RKGfxObject.h"
#include "rklib2/RKGfxUtil/RKGfxObjectRect.h"
#include "rklib2/RKUtil2/RKFloatRect.h"
#include "rklib2/RKVector/IRKPolygonCreator.h"

class RKGfxBorder : public RKGfxObject, public virtual IRKGfxBorder {
public:
    enum : int32_t {
        kNone = 0,
        kPlain = 1,
        kDouble = 2,
        kNeon = 3,
        kEllipse = 4,
        kMask = 5,
        kPen = 6,
        kRaised = 100,
        kSunken = 101,
    };

    RKGfxBorder();
    ~RKGfxBorder() override;

    bool QueryInterface(RKREFIID iid, void** out) override;

    // IRKGfxBorder
    void SetBorder(const int32_t& style, int32_t rounded, const float& width, const float& radius, uint32_t colour1,
                   uint32_t colour2, int16_t opacity, bool noMask, int32_t sideMask) override;
    void SetVectorImage(IRKGfxVectorImage* image) override;
    bool IsShaped() override;
    void SetPen(IRKVectorPenProperties* pen) override;
    void GetShape(std::vector<RKVectorImageElement>** elements, RKVectorImageElement** outline,
                  RKFloatRect area) override;

    void UpdateDrawState(RKGfxDrawContextState& state) override;

    // A width or radius setting in pixels: negative settings are relative
    // (3 to 20 pixels), others are held to 0..limit.
    static float ClampSize(float value, float limit);

    int32_t GetStyle() const { return m_style; }
    int16_t GetOpacity() const { return m_opacity; }
    bool IsThick() const { return m_thick; }
    float GetWidth() const { return m_width; }
    float GetRadius() const { return m_radius; }
    const RKFloatPoint& GetHalfSize() const { return m_halfSize; }
    const std::vector<RKVectorImageElement>& GetElements() const { return m_elements; }
    const RKVectorImageElement& GetOutline() const { return m_outline; }
    IRKGfxFillGraduated* GetGradientFill() const { return m_gradientFill.Get(); }
    // The rectangle the border leaves wholly inside its outline, in target
    // coordinates; false for the mask style.
    bool GetInnerRect(RKRect& out);

protected:
    void DrawRequest(IRKGfxDrawTarget* target, const RKGfxTransformChain& chain,
                     const RKGfxDrawRequest& request) override;

private:
    void ComputeSizes(RKFloatRect& area, float& width, float* radius);
    void Build();
    void BuildOutline();
    void ClearElements()
    {
        m_elements.clear();
        m_builtValid = false;
    }
    void DrawMask(IRKGfxDrawTarget* target, const RKGfxTransformChain& chain, const RKGfxDrawRequest& request);
    void DrawElements(IRKGfxDrawTarget* target, const RKGfxTransformChain& chain, const RKGfxDrawRequest& request);
    void BuildPlain();
    void BuildDouble();
    void BuildEllipse();
    void BuildBevel();
    void BuildPen();
    void DrawNeon(IRKGfxDrawTarget* target, const RKGfxTransformChain& chain, const RKGfxDrawRequest& request);
    // The design box of the element styles.
    RKFloatRect DesignBox(float shrink) const;
    // An element with a new polygon and a brush of the fill.
    RKVectorImageElement NewElement(IRKGfxFillColour* colour);
    // The design space mapped onto the area.
    RKMatrix4x4 Placement(const RKFloatRect& area) const;

    int32_t m_style = kNone;
    int32_t m_rounded = 0;
    float m_widthSetting = 0.0f;
    float m_radiusSetting = 0.0f;
    int16_t m_opacity = 255;
    bool m_noMask = false;
    bool m_thick = false;
    int32_t m_sideMask = kRKSideAll;
    RKInterfacePtr<IRKGfxFillColour> m_primaryFill;
    RKInterfacePtr<IRKGfxFillColour> m_secondaryFill;
    RKInterfacePtr<IRKGfxFillGraduated> m_gradientFill;
    std::vector<RKVectorImageElement> m_elements;
    RKVectorImageElement m_outline;
    RKInterfacePtr<IRKPolygonCreator> m_shapeBuilder;
    RKInterfacePtr<IRKVectorPenProperties> m_penSource;
    float m_width = 0.0f;
    float m_radius = 0.0f;
    RKFloatRect m_bounds;
    RKFloatPoint m_halfSize{0.0f, 0.0f};
    RKGfxObjectRect m_workArea;
    // What the pieces and the outline were last built from: while it stands,
    // a draw uses them as they are.
    struct BuildKey {
        int32_t style, rounded, sideMask, thick, opacity;
        float width, radius, halfX, halfY;
    };
    BuildKey m_builtKey{};
    bool m_builtValid = false;
    // What the mask style hands out: scaled copies of its pieces.
    std::vector<RKVectorImageElement> m_shapeElements;
    RKVectorImageElement m_shapeOutline;
};

IRKUnknown* RKCreateGfxBorder(void* argument);
