#include "PLXCommon/Animation/PLXEasingCurves.h"

#include <cmath>

namespace PLXEaseDetail {

constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;
// The program's own constant (not 20 pi); the factors below keep its
// rounding: 31.41, 376.92 and 18.846.
constexpr double kWave = 62.82;

// v times the curve's part, truncated toward zero. A part that is not a
// number (a time far past the pass in a bounce) gives 0 rather than an
// undefined conversion; huge values saturate.
int64_t Scale(int64_t v, double part)
{
    const double r = double(v) * part;
    if (std::isnan(r))
        return 0;
    if (r >= 9.2e18)
        return INT64_C(9200000000000000000);
    if (r <= -9.2e18)
        return -INT64_C(9200000000000000000);
    return int64_t(r);
}

double Fraction(uint32_t t, uint32_t d)
{
    return double(t) / double(d);
}

} // namespace PLXEaseDetail

PLXEasingFunction PLXEasingCurves::Find(int32_t id)
{
    struct Entry {
        int32_t id;
        PLXEasingFunction curve;
    };
    // Stored in this order; the walk ends at id 0.
    static constexpr Entry kTable[] = {
        {1, &Linear}, {2, &Square}, {3, &SquareOut}, {4, &SineIn}, {5, &SineOut}, {6, &SineInOut}, {8, &BounceIn},
        {7, &Bounce}, {10, &ElasticOut}, {9, &ElasticIn}, {11, &Cube}, {12, &CubeOut}, {13, &SpringOut},
        {14, &WobbleOut}, {0, nullptr},
    };
    for (const Entry* e = kTable; e->id; ++e)
        if (e->id == id)
            return e->curve;
    return Find(1);
}

int64_t PLXEasingCurves::Linear(uint32_t t, uint32_t d, int64_t v, uint32_t flag)
{
    // Speed mode: the distance is time times speed, kept in 64 bits so a
    // long run does not wrap.
    if (flag)
        return int64_t(t) * int64_t(d);
    if (d == 0)
        return v;
    // Rounded half away from zero, so a change and its reverse match.
    const double x = PLXEaseDetail::Fraction(t, d);
    if (v < 0)
        return -PLXEaseDetail::Scale(1, double(-v) * x + 0.5);
    return PLXEaseDetail::Scale(1, double(v) * x + 0.5);
}

int64_t PLXEasingCurves::Square(uint32_t t, uint32_t d, int64_t v, uint32_t flag)
{
    if (flag) {
        // 32-bit products as the speed kinds expect them; no range, no speed.
        const uint32_t rr = uint32_t(v) * uint32_t(v);
        if (rr == 0)
            return 0;
        return int64_t((t * t * d * d) / rr);
    }
    if (d == 0)
        return v;
    const double x = PLXEaseDetail::Fraction(t, d);
    return PLXEaseDetail::Scale(v, x * x);
}

int64_t PLXEasingCurves::SquareOut(uint32_t t, uint32_t d, int64_t v, uint32_t flag)
{
    if (flag) {
        const uint32_t r = uint32_t(v);
        if (4u * r == 0)
            return 0;
        return int64_t(uint32_t(d * (1u - d / (4u * r))));
    }
    if (d == 0)
        return v;
    const double x = PLXEaseDetail::Fraction(t, d);
    return PLXEaseDetail::Scale(v, (2.0 - x) * x);
}

namespace PLXEaseDetail {

// Curves 4 to 14: the shape's part of v; the flag result is 1.
int64_t Shaped(uint32_t t, uint32_t d, int64_t v, uint32_t flag, double (*shape)(double))
{
    if (flag)
        return 1;
    if (d == 0)
        return v;
    return Scale(v, shape(Fraction(t, d)));
}

double ElasticShape(double base, double frequency, double x)
{
    const double e = 1.0 - x;
    return 1.0 - std::pow(base, 10.0 * (e - 1.0)) * std::cos(frequency * e);
}

} // namespace PLXEaseDetail

int64_t PLXEasingCurves::SineIn(uint32_t t, uint32_t d, int64_t v, uint32_t flag)
{
    return PLXEaseDetail::Shaped(t, d, v, flag, [](double x) { return 1.0 - std::cos(x * PLXEaseDetail::kHalfPi); });
}

int64_t PLXEasingCurves::SineOut(uint32_t t, uint32_t d, int64_t v, uint32_t flag)
{
    return PLXEaseDetail::Shaped(t, d, v, flag, [](double x) { return std::sin(x * PLXEaseDetail::kHalfPi); });
}

int64_t PLXEasingCurves::SineInOut(uint32_t t, uint32_t d, int64_t v, uint32_t flag)
{
    return PLXEaseDetail::Shaped(t, d, v, flag, [](double x) { return (1.0 - std::cos(PLXEaseDetail::kPi * x * x)) * 0.5; });
}

int64_t PLXEasingCurves::Bounce(uint32_t t, uint32_t d, int64_t v, uint32_t flag)
{
    return PLXEaseDetail::Shaped(t, d, v, flag, [](double x) { return BounceShape(x); });
}

int64_t PLXEasingCurves::BounceIn(uint32_t t, uint32_t d, int64_t v, uint32_t flag)
{
    return PLXEaseDetail::Shaped(t, d, v, flag, [](double x) { return 1.0 - BounceShape(1.0 - x); });
}

int64_t PLXEasingCurves::ElasticIn(uint32_t t, uint32_t d, int64_t v, uint32_t flag)
{
    return PLXEaseDetail::Shaped(t, d, v, flag,
                  [](double x) { return std::pow(2.0, 10.0 * (x - 1.0)) * std::cos((PLXEaseDetail::kWave * 1.5 / 3.0) * x); });
}

int64_t PLXEasingCurves::ElasticOut(uint32_t t, uint32_t d, int64_t v, uint32_t flag)
{
    return PLXEaseDetail::Shaped(t, d, v, flag, [](double x) { return PLXEaseDetail::ElasticShape(3.0, PLXEaseDetail::kWave * 1.5 / 3.0, x); });
}

int64_t PLXEasingCurves::Cube(uint32_t t, uint32_t d, int64_t v, uint32_t flag)
{
    return PLXEaseDetail::Shaped(t, d, v, flag, [](double x) { return x * x * x; });
}

int64_t PLXEasingCurves::CubeOut(uint32_t t, uint32_t d, int64_t v, uint32_t flag)
{
    return PLXEaseDetail::Shaped(t, d, v, flag, [](double x) { return x * (3.0 - x * (3.0 - x)); });
}

int64_t PLXEasingCurves::SpringOut(uint32_t t, uint32_t d, int64_t v, uint32_t flag)
{
    return PLXEaseDetail::Shaped(t, d, v, flag, [](double x) { return PLXEaseDetail::ElasticShape(5.0, PLXEaseDetail::kWave * 18.0 / 3.0, x); });
}

int64_t PLXEasingCurves::WobbleOut(uint32_t t, uint32_t d, int64_t v, uint32_t flag)
{
    return PLXEaseDetail::Shaped(t, d, v, flag, [](double x) { return PLXEaseDetail::ElasticShape(5.0, PLXEaseDetail::kWave * 1.5 / 5.0, x); });
}

double PLXEasingCurves::BounceShape(double x)
{
    const double k = std::ceil(std::log(1.0 - (7.0 - 11.0 * x) / 8.0) / std::log(0.5));
    const double a = std::pow(0.5, k);
    const double b = 2.0 * (1.0 - a);
    const double c = (11.0 - 6.0 * b - 11.0 * x) / 4.0;
    return a * a - c * c;
}
