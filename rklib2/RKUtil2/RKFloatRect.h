#pragma once
// Rectangle of four 32-bit floats: left, top, right, bottom.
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
    // Cuts the width or height (or both) to the aspect of the other rectangle;
    // with the flag the cut is shared between both sides.
    void FitToAspect(const RKFloatRect& aspect, bool centre);
    // Moves the rectangle, keeping its size, to lie inside the bounds (top and
    // left win over bottom and right); with the flag then cuts it to them.
    void MoveInside(const RKFloatRect& bounds, bool clip);

    bool operator==(const RKFloatRect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const RKFloatRect& o) const { return !(*this == o); }
};

static_assert(sizeof(RKFloatRect) == 16, "four 32-bit floats");
