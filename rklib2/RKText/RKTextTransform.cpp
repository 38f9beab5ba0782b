#include "rklib2/RKText/RKTextTransform.h"

#include <cmath>
#include <limits>

#include "draw/IRKDraw.h"
#include "rklib2/RKUtil2/RKMatrix4x4.h"

namespace RKTextTransformDetail {

int16_t SaturateInt16(double value)
{
    if (!(value == value))
        return 0;
    if (value >= 32767.0)
        return 32767;
    if (value <= -32768.0)
        return -32768;
    return int16_t(value);
}

// The smallest size whose outline extra, sqrt(16 / size), still fits 16 bits.
constexpr double kSmallestOutlineSize = 16.0 / (32767.0 * 32767.0);

} // namespace RKTextTransformDetail

using namespace RKTextTransformDetail;

RKTextTransform::RKTextTransform(int16_t fontId, uint16_t unitsPerEm, int16_t dpi, IRKDrawText* drawText)
    : m_fontId(fontId), m_unitsPerEm(unitsPerEm), m_drawText(drawText)
{
    // A font without units per em (it failed to load) measures empty
    // instead of dividing by zero.
    m_sizeFactor = unitsPerEm ? float(dpi) / (float(unitsPerEm) * 72.0f) : 0.0f;
    m_size = m_sizeFactor * 12.0f;
    m_horizontalScale = m_size;
    m_verticalScale = m_size;
}

RKTextTransform::~RKTextTransform()
{
    int16_t id = GetId();
    if (id != -1 && m_drawText)
        m_drawText->RemoveAttributes(&id);
}

bool RKTextTransform::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKTextTransform))
        return Answer(static_cast<IRKTextTransform*>(this), out);
    return RKDrawObject::QueryInterface(iid, out);
}

// ---- outline mode ----

void RKTextTransform::SetOutlineWeight()
{
    m_weight = SaturateInt16(-std::trunc(double(m_size) * 5000.0));
}

void RKTextTransform::GetOutlineExtraForSize()
{
    // A size of 0 (or one so small the root leaves 16 bits) saturates.
    double size = m_size;
    if (!(size >= kSmallestOutlineSize))
        size = kSmallestOutlineSize;
    m_outlineExtra = SaturateInt16(std::trunc(std::sqrt(16.0 / size)));
}

void RKTextTransform::GetOutlineOffsets()
{
    m_outlineOffsetX = 0.0f;
    m_outlineOffsetY = float(std::floor(-double(m_weight) / 200.0 + 0.5));
}

void RKTextTransform::UpdateOutlineCompensation()
{
    float whole = float(m_unitsPerEm) * m_size;
    m_verticalCompensation = whole != 0.0f ? (whole - 2.0f * m_outlineOffsetY) / whole : 1.0f;
    m_hasOuterMatrix = 0;
}

void RKTextTransform::SetOutlineOn(int32_t)
{
    SetOutlineWeight();
    GetOutlineExtraForSize();
    m_outlineOffsetX = 0.0f;
    m_outlineOffsetY = 0.0f;
    GetOutlineOffsets();
    UpdateOutlineCompensation();
    SetModified();
}

void RKTextTransform::SetOutlineOff()
{
    if (m_weight < 0) {
        m_weight = 0;
        m_outlineExtra = 0;
        m_outlineOffsetX = 0.0f;
        m_outlineOffsetY = 0.0f;
        m_verticalCompensation = 1.0f;
    }
    SetModified();
}

// ---- setters ----

void RKTextTransform::SetResolution(const int16_t* dpi)
{
    float points = GetSize();
    m_sizeFactor = m_unitsPerEm ? float(*dpi) / (float(m_unitsPerEm) * 72.0f) : 0.0f;
    m_size = points * m_sizeFactor;
    SetModified();
}

void RKTextTransform::SetSize(const float* points)
{
    m_size = *points * m_sizeFactor;
    SetModified();
}

void RKTextTransform::SetWeight(const int16_t* weight)
{
    if (m_weight < 0)
        SetOutlineOff();
    m_weight = *weight;
    SetModified();
}

void RKTextTransform::SetWidthScale(const float* scale)
{
    m_widthScale = *scale;
    SetModified();
}

void RKTextTransform::SetReserved(const float* value)
{
    m_reserved = *value;
    SetModified();
}

void RKTextTransform::SetScale(const float* x, const float* y)
{
    m_scaleX = *x;
    m_scaleY = *y;
    SetModified();
}

void RKTextTransform::SetShear(const float* x, const float* y)
{
    m_shearX = *x;
    m_shearY = *y;
    SetModified();
}

void RKTextTransform::ClearSlant()
{
    m_slant = 0.0f;
    SetModified();
}

void RKTextTransform::SetSlant(const float* slant)
{
    m_slant = *slant;
    SetModified();
}

float RKTextTransform::GetSize()
{
    return m_sizeFactor != 0.0f ? m_size / m_sizeFactor : 0.0f;
}

// ---- measuring ----

int32_t RKTextTransform::MeasureTextW(const int32_t* flag, const int32_t* extra, const char16_t* text, RKRect& out)
{
    if (!m_drawText)
        return 0;
    int16_t id = GetId();
    return m_drawText->MeasureTextW(flag, extra, &id, text, out);
}

int32_t RKTextTransform::MeasureText(const int32_t* flag, const int32_t* extra, const char* text, RKRect& out)
{
    if (!m_drawText)
        return 0;
    int16_t id = GetId();
    return m_drawText->MeasureText(flag, extra, &id, text, out);
}

int16_t RKTextTransform::GetAdvance(int16_t code, const RKDrawGlyphRecord** record)
{
    *record = nullptr;
    if (!m_drawText)
        return 0;
    m_drawText->GetGlyph(m_fontId, code, record);
    return *record ? (*record)->advance : 0;
}

int16_t RKTextTransform::GetCharacterBox(int16_t code, int32_t* xMin, int32_t* yMin, int32_t* xMax, int32_t* yMax)
{
    const RKDrawGlyphRecord* record = nullptr;
    int16_t advance = GetAdvance(code, &record);
    if (!record)
        return 0;
    *xMin = record->xMin;
    *yMin = record->yMin;
    *xMax = record->xMax;
    *yMax = record->yMax;
    return advance;
}

void RKTextTransform::DivideByHorizontalScale(float* value)
{
    *value = m_horizontalScale != 0.0f ? *value / m_horizontalScale : 0.0f;
}

void RKTextTransform::DivideByVerticalScale(float* value)
{
    *value = m_verticalScale != 0.0f ? *value / m_verticalScale : 0.0f;
}

void RKTextTransform::PointsToPixels(float* value)
{
    *value = *value * float(m_unitsPerEm) * m_sizeFactor;
}

void RKTextTransform::PixelsToPoints(float* value)
{
    float perPoint = float(m_unitsPerEm) * m_sizeFactor;
    *value = perPoint != 0.0f ? *value / perPoint : 0.0f;
}

IRKDrawText* RKTextTransform::GetDrawText()
{
    if (m_drawText)
        m_drawText->AddRef();
    return m_drawText;
}

// ---- the matrix ----

void RKTextTransform::TransformPoint(float* x, float* y)
{
    double px = *x, py = *y;
    *x = float(px * m_matrix[0] + py * m_matrix[1]);
    *y = float(px * m_matrix[2] + py * m_matrix[3]);
}

void RKTextTransform::TransformPoint3DNow(float* x, float* y)
{
    float px = *x, py = *y;
    *x = px * float(m_matrix[0]) + py * float(m_matrix[1]);
    *y = px * float(m_matrix[2]) + py * float(m_matrix[3]);
}

bool RKTextTransform::Recompute()
{
    bool changed = false;
    float h = m_scaleX * m_size * m_widthScale;
    if (h != m_horizontalScale) {
        m_horizontalScale = h;
        changed = true;
    }
    float v = m_scaleY * m_size * m_verticalCompensation;
    if (v != m_verticalScale) {
        m_verticalScale = v;
        changed = true;
    }
    m_drawOffsetX = m_outlineOffsetX;
    m_drawOffsetY = m_outlineOffsetY;
    const double candidate[4] = {double(h), double(v) * double(m_shearX + m_slant), -(double(h) * double(m_shearY)),
                                 double(v)};
    if (changed || candidate[0] != m_matrix[0] || candidate[1] != m_matrix[1] || candidate[2] != m_matrix[2] ||
        candidate[3] != m_matrix[3]) {
        for (int i = 0; i < 4; ++i)
            m_matrix[i] = candidate[i];
        m_hasOuterMatrix = 0;
        changed = true;
    }
    RKDrawObject::ClearModified();
    return changed;
}

bool RKTextTransform::ApplyOuter(const RKMatrix3x3& outer)
{
    float v = m_size * m_verticalCompensation;
    RKMatrix3x3 t;
    t[0] = m_size * m_widthScale;
    t[1] = m_slant * v;
    t[4] = v;
    RKMatrix3x3 p = RKMatrix3x3::Product(outer, t);
    RKDrawObject::ClearModified();
    if (double(p[0]) == m_matrix[0] && double(p[1]) == m_matrix[1] && double(p[3]) == m_matrix[2] &&
        double(p[4]) == m_matrix[3])
        return false;
    m_matrix[0] = p[0];
    m_matrix[1] = p[1];
    m_matrix[2] = p[3];
    m_matrix[3] = p[4];
    return true;
}

bool RKTextTransform::SetOuterMatrix(const RKMatrix4x4* matrix)
{
    const float* given = matrix->GetElements();
    if (m_hasOuterMatrix && m_outerMatrix[0] == given[0] && m_outerMatrix[1] == given[1] &&
        m_outerMatrix[3] == given[4] && m_outerMatrix[4] == given[5]) {
        RKDrawObject::ClearModified();
        return false;
    }
    m_outerMatrix[0] = given[0];
    m_outerMatrix[1] = given[1];
    m_outerMatrix[3] = given[4];
    m_outerMatrix[4] = given[5];
    m_outerMatrix.SetKind(RKMatrix3x3::kGeneral);
    m_hasOuterMatrix = 1;
    return ApplyOuter(m_outerMatrix);
}

bool RKTextTransform::CombineMatrix(const RKMatrix3x3& matrix)
{
    return ApplyOuter(matrix);
}

// ---- the drawing module ----

int16_t RKTextTransform::AttributeWeight()
{
    int32_t w = m_weight;
    if (w == 0)
        return 0;
    bool negative = w < 0;
    double magnitude = negative ? -double(w) : double(w);
    float across = m_size * m_widthScale;
    // The weight is measured along x; under a matrix that scales the axes
    // differently the shorter image of the stroke wins.
    if (across != 0.0f) {
        float s = float(magnitude / double(across));
        float x = s, y = 0.0f;
        TransformPoint(&x, &y);
        if (!(x == s && y == 0.0f)) {
            double a = double(x) * x + double(y) * y;
            float bx = 0.0f, by = s;
            TransformPoint(&bx, &by);
            double b = double(bx) * bx + double(by) * by;
            magnitude = std::trunc(std::sqrt(b < a ? b : a));
        }
    }
    return SaturateInt16(negative ? -magnitude : magnitude);
}

void RKTextTransform::ClearModified()
{
    int16_t oldId = GetId();
    if (!IsUnmodified())
        Recompute();
    int16_t weight = AttributeWeight();
    int16_t newId = -1;
    if (m_drawText) {
        RKDrawTypeMatrix matrix{m_matrix[0], m_matrix[1], m_matrix[2], m_matrix[3]};
        newId = m_drawText->RegisterAttributes(&m_fontId, &weight, &matrix, 1);
    }
    if (newId != oldId) {
        SetId(newId);
        if (m_drawText && oldId != -1)
            m_drawText->RemoveAttributes(&oldId);
    }
    RKDrawObject::ClearModified();
}

IRKDrawObject* RKTextTransform::Select()
{
    ClearModified();
    if (m_drawText) {
        int16_t id = GetId();
        m_drawText->SelectAttributes(&id);
    }
    return this;
}

bool RKTextTransform::IsEqual(IRKDrawObject* other)
{
    auto* t = dynamic_cast<RKTextTransform*>(other);
    if (!t)
        return false;
    return t->m_fontId == m_fontId && t->m_weight == m_weight && t->m_unitsPerEm == m_unitsPerEm &&
           t->m_slant == m_slant && t->m_sizeFactor == m_sizeFactor && t->m_size == m_size &&
           t->m_reserved == m_reserved && t->m_shearX == m_shearX && t->m_shearY == m_shearY &&
           t->m_scaleX == m_scaleX && t->m_scaleY == m_scaleY;
}

bool RKTextTransform::IsSelectedInDrawText()
{
    int16_t id = GetId();
    if (id < 0 || !m_drawText || id != m_drawText->GetCurrentAttributes())
        return false;
    RKDrawTypeAttributes attributes{};
    if (m_drawText->ReadAttributes(&id, &attributes) != 0)
        return false;
    if (attributes.font != m_fontId || attributes.divisor >= 0)
        return false;
    double d = -double(attributes.divisor);
    const double read[4] = {attributes.values[0] / d, attributes.values[1] / d, attributes.values[2] / d,
                            attributes.values[3] / d};
    const double mine[4] = {m_matrix[0], m_matrix[3], m_matrix[1], m_matrix[2]};
    for (int i = 0; i < 4; ++i) {
        if (std::fabs(read[i] - mine[i]) > 0.0001)
            return false;
    }
    return true;
}
