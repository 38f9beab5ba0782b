#pragma once
// A movable point with a memory of where it started: the current position
// (the RKPoint part) and a rest position, both 16.16 fixed point. Object
// deformations move corners through vertices and convert back at the end.
#include <cstdint>

#include "rklib2/RKUtil2/RKPoint.h"
#include "rklib2/RKUtil2/RKRect.h"

class RKVertex : public RKPoint {
public:
    RKVertex() = default;
    // Both positions take the point's values unchanged (already fixed point).
    RKVertex(const RKPoint& p);
    RKVertex(const RKVertex& other) = default;
    // Both positions (a << 16, b << 16); values beyond +-32767 are pinned
    // there, the largest that 16.16 holds.
    RKVertex(int32_t a, int32_t b);
    virtual ~RKVertex() = default;

    // Rotation about z, y and x at viewing distance 1000 with perspective.
    virtual void Rotate3D(float ax, float ay, float az, bool fromRest);
    // Rotation about a centre in the plane; the two middle values are ignored.
    virtual void Rotate2D(const RKPoint& centre, int32_t, int32_t, float angle, bool fromRest);

    // Copies with the current position changed (rest position kept); 32-bit
    // arithmetic that wraps. A zero divisor leaves its component unchanged.
    RKVertex operator-(int32_t v) const;
    RKVertex operator+(const RKPoint& p) const;
    RKVertex operator*(const RKPoint& p) const;
    RKVertex operator*(int32_t v) const;
    RKVertex operator/(const RKPoint& p) const;
    RKVertex operator/(int32_t v) const;
    RKVertex operator-(const RKPoint& p) const;
    bool operator!=(const RKVertex& o) const { return x != o.x || y != o.y || x0 != o.x0 || y0 != o.y0; }
    bool operator==(const RKVertex& o) const { return !(*this != o); }
    RKVertex& operator=(const RKVertex& o) = default;

    void Offset(int32_t dx, int32_t dy, bool fromRest);
    void Scale(float sx, float sy, bool fromRest);
    void Skew(float kx, float ky, bool fromRest);

    void Rotate(float angle);
    // A zero height or width leaves that factor at 1; with fromRest a zero
    // rest coordinate stays 0.
    void Taper(float a, float b, const RKRect& reference, bool fromRest);
    void ToInteger();
    double DistanceTo(const RKPoint& p) const;
    double LengthFrom(const RKPoint& centre, bool fromRest) const;
    double Cross(const RKVertex& other, bool fromRest) const;
    double Dot(const RKVertex& other, bool fromRest) const;
    // In [0, 2 pi); 0 when either vector has no length.
    double AngleTo(const RKVertex& other, bool fromRest) const;
    double AngleFromRest(const RKPoint& centre) const;
    void ScaleFrom(const RKPoint& centre, float factor, bool fromRest);
    // Unchanged when the vertex sits on the centre.
    void SetDistanceFrom(const RKPoint& centre, float length, bool fromRest);

    int32_t x0 = 0;
    int32_t y0 = 0;
};
