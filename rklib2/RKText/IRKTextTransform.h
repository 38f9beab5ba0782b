#pragma once
// One font at one size and style: the 2x2 matrix from font units to output
// pixels, registered with the drawing module as a set of type attributes.
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKRect.h"

class IRKDrawText;
class RKMatrix3x3;
class RKMatrix4x4;
struct RKDrawGlyphRecord;

inline constexpr RKGUID IID_IRKTextTransform = RKMakeGUID("{A6AEE542-8215-4A88-866D-00FD69739A33}");

class IRKTextTransform : public virtual IRKUnknown {
public:
    // Setters mark the transform changed; Recompute or registering brings
    // the matrix up to date.
    virtual void SetResolution(const int16_t* dpi) = 0;
    virtual void SetSize(const float* points) = 0;
    virtual void SetWeight(const int16_t* weight) = 0;
    virtual void SetWidthScale(const float* scale) = 0;
    virtual void SetReserved(const float* value) = 0;
    virtual void SetScale(const float* x, const float* y) = 0;
    virtual void SetShear(const float* x, const float* y) = 0;
    virtual void SetOutlineOn(int32_t unused) = 0;
    virtual bool IsOutline() = 0;
    virtual void SetOutlineOff() = 0;
    virtual void ClearSlant() = 0;
    virtual void SetSlant(const float* slant) = 0;
    virtual bool HasSlant() = 0;
    virtual float GetSlant() = 0;
    virtual int16_t GetWeight() = 0;
    // The point size.
    virtual float GetSize() = 0;
    virtual float GetWidthScale() = 0;
    virtual int32_t MeasureTextW(const int32_t* flag, const int32_t* extra, const char16_t* text, RKRect& out) = 0;
    virtual int32_t MeasureText(const int32_t* flag, const int32_t* extra, const char* text, RKRect& out) = 0;
    // The glyph's advance in font units (0 without a glyph); the record
    // goes to the out pointer (null without a glyph).
    virtual int16_t GetAdvance(int16_t code, const RKDrawGlyphRecord** record) = 0;
    // The advance, and the glyph box in font units (y up); nothing filled
    // and 0 without a glyph.
    virtual int16_t GetCharacterBox(int16_t code, int32_t* xMin, int32_t* yMin, int32_t* xMax, int32_t* yMax) = 0;
    virtual void MultiplyByHorizontalScale(float* value) = 0;
    virtual void MultiplyBySizeFactor(float* value) = 0;
    virtual void DivideByHorizontalScale(float* value) = 0;
    virtual void MultiplyByVerticalScale(float* value) = 0;
    virtual void DivideByVerticalScale(float* value) = 0;
    // True when the matrix changed.
    virtual bool SetOuterMatrix(const RKMatrix4x4* matrix) = 0;
    virtual bool CombineMatrix(const RKMatrix3x3& matrix) = 0;
    virtual void TransformPoint(float* x, float* y) = 0;
    // The same in single precision (the form for processors with 3DNow!).
    virtual void TransformPoint3DNow(float* x, float* y) = 0;
    virtual int16_t GetOutlineExtra() = 0;
    virtual float GetDrawOffsetX() = 0;
    virtual float GetDrawOffsetY() = 0;
    // m00, m01, m10, m11.
    virtual const double* GetMatrix() = 0;
    virtual IRKDrawText* GetDrawText() = 0; // reference added
    virtual void PointsToPixels(float* value) = 0;
    virtual void PixelsToPoints(float* value) = 0;
    // True when the matrix changed.
    virtual bool Recompute() = 0;
    // Null unless an outer matrix is in force.
    virtual const RKMatrix3x3* GetOuterMatrix() = 0;
    virtual bool IsSelectedInDrawText() = 0;

protected:
    ~IRKTextTransform() = default;
};
