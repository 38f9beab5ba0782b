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
    static void Polar(const RKGfxGradientParams& p, float u, float v, float& r, float& psi)
    {
        using namespace RKGradientShapesDetail;
        const float dx = F(double(u) - double(p.originX));
        const float dy = p.reverse ? F(double(p.originY) - double(v)) : F(double(v) - double(p.originY));
        r = F(std::sqrt(double(dx) * dx + double(dy) * dy));
        const float a = F(std::asin(double(dy) / double(r)));
        float phi;
        if (dx < 0 && dy > 0)
            phi = F(double(a) + double(kPi32));
        else if (dx < 0)
            phi = F(double(a) - double(kPi32));
        else
            phi = -a;
        psi = F(double(phi) + double(kHalfPi32));
    }

    static int32_t Wave(double x) { return RKGradientRampIndex((std::sin(x) + 1.0) * 499.5); }

    static int32_t Index(const RKGfxGradientParams& p, const RKGradientSpanConstant& c, float u, float v)
    {
        using namespace RKGradientShapesDetail;
        if constexpr (Shape == 0) {
            float q;
            if (p.slope == 0) {
                q = F(double(F(double(u) - double(p.originX))) * double(p.linearScale));
            } else if (p.inverseSlope == 0) {
                q = F(double(F(double(v) - double(p.originY))) * double(p.linearScale));
            } else {
                const float a = F(double(u) - double(p.originX));
                const float b = F(double(v) - double(p.originY));
                const float w = F(double(a) * double(p.inverseSlope) + double(b));
                const float d = F(double(w) * double(p.slopeNorm));
                const float e = F(double(d) * double(p.slope));
                q = F(std::sqrt(double(d) * d + double(e) * e) * double(p.linearScale));
            }
            if (q < 0)
                q = 0;
            const int32_t i = RKGradientRampIndex(double(999.0f) * double(q));
            return p.reverse ? 999 - i : i;
        } else if constexpr (Shape == 1) {
            const float dx = F(double(u) - double(p.originX));
            const float dy = F(double(v) - double(p.originY));
            const float halfW = F(double(p.width) * 0.5), halfH = F(double(p.height) * 0.5);
            const float sx = dx < 0 ? F(double(dx) / -double(F(double(halfW) + double(p.offsetX))))
                                    : F(double(dx) / double(F(double(halfW) - double(p.offsetX))));
            const float sy = dy < 0 ? F(double(dy) / -double(F(double(halfH) + double(p.offsetY))))
                                    : F(double(dy) / double(F(double(halfH) - double(p.offsetY))));
            const float q = F((1.0 - double(sx)) * (1.0 - double(sy)));
            if (!(q > 0))
                return 0;
            return RKGradientRampIndex(double(999.0f) * double(q));
        } else if constexpr (Shape == 2) {
            const float dx = F(double(u) - double(p.originX));
            const float dy = F(double(v) - double(p.originY));
            const float d = F(std::sqrt(double(dx) * dx + double(dy) * dy));
            const float t = F(1.0 - double(d) * double(p.inverseRadius));
            return RKGradientRampIndex(double(999.0f) * double(t));
        } else if constexpr (Shape == 3) {
            const float dx = F(double(u) - double(p.originX));
            const double dy = double(v) - double(p.originY);
            const double theta = std::atan2(double(dx), dy);
            float s = F((theta + kPi) + double(p.angle));
            if (double(s) > kTwoPi)
                s = F(double(s) - double(kTwoPi32));
            const float t = F(double(s) / double(kTwoPi32));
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
            const float dx = F(double(u) - double(p.originX));
            const float dy = F(double(v) - double(p.originY));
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
