#pragma once
// The measured outline of an animation path: the points of its contours
// (cubic segments flattened) with the cumulative length at each, and the
// point and direction of travel at a distance along it. Single precision
// throughout, as the stored shapes and the animations expect.
#include <cstdint>
#include <vector>

#include "rklib2/RKUtil2/RKPoint.h"

class RKGfxTransformChain;

// The number of intervals a cubic segment is flattened into, from its
// control points (x and y arrays of four); u is the parameter step.
int32_t PLXPathBezierSteps(const float* px, const float* py, float& u);
// The points of the flattened segment (count = intervals + 1): forward
// differences from the first control point, the last point exactly the end.
void PLXPathBezierPoints(const float* px, const float* py, int32_t intervals, float u, std::vector<RKFloatPoint>& out);
// The fast inverse square root: one Newton step from the bit-pattern guess.
float PLXPathInverseSqrt(float v);

class PLXPathTable {
public:
    void Clear();
    // One contour (types: 16 closed first point, 24 control points in pairs,
    // anything else the end of a straight piece), moved by offset, then
    // through the chain when one is given. The running length carries on
    // from the contours before, so lengths never fall.
    void AddContour(const float* x, const float* y, const uint8_t* types, int32_t count, const RKFloatPoint& offset,
                    const RKGfxTransformChain* chain);

    int32_t GetCount() const { return int32_t(m_lengths.size()); }
    bool IsEmpty() const { return m_lengths.empty(); }
    // The last cumulative length, 0 without entries.
    float GetTotal() const { return m_lengths.empty() ? 0.0f : m_lengths.back(); }
    // Adds the whole-number position at distance d to p and answers the
    // direction there (radians, 0 without the flag or without entries;
    // p is left as it is without entries).
    double GetPositionAtLength(float d, bool wantAngle, RKFloatPoint& p) const;

    const std::vector<float>& Lengths() const { return m_lengths; }
    const std::vector<float>& Xs() const { return m_xs; }
    const std::vector<float>& Ys() const { return m_ys; }

private:
    void Append(float length, const RKFloatPoint& p);

    std::vector<float> m_lengths;
    std::vector<float> m_xs;
    std::vector<float> m_ys;
    float m_running = 0.0f;
};
