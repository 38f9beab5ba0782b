#pragma once
// Rectangle of four 32-bit floats: left, top, right, bottom.
#include "rklib2/RKUtil2/RKPoint.h"
#include "rklib2/RKUtil2/RKRect.h"

class RKFloatRect {
public:
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    RKFloatRect() = default;
    RKFloatRect(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}

    void Set(float l, float t, float r, float b)
    {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    float Width() const { return right - left; }
    float Height() const { return bottom - top; }
    bool IsZero() const { return left == 0.0f && top == 0.0f && right == 0.0f && bottom == 0.0f; }

    // Grows to include the other; with the flag, an all-zero rectangle takes
    // the other unchanged.
    void Union(const RKFloatRect& other, bool emptyTakesOther = false);
    // Smaller left and top, larger right and bottom.
    static RKFloatRect Union(const RKFloatRect& a, const RKFloatRect& b);
    // Becomes the common part with the other; without one, all zeros and false.
    bool Intersect(const RKFloatRect& other);
    // Width or height not positive.
    bool IsEmpty() const { return !(right > left) || !(bottom > top); }
    void Inflate(float dx, float dy);
    void Normalize();
    RKFloatRect Offset(float dx, float dy) const;
    // The middle, computed in double precision.
    void GetCenter(RKFloatPoint& out) const
    {
        out.x = static_cast<float>((static_cast<double>(left) + right) * 0.5);
        out.y = static_cast<float>((static_cast<double>(top) + bottom) * 0.5);
    }
    // Cuts the width or height (or both) to the aspect of the other rectangle;
    // with the flag the cut is shared between both sides.
    void FitToAspect(const RKFloatRect& aspect, bool centre);
    // Moves the rectangle, keeping its size, to lie inside the bounds (top and
    // left win over bottom and right); with the flag then cuts it to them.
    void MoveInside(const RKFloatRect& bounds, bool clip);

    // Each edge rounded outwards to the next whole pixel unless it lies
    // within 0.001 of one (ties to even); values outside the 32-bit range
    // saturate and NaN gives 0. Answers the rectangle filled.
    RKRect& RoundToRect(RKRect& out) const;
    RKRect& GetRect(RKRect& out) const { return RoundToRect(out); }
    // Left and top edges inside, right and bottom outside; NaN never inside.
    bool ContainsPoint(const RKFloatPoint& p) const
    {
        return left <= p.x && p.x < right && top <= p.y && p.y < bottom;
    }

    bool operator==(const RKFloatRect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const RKFloatRect& o) const { return !(*this == o); }
};

static_assert(sizeof(RKFloatRect) == 16, "four 32-bit floats");
