#pragma once
// The text transform: point size, resolution, width scale, slant, stroke
// weight or outline mode, scale and shear, and an optional outer matrix,
// kept as the 2x2 matrix from font units to output pixels. Its draw-object
// id is the id of its type attributes in the drawing module.
#include <cstdint>

#include "rklib2/RKText/IRKTextTransform.h"
#include "rklib2/RKText/RKMatrix3x3.h"
#include "rklib2/RKUtil2/RKDrawObject.h"

class RKTextTransform : public RKDrawObject, public virtual IRKTextTransform {
public:
    // Not counted: the font that owns the manager that made the transform
    // holds the drawing module.
    RKTextTransform(int16_t fontId, uint16_t unitsPerEm, int16_t dpi, IRKDrawText* drawText);
    ~RKTextTransform() override;

    bool QueryInterface(RKREFIID iid, void** out) override;

    // Own operations used by outline mode.
    virtual void GetOutlineExtraForSize();
    virtual void GetOutlineOffsets();
    virtual void SetOutlineWeight();
    virtual void UpdateOutlineCompensation();

    // Draw object: registering the attributes, equality, selecting.
    void ClearModified() override;
    bool IsEqual(IRKDrawObject* other) override;
    void SetModified() override { RKDrawObject::SetModified(); }
    IRKDrawObject* Select() override;

    void SetResolution(const int16_t* dpi) override;
    void SetSize(const float* points) override;
    void SetWeight(const int16_t* weight) override;
    void SetWidthScale(const float* scale) override;
    void SetReserved(const float* value) override;
    void SetScale(const float* x, const float* y) override;
    void SetShear(const float* x, const float* y) override;
    void SetOutlineOn(int32_t unused) override;
    bool IsOutline() override { return m_weight < 0; }
    void SetOutlineOff() override;
    void ClearSlant() override;
    void SetSlant(const float* slant) override;
    bool HasSlant() override { return m_slant != 0.0f; }
    float GetSlant() override { return m_slant; }
    int16_t GetWeight() override { return m_weight; }
    float GetSize() override;
    float GetWidthScale() override { return m_widthScale; }
    int32_t MeasureTextW(const int32_t* flag, const int32_t* extra, const char16_t* text, RKRect& out) override;
    int32_t MeasureText(const int32_t* flag, const int32_t* extra, const char* text, RKRect& out) override;
    int16_t GetAdvance(int16_t code, const RKDrawGlyphRecord** record) override;
    int16_t GetCharacterBox(int16_t code, int32_t* xMin, int32_t* yMin, int32_t* xMax, int32_t* yMax) override;
    void MultiplyByHorizontalScale(float* value) override { *value *= m_horizontalScale; }
    void MultiplyBySizeFactor(float* value) override { *value *= m_size; }
    void DivideByHorizontalScale(float* value) override;
    void MultiplyByVerticalScale(float* value) override { *value *= m_verticalScale; }
    void DivideByVerticalScale(float* value) override;
    bool SetOuterMatrix(const RKMatrix4x4* matrix) override;
    bool CombineMatrix(const RKMatrix3x3& matrix) override;
    void TransformPoint(float* x, float* y) override;
    void TransformPoint3DNow(float* x, float* y) override;
    int16_t GetOutlineExtra() override { return m_outlineExtra; }
    float GetDrawOffsetX() override { return m_drawOffsetX; }
    float GetDrawOffsetY() override { return m_drawOffsetY; }
    const double* GetMatrix() override { return m_matrix; }
    IRKDrawText* GetDrawText() override;
    void PointsToPixels(float* value) override;
    void PixelsToPoints(float* value) override;
    bool Recompute() override;
    const RKMatrix3x3* GetOuterMatrix() override { return m_hasOuterMatrix ? &m_outerMatrix : nullptr; }
    bool IsSelectedInDrawText() override;

    int16_t GetFontId() const { return m_fontId; }
    uint16_t GetUnitsPerEm() const { return m_unitsPerEm; }
    float GetPixelSize() const { return m_size; }
    float GetVerticalCompensation() const { return m_verticalCompensation; }
    float GetOutlineOffsetY() const { return m_outlineOffsetY; }
    float GetHorizontalScale() const { return m_horizontalScale; }
    float GetVerticalScale() const { return m_verticalScale; }

private:
    // Steps 3 to 5 of the outer matrix: p = outer x t against the matrix.
    bool ApplyOuter(const RKMatrix3x3& outer);
    // The weight handed to the drawing module (see the source).
    int16_t AttributeWeight();

    int16_t m_fontId;
    int16_t m_weight = 0;
    uint16_t m_unitsPerEm;
    float m_slant = 0.0f;
    float m_sizeFactor;
    float m_size;
    float m_reserved = 0.0f;
    float m_shearX = 0.0f;
    float m_shearY = 0.0f;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    float m_widthScale = 1.0f;
    double m_matrix[4] = {0.0, 0.0, 0.0, 0.0};
    IRKDrawText* m_drawText;
    RKMatrix3x3 m_outerMatrix;
    uint8_t m_hasOuterMatrix = 0;
    int16_t m_outlineExtra = 0;
    float m_outlineOffsetY = 0.0f;
    float m_outlineOffsetX = 0.0f;
    float m_verticalCompensation = 1.0f;
    float m_horizontalScale;
    float m_verticalScale;
    float m_drawOffsetX = 0.0f;
    float m_drawOffsetY = 0.0f;
};
