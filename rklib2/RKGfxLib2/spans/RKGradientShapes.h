#pragma once
// The nine gradient shapes: a position (u, v) in the fill's rectangle space
// to a ramp index. Stored values are single precision, intermediate sums
// double, each rounding where the shape stores a value.
#include <cmath>
#include <cstdint>

#include "rklib2/RKGfxLib2/RKGfxGradientParams.h"

namespace RKGradientShapesDetail {

inline constexpr float kPi32 = 0x1.921fb6p+1f;     // bits 0x40490FDB
inline constexpr float kHalfPi32 = 0x1.921fb6p+0f; // bits 0x3FC90FDB
inline constexpr float kTwoPi32 = 0x1.921fb6p+2f;  // 6.2831854820251465
inline constexpr double kPi = 0x1.921fb54442d18p+1;
inline constexpr double kTwoPi = 0x1.921fb54442d18p+2;

inline float F(double v)
{
    return static_cast<float>(v);
}

} // namespace RKGradientShapesDetail

// Every shape's index goes through here: not finite gives 0, then the
// index is held to the ramp.
inline int32_t RKGradientRampIndex(double x)
{
    if (!std::isfinite(x) || x < 0.0)
        return 0;
    if (x >= 999.0)
        return 999;
    return static_cast<int32_t>(x);
}

// Per-span values of a shape (frequency terms).
struct RKGradientSpanConstant {
    float k = 0;
};

template <int Shape>
struct RKGradientShape {
    static RKGradientSpanConstant PerSpan(const RKGfxGradientParams& p)
    {
        using RKGradientShapesDetail::F;
        RKGradientSpanConstant c;
        if constexpr (Shape == 4 || Shape == 5 || Shape == 7)
            c.k = F(double(p.frequency) * 100.0 * double(p.inverseWidth));
        else if constexpr (Shape == 8)
            c.k = F(100.0 * double(p.inverseWidth));
        return c;
    }

    // The polar angle of the spirals, folded and turned by a quarter.
    [[gnu::always_inline]] static inline void Polar(const RKGfxGradientParams& p, float u, float v, float& r, float& psi)
    {
        using namespace RKGradientShapesDetail;
        const float dx = u - p.originX;
        const float dy = p.reverse ? p.originY - v : v - p.originY;
        r = F(std::sqrt(double(dx) * dx + double(dy) * dy));
        const float a = F(std::asin(double(dy) / double(r)));
        float phi;
        if (dx < 0 && dy > 0)
            phi = a + kPi32;
        else if (dx < 0)
            phi = a - kPi32;
        else
            phi = -a;
        psi = phi + kHalfPi32;
    }

    static int32_t Wave(double x) { return RKGradientRampIndex((std::sin(x) + 1.0) * 499.5); }

    // A single operation on floats rounds as the same operation in double
    // rounded to float, so those are written in float.
    [[gnu::always_inline]] static inline int32_t Index(const RKGfxGradientParams& p, const RKGradientSpanConstant& c,
                                                       float u, float v)
    {
        using namespace RKGradientShapesDetail;
        if constexpr (Shape == 0) {
            float q;
            if (p.slope == 0) {
                q = (u - p.originX) * p.linearScale;
            } else if (p.inverseSlope == 0) {
                q = (v - p.originY) * p.linearScale;
            } else {
                const float a = u - p.originX;
                const float b = v - p.originY;
                const float w = F(double(a) * double(p.inverseSlope) + double(b));
                const float d = w * p.slopeNorm;
                const float e = d * p.slope;
                q = F(std::sqrt(double(d) * d + double(e) * e) * double(p.linearScale));
            }
            if (q < 0)
                q = 0;
            const int32_t i = RKGradientRampIndex(double(999.0f) * double(q));
            return p.reverse ? 999 - i : i;
        } else if constexpr (Shape == 1) {
            const float dx = u - p.originX;
            const float dy = v - p.originY;
            const float halfW = F(double(p.width) * 0.5), halfH = F(double(p.height) * 0.5);
            const float sx = dx < 0 ? dx / -(halfW + p.offsetX) : dx / (halfW - p.offsetX);
            const float sy = dy < 0 ? dy / -(halfH + p.offsetY) : dy / (halfH - p.offsetY);
            const float q = F((1.0 - double(sx)) * (1.0 - double(sy)));
            if (!(q > 0))
                return 0;
            return RKGradientRampIndex(double(999.0f) * double(q));
        } else if constexpr (Shape == 2) {
            const float dx = u - p.originX;
            const float dy = v - p.originY;
            const float d = F(std::sqrt(double(dx) * dx + double(dy) * dy));
            const float t = F(1.0 - double(d) * double(p.inverseRadius));
            return RKGradientRampIndex(double(999.0f) * double(t));
        } else if constexpr (Shape == 3) {
            const float dx = u - p.originX;
            const double dy = double(v) - double(p.originY);
            const double theta = std::atan2(double(dx), dy);
            float s = F((theta + kPi) + double(p.angle));
            if (double(s) > kTwoPi)
                s = s - kTwoPi32;
            const float t = s / kTwoPi32;
            return RKGradientRampIndex(double(999.0f) * double(t));
        } else if constexpr (Shape >= 4 && Shape <= 6) {
            float r, psi;
            Polar(p, u, v, r, psi);
            const double turn = (double(psi) + double(p.angle)) * double(p.arms);
            double x;
            if constexpr (Shape == 4)
                x = turn + (double(r) + double(p.phase)) * double(c.k);
            else if constexpr (Shape == 5)
                x = std::sqrt((double(r) + double(p.phase)) * double(c.k)) + turn;
            else
                x = turn + 1.0 / ((double(r) + double(p.phase)) * double(p.frequency));
            return Wave(x);
        } else if constexpr (Shape == 7 || Shape == 8) {
            const float dx = u - p.originX;
            const float dy = v - p.originY;
            const float r = F(std::sqrt(double(dx) * dx + double(dy) * dy));
            if constexpr (Shape == 7) {
                return Wave((double(r) + double(p.phase)) * double(c.k));
            } else {
                const double d = (double(r) + double(p.phase)) * double(p.frequency);
                return Wave(d * double(F(d)) * double(c.k));
            }
        } else {
            static_assert(Shape >= 0 && Shape <= 8, "no such gradient shape");
            return 0;
        }
    }
};
