#pragma once
// The display transform of one object: rotations about three axes, scales,
// skews, transparency, an x/y displacement, two perspective values and a
// blur, each counted only while its flag bit is set. A plain value record,
// copied by value; all flags clear means no transform at all.
#include <cstdint>

class RKFolderFile;
class RKGfxTransform;

class PLXDisplayData {
public:
    enum : uint32_t {
        kAngle = 0x1,
        kAngleY = 0x2,
        kAngleX = 0x4,
        kScaleX = 0x8,
        kScaleY = 0x10,
        kX = 0x20,
        kY = 0x40,
        kSkewX = 0x80,
        kSkewY = 0x100,
        kPerspectiveH = 0x200,
        kPerspectiveV = 0x400,
        kTransparency = 0x800,
        kBlurX = 0x10000,
        kBlurY = 0x20000,
        kBlurMode = 0x40000,
    };

    PLXDisplayData() = default;
    void Reset() { *this = PLXDisplayData(); }
    void CopyFrom(const PLXDisplayData& other) { *this = other; }

    float GetAngle() const { return Has(kAngle) ? m_angle : 0.0f; }
    float GetAngleY() const { return Has(kAngleY) ? m_angleY : 0.0f; }
    float GetAngleX() const { return Has(kAngleX) ? m_angleX : 0.0f; }
    float GetScaleX() const { return Has(kScaleX) ? m_scaleX : 1.0f; }
    float GetScaleY() const { return Has(kScaleY) ? m_scaleY : 1.0f; }
    int32_t GetTransparency() const { return Has(kTransparency) ? m_transparency : 0; }
    int32_t GetSkewX() const { return Has(kSkewX) ? m_skewX : 0; }
    int32_t GetSkewY() const { return Has(kSkewY) ? m_skewY : 0; }
    int32_t GetPerspectiveH() const { return Has(kPerspectiveH) ? m_perspectiveH : 0; }
    int32_t GetPerspectiveV() const { return Has(kPerspectiveV) ? m_perspectiveV : 0; }
    float GetX() const { return Has(kX) ? m_x : 0.0f; }
    float GetY() const { return Has(kY) ? m_y : 0.0f; }
    int32_t GetBlurX() const { return Has(kBlurX) ? m_blurX : 0; }
    int32_t GetBlurY() const { return Has(kBlurY) ? m_blurY : 0; }
    int32_t GetBlurMode() const { return Has(kBlurMode) ? m_blurMode : 1; }

    void SetAngle(float v) { m_angle = v, m_flags |= kAngle; }
    void SetAngleY(float v) { m_angleY = v, m_flags |= kAngleY; }
    void SetAngleX(float v) { m_angleX = v, m_flags |= kAngleX; }
    void SetScaleX(float v) { m_scaleX = v, m_flags |= kScaleX; }
    void SetScaleY(float v) { m_scaleY = v, m_flags |= kScaleY; }
    void SetTransparency(int32_t v) { m_transparency = int16_t(v), m_flags |= kTransparency; }
    void SetSkewX(int32_t v) { m_skewX = int16_t(v), m_flags |= kSkewX; }
    void SetSkewY(int32_t v) { m_skewY = int16_t(v), m_flags |= kSkewY; }
    void SetX(float v) { m_x = v, m_flags |= kX; }
    void SetY(float v) { m_y = v, m_flags |= kY; }
    void SetBlurX(int32_t v) { m_blurX = v, m_flags |= kBlurX; }
    void SetBlurY(int32_t v) { m_blurY = v, m_flags |= kBlurY; }

    // Written in place by the perspective animations and the deform
    // appearance; they set the flag bits themselves.
    int16_t& PerspectiveH() { return m_perspectiveH; }
    int16_t& PerspectiveV() { return m_perspectiveV; }
    int32_t& BlurMode() { return m_blurMode; }

    uint32_t GetFlags() const { return m_flags; }
    uint32_t& Flags() { return m_flags; }
    bool Has(uint32_t bits) const { return (m_flags & bits) != 0; }
    bool IsEmpty() const { return m_flags == 0; }

    // Scale, shear, rotation into the matrix, then the position plus the
    // displacement as the offset after it; alpha (when asked for) 255 less
    // the transparency.
    void ApplyToTransform(RKGfxTransform& transform, float x, float y, uint8_t* alpha = nullptr) const;
    // The inverse, in reverse order: from page units to the object's frame.
    void ApplyInverseToTransform(RKGfxTransform& transform, float x, float y) const;

    // The stored record (a nested keyless folder): sixteen fields, the last
    // three optional when reading.
    void Read(RKFolderFile& file);
    void Write(RKFolderFile& file) const;

    bool operator==(const PLXDisplayData& o) const;
    bool operator!=(const PLXDisplayData& o) const { return !(*this == o); }

private:
    float m_angle = 0.0f;
    float m_angleY = 0.0f;
    float m_angleX = 0.0f;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    int16_t m_transparency = 0;
    int16_t m_skewX = 0;
    int16_t m_skewY = 0;
    int16_t m_perspectiveH = 0;
    int16_t m_perspectiveV = 0;
    float m_x = 0.0f;
    float m_y = 0.0f;
    int32_t m_blurX = 0;
    int32_t m_blurY = 0;
    int32_t m_blurMode = 1;
    uint32_t m_flags = 0;
};

// A display offset as whole pixels: truncated, NaN as 0, beyond the 32-bit
// range saturated.
inline int32_t PLXTruncateOffset(float v)
{
    if (!(v == v))
        return 0;
    if (v >= 2147483648.0f)
        return 2147483647;
    if (v <= -2147483648.0f)
        return -2147483647 - 1;
    return int32_t(v);
}

