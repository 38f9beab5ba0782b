#pragma once
// A draw context's transform: a matrix and an offset applied after it, with
// the builders that write the matrix (translation, scale, rotation, shear).
#include <cstdint>

#include "rklib2/RKGfxUtil/RKFloatPoint3.h"
#include "rklib2/RKUtil2/RKMatrix4x4.h"
#include "rklib2/RKUtil2/RKPoint.h"

class RKGfxTransformChain;

class RKGfxTransform {
public:
    // Bits of CompareParts.
    enum : uint32_t {
        kTranslationDiffers = 0x01, // elements 3, 7, 11
        kScaleDiffers = 0x02,       // elements 0, 5, 10
        kXYLinearDiffers = 0x04,    // elements 1, 4
        kZLinearDiffers = 0x08,     // elements 2, 6
        kOffsetDiffers = 0x10,
    };

    RKGfxTransform() = default;
    RKGfxTransform(const RKGfxTransform& other);
    // Copies the matrix and the offset; the distance stays.
    RKGfxTransform& operator=(const RKGfxTransform& other);

    void Reset();
    void TranslateMatrix(float dx, float dy, float dz);
    // Adds to the offset; the matrix's flags record that a translation exists.
    void Offset(float dx, float dy, float dz);
    void GetOffset(RKFloatPoint& out) const { out.Set(m_offset.x, m_offset.y); }
    const RKFloatPoint3& GetOffset() const { return m_offset; }
    // z counts only when sz is not 1.
    void Scale(float sx, float sy, float sz);
    // Angles in radians; multiples of 90 degrees (in tenths of a degree) take
    // exact sines and cosines.
    void Rotate(float ax, float ay, float az, bool transposed);
    void Shear(float shx, float shy, bool normalise);
    void SetTranslation(float x, float y);
    uint32_t CompareParts(const RKGfxTransform& other) const;
    // The chain becomes this transform: the matrix, then the offset as its own
    // matrix when the matrix is more than a translation.
    void FillChain(RKGfxTransformChain& chain) const;
    void GetChain(RKGfxTransformChain& out) const;

    RKMatrix4x4& GetMatrix() { return m_matrix; }
    const RKMatrix4x4& GetMatrix() const { return m_matrix; }
    float GetDistance() const { return m_distance; }

    // The builders on any matrix.
    static void RotateMatrix(RKMatrix4x4& m, float ax, float ay, float az, bool transposed);
    static void ShearMatrix(RKMatrix4x4& m, float shx, float shy, bool normalise);
    static void SetMatrixTranslation(RKMatrix4x4& m, float x, float y);

private:
    RKMatrix4x4 m_matrix;
    RKFloatPoint3 m_offset;
    float m_distance = 1000.0f;
};
