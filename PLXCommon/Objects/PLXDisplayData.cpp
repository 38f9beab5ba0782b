#include "PLXCommon/Objects/PLXDisplayData.h"

#include <cstring>

#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "rklib2/RKFile2/RKFileBytes.h"
#include "rklib2/RKFile2/RKFolderFile.h"
#include "rklib2/RKGfxUtil/RKGfxTransform.h"

namespace PLXDisplayDataFields {

float ReadF32(RKFolderFile& f)
{
    uint32_t bits = PLXFieldReader::U32(f);
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}

int16_t ReadI16(RKFolderFile& f) { return int16_t(PLXFieldReader::U16(f)); }

void WriteF32(RKFolderFile& f, float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    uint8_t b[4];
    RKFileBytes::Put32(b, bits);
    f.Write(b, 4);
}

void WriteU32(RKFolderFile& f, uint32_t v)
{
    uint8_t b[4];
    RKFileBytes::Put32(b, v);
    f.Write(b, 4);
}

void WriteI16(RKFolderFile& f, int16_t v)
{
    uint8_t b[2] = {uint8_t(uint16_t(v)), uint8_t(uint16_t(v) >> 8)};
    f.Write(b, 2);
}

bool SameFloat(float a, float b) { return std::memcmp(&a, &b, 4) == 0; }

} // namespace PLXDisplayDataFields

void PLXDisplayData::ApplyToTransform(RKGfxTransform& transform, float x, float y, uint8_t* alpha) const
{
    if (Has(kScaleX | kScaleY))
        transform.Scale(GetScaleX(), GetScaleY(), 1.0f);
    if (Has(kSkewX | kSkewY))
        transform.Shear(float(GetSkewX()) * 0.001f, float(GetSkewY()) * 0.001f, false);
    if (Has(kAngle | kAngleY | kAngleX))
        transform.Rotate(GetAngleX(), GetAngleY(), -GetAngle(), false);
    transform.Offset(x + GetX(), y + GetY(), 0.0f);
    if (alpha) {
        *alpha = 255;
        const int32_t t = GetTransparency();
        if (t != 0)
            *alpha = t >= 255 ? 0 : t < 0 ? 255 : uint8_t(256 - t);
    }
}

void PLXDisplayData::ApplyInverseToTransform(RKGfxTransform& transform, float x, float y) const
{
    transform.TranslateMatrix(-(x + GetX()), -(y + GetY()), 0.0f);
    if (Has(kAngle | kAngleY | kAngleX))
        transform.Rotate(-GetAngleX(), -GetAngleY(), -GetAngle(), true);
    if (Has(kSkewX | kSkewY))
        transform.Shear(-float(GetSkewX()) * 0.001f, -float(GetSkewY()) * 0.001f, true);
    if (Has(kScaleX | kScaleY)) {
        const float sx = GetScaleX(), sy = GetScaleY();
        transform.Scale(sx == 0.0f ? 1.0f : 1.0f / sx, sy == 0.0f ? 1.0f : 1.0f / sy, 1.0f);
    }
}

void PLXDisplayData::Read(RKFolderFile& file)
{
    using namespace PLXDisplayDataFields;
    PLXFolderScope scope(file);
    scope.OpenNext();
    m_angle = ReadF32(file);
    m_angleY = ReadF32(file);
    m_angleX = ReadF32(file);
    m_scaleX = ReadF32(file);
    m_scaleY = ReadF32(file);
    m_transparency = ReadI16(file);
    m_perspectiveH = ReadI16(file);
    m_perspectiveV = ReadI16(file);
    m_skewX = ReadI16(file);
    m_skewY = ReadI16(file);
    m_x = ReadF32(file);
    m_y = ReadF32(file);
    m_flags = PLXFieldReader::U32(file);
    m_blurX = PLXFieldReader::Or([&] { return PLXFieldReader::I32(file); }, int32_t(0));
    m_blurY = PLXFieldReader::Or([&] { return PLXFieldReader::I32(file); }, int32_t(0));
    m_blurMode = PLXFieldReader::Or([&] { return PLXFieldReader::I32(file); }, int32_t(1));
}

void PLXDisplayData::Write(RKFolderFile& file) const
{
    using namespace PLXDisplayDataFields;
    PLXFolderScope scope(file);
    scope.Open(nullptr, 0, true, false, false);
    WriteF32(file, m_angle);
    WriteF32(file, m_angleY);
    WriteF32(file, m_angleX);
    WriteF32(file, m_scaleX);
    WriteF32(file, m_scaleY);
    WriteI16(file, m_transparency);
    WriteI16(file, m_perspectiveH);
    WriteI16(file, m_perspectiveV);
    WriteI16(file, m_skewX);
    WriteI16(file, m_skewY);
    WriteF32(file, m_x);
    WriteF32(file, m_y);
    WriteU32(file, m_flags);
    WriteU32(file, uint32_t(m_blurX));
    WriteU32(file, uint32_t(m_blurY));
    WriteU32(file, uint32_t(m_blurMode));
}

bool PLXDisplayData::operator==(const PLXDisplayData& o) const
{
    using PLXDisplayDataFields::SameFloat;
    return SameFloat(m_angle, o.m_angle) && SameFloat(m_angleY, o.m_angleY) && SameFloat(m_angleX, o.m_angleX) &&
           SameFloat(m_scaleX, o.m_scaleX) && SameFloat(m_scaleY, o.m_scaleY) &&
           m_transparency == o.m_transparency && m_skewX == o.m_skewX && m_skewY == o.m_skewY &&
           m_perspectiveH == o.m_perspectiveH && m_perspectiveV == o.m_perspectiveV && SameFloat(m_x, o.m_x) &&
           SameFloat(m_y, o.m_y) && m_blurX == o.m_blurX && m_blurY == o.m_blurY && m_blurMode == o.m_blurMode &&
           m_flags == o.m_flags;
}
