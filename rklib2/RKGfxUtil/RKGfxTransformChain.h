#pragma once
// An ordered list of 4x4 matrices applied one after another (the first
// first), with the perspective viewing distance 1000. Perspective applies per
// matrix: a matrix that produces a depth divides x and y by its own factor,
// and the depth is not carried to the next matrix. A chain always holds at
// least one matrix.
#include <cstdint>
#include <list>
#include <memory>

#include "rklib2/RKUtil2/RKMatrix4x4.h"
#include "rklib2/RKUtil2/RKPoint.h"

class RKGfxTransformChain {
public:
    static constexpr float kViewingDistance = 1000.0f;

    RKGfxTransformChain();
    explicit RKGfxTransformChain(const RKMatrix4x4& matrix);
    RKGfxTransformChain(const RKGfxTransformChain& other);
    RKGfxTransformChain& operator=(const RKGfxTransformChain& other);
    ~RKGfxTransformChain();

    void SetToMatrix(const RKMatrix4x4& matrix);
    void ResetToIdentity();
    // This chain, then the other: the other's first matrix is combined into
    // this chain's last, copies of its remaining matrices follow.
    void Append(const RKGfxTransformChain& other);
    // The other chain, then this one.
    void Prepend(const RKGfxTransformChain& other);
    // A copy of the matrix as the new last one.
    void AddMatrix(const RKMatrix4x4& matrix);

    // (x, y) pairs in place.
    void TransformPoints(float* xy, int32_t count) const;
    void TransformPointArrays(float* xs, float* ys, int32_t count) const;
    // (x, y, z) triples: the first matrix uses each triple's z; the third
    // value becomes 1 / the perspective factor of the last matrix that made
    // a depth (1 without perspective).
    void TransformPointsWithDepth(float* xyz, const int32_t* count) const;

    void GetCombinedMatrix(RKMatrix4x4& out) const;
    uint32_t GetKindFlags() const;
    // The summed translations (meaningful when the kind flags are 1).
    void GetTranslation(RKFloatPoint& out) const;
    bool operator==(const RKGfxTransformChain& other) const;
    bool operator!=(const RKGfxTransformChain& other) const { return !(*this == other); }

    float GetDistance() const { return m_distance; }
    void SetDistance(float d) { m_distance = d; }
    int32_t GetMatrixCount() const { return int32_t(m_matrices.size()); }
    const RKMatrix4x4& GetMatrix(int32_t index) const;

    // One matrix's projection of a point, as RKMatrix4x4::ProjectPoint, except
    // that a depth at the eye (z' = -d) applies no perspective rather than
    // dividing by zero.
    static void Project(const RKMatrix4x4& m, float& x, float& y, float& z, float* factor, float distance);

private:
    float m_distance = kViewingDistance;
    std::list<std::unique_ptr<RKMatrix4x4>> m_matrices;
};
