#include "rklib2/RKGfxUtil/RKGfxTransform.h"

#include <cmath>

#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "rklib2/RKUtil2/RKCpuDispatch.h"
#include "rklib2/RKUtil2/RKCpuFeatures.h"

namespace {

// The dispatched matrix and trigonometry routines are chosen before any
// transform is used.
struct CpuInitAtStartUp {
    CpuInitAtStartUp() { RKCpuInit(); }
} g_cpuInit;

// Sine and cosine of an angle; exact at the multiples of 90 degrees that the
// angle's tenths of a degree name (n from `tenthsOf`, negated for z).
void SinCos(float angle, float tenthsOf, bool zAxis, float& s, float& c)
{
    float tenths = std::ceil(tenthsOf * 10.0f * 57.29578f);
    if (std::fabs(tenths) < 2147483520.0f) {
        int32_t r = int32_t(tenths) % 3600;
        switch (r) {
        case 0: c = 1.0f, s = 0.0f; return;
        case 900: c = 0.0f, s = zAxis ? -1.0f : 1.0f; return;
        case 1800: c = -1.0f, s = 0.0f; return;
        case 2700: c = 0.0f, s = zAxis ? 1.0f : -1.0f; return;
        default: break;
        }
    }
    RKSinCos(&s, &c, &angle);
}

} // namespace

RKGfxTransform::RKGfxTransform(const RKGfxTransform& other)
{
    *this = other;
}

RKGfxTransform& RKGfxTransform::operator=(const RKGfxTransform& other)
{
    m_matrix = other.m_matrix;
    m_offset = other.m_offset;
    return *this;
}

void RKGfxTransform::Reset()
{
    m_matrix.SetIdentity();
    m_offset.Clear();
}

void RKGfxTransform::TranslateMatrix(float dx, float dy, float dz)
{
    m_matrix[3] += dx;
    m_matrix[7] += dy;
    if (dz == 0.0f) {
        m_matrix.AddFlags(RK_MATRIX_TRANSLATE_XY);
    } else {
        m_matrix[11] += dz;
        m_matrix.AddFlags(RK_MATRIX_TRANSLATE_Z);
    }
}

void RKGfxTransform::Offset(float dx, float dy, float dz)
{
    m_offset.x += dx;
    m_offset.y += dy;
    if (dz == 0.0f) {
        m_matrix.AddFlags(RK_MATRIX_TRANSLATE_XY);
    } else {
        m_offset.z += dz;
        m_matrix.AddFlags(RK_MATRIX_TRANSLATE_Z);
    }
}

void RKGfxTransform::Scale(float sx, float sy, float sz)
{
    bool withZ = sz != 1.0f;
    if (m_matrix.GetFlags() == 0) {
        m_matrix[0] = sx;
        m_matrix[5] = sy;
        if (withZ) {
            m_matrix[10] = sz;
            m_matrix.AddFlags(RK_MATRIX_SCALE_Z);
        } else {
            m_matrix.AddFlags(RK_MATRIX_SCALE_XY);
        }
        return;
    }
    if (sx == 1.0f && sy == 1.0f && !withZ)
        return;
    RKMatrix4x4 s;
    s[0] = sx;
    s[5] = sy;
    if (withZ) {
        s[10] = sz;
        s.SetFlags(RK_MATRIX_SCALE_Z);
    } else {
        s.SetFlags(RK_MATRIX_SCALE_XY);
    }
    m_matrix.Multiply(s);
}

void RKGfxTransform::RotateMatrix(RKMatrix4x4& matrix, float ax, float ay, float az, bool transposed)
{
    if (ax == 0.0f && ay == 0.0f && az == 0.0f)
        return;
    float sx, cx, sy, cy, sz, cz;
    SinCos(ax, ax, false, sx, cx);
    SinCos(ay, ay, false, sy, cy);
    SinCos(az, -az, true, sz, cz);

    RKMatrix4x4 rotation;
    bool direct = matrix.GetFlags() == 0;
    RKMatrix4x4& t = direct ? matrix : rotation;
    // Rows of the rotation; 0 - v keeps a zero sine from becoming -0.
    const float rows[3][3] = {
        {cy * cz, cy * sz, 0.0f - sy},
        {sx * sy * cz - cx * sz, sx * sy * sz + cx * cz, sx * cy},
        {cx * sy * cz + sx * sz, cx * sy * sz - sx * cz, cx * cy},
    };
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            t[transposed ? c * 4 + r : r * 4 + c] = rows[r][c];
    t.AddFlags(ax == 0.0f && ay == 0.0f ? RK_MATRIX_LINEAR_XY : RK_MATRIX_LINEAR_3D);
    if (!direct)
        matrix.Multiply(rotation);
}

void RKGfxTransform::Rotate(float ax, float ay, float az, bool transposed)
{
    RotateMatrix(m_matrix, ax, ay, az, transposed);
}

void RKGfxTransform::ShearMatrix(RKMatrix4x4& matrix, float shx, float shy, bool normalise)
{
    if (shx == 0.0f && shy == 0.0f)
        return;
    RKMatrix4x4 h;
    if (!normalise) {
        h[1] = -shx;
        h[4] = -shy;
    } else {
        float k = 1.0f - shx * shy;
        if (k == 0.0f)
            k = 0.0001f;
        float c = 1.0f / k;
        h[0] = c;
        h[1] = -shx * c;
        h[4] = -shy * c;
        h[5] = c;
        h[10] = c;
    }
    h.SetFlags(RK_MATRIX_LINEAR_XY);
    matrix.Multiply(h);
}

void RKGfxTransform::Shear(float shx, float shy, bool normalise)
{
    ShearMatrix(m_matrix, shx, shy, normalise);
}

void RKGfxTransform::SetMatrixTranslation(RKMatrix4x4& matrix, float x, float y)
{
    matrix[3] = x;
    matrix[7] = y;
    matrix.AddFlags(RK_MATRIX_TRANSLATE_XY);
}

void RKGfxTransform::SetTranslation(float x, float y)
{
    SetMatrixTranslation(m_matrix, x, y);
}

uint32_t RKGfxTransform::CompareParts(const RKGfxTransform& other) const
{
    const RKMatrix4x4& a = m_matrix;
    const RKMatrix4x4& b = other.m_matrix;
    auto differs = [&](std::initializer_list<int> elements) {
        for (int e : elements)
            if (a[e] != b[e])
                return true;
        return false;
    };
    uint32_t bits = 0;
    if (differs({3, 7, 11}))
        bits |= kTranslationDiffers;
    if (differs({0, 5, 10}))
        bits |= kScaleDiffers;
    if (differs({1, 4}))
        bits |= kXYLinearDiffers;
    if (differs({2, 6}))
        bits |= kZLinearDiffers;
    if (m_offset != other.m_offset)
        bits |= kOffsetDiffers;
    return bits;
}

void RKGfxTransform::FillChain(RKGfxTransformChain& chain) const
{
    if (m_matrix.GetFlags() > 1) {
        chain.SetToMatrix(m_matrix);
        RKMatrix4x4 offset;
        offset[3] = m_offset.x;
        offset[7] = m_offset.y;
        offset[11] = m_offset.z;
        offset.SetFlags(m_offset.z == 0.0f ? RK_MATRIX_TRANSLATE_XY : RK_MATRIX_TRANSLATE_Z);
        chain.AddMatrix(offset);
    } else {
        RKMatrix4x4 single(m_matrix);
        single[3] += m_offset.x;
        single[7] += m_offset.y;
        single[11] += m_offset.z;
        chain.SetToMatrix(single);
    }
    chain.SetDistance(m_distance);
}

void RKGfxTransform::GetChain(RKGfxTransformChain& out) const
{
    RKGfxTransformChain chain;
    FillChain(chain);
    out = chain;
}
