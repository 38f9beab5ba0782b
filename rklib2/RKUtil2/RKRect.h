#pragma once
// Integer rectangle: left, top, right, bottom (32-bit). Right and bottom are
// exclusive. The unset rectangle (0, 0, -1, -1) means no rectangle.
#include <cstdint>

#include "rklib2/RKUtil2/RKPoint.h"

class RKRect {
public:
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = -1;
    int32_t bottom = -1;

    RKRect() = default;
    RKRect(int32_t l, int32_t t, int32_t r, int32_t b) : left(l), top(t), right(r), bottom(b) {}
    // From any rectangle record with left, top, right and bottom (the
    // platform's RECT).
    template <class R, class = decltype(R::left, R::top, R::right, R::bottom)>
    explicit RKRect(const R& r) : left(r.left), top(r.top), right(r.right), bottom(r.bottom)
    {
    }
    template <class R, class = decltype(R::left, R::top, R::right, R::bottom)>
    RKRect& operator=(const R& r)
    {
        Set(r.left, r.top, r.right, r.bottom);
        return *this;
    }
    // The rectangle as another rectangle record.
    template <class R>
    R To() const
    {
        R r{};
        r.left = left;
        r.top = top;
        r.right = right;
        r.bottom = bottom;
        return r;
    }

    void Set(int32_t l, int32_t t, int32_t r, int32_t b)
    {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    void SetInvalid() { Set(0, 0, -1, -1); }
    static void InitUnset(RKRect& r) { r.SetInvalid(); }
    bool IsUnset() const { return left == 0 && top == 0 && right == -1 && bottom == -1; }

    // Edges further apart than 32 bits can hold (damaged input) saturate.
    int32_t Width() const { return Saturate(int64_t(right) - left); }
    int32_t Height() const { return Saturate(int64_t(bottom) - top); }
    // Width times height, in 64 bits so large rectangles cannot overflow.
    int64_t Area() const { return (int64_t(right) - left) * (int64_t(bottom) - top); }
    // Empty: width or height not positive.
    bool IsEmpty() const { return Width() <= 0 || Height() <= 0; }

    RKPoint TopLeft() const { return RKPoint(left, top); }
    RKPoint BottomRight() const { return RKPoint(right, bottom); }
    // (left, bottom - 1): the last row's first pixel.
    RKPoint BottomLeft() const { return RKPoint(left, bottom - 1); }
    // left + half the width, top + half the height (halves by arithmetic shift).
    RKPoint Center() const
    {
        return RKPoint(int32_t(left + ((int64_t(right) - left) >> 1)), int32_t(top + ((int64_t(bottom) - top) >> 1)));
    }
    // Half the sums of the edges (arithmetic shift).
    RKPoint GetCentre() const
    {
        return RKPoint(int32_t((int64_t(left) + right) >> 1), int32_t((int64_t(top) + bottom) >> 1));
    }

    RKRect& operator+=(const RKPoint& p) { return Offset(p.x, p.y); }
    RKRect& operator-=(const RKPoint& p) { return Offset(-int64_t(p.x), -int64_t(p.y)); }
    RKRect operator+(const RKPoint& p) const { return RKRect(*this) += p; }
    RKRect operator-(const RKPoint& p) const { return RKRect(*this) -= p; }
    // Edges pushed past the 32-bit range stop at its ends (damaged data can
    // put them there).
    RKRect& Offset(int64_t dx, int64_t dy)
    {
        left = Saturate(left + dx);
        right = Saturate(right + dx);
        top = Saturate(top + dy);
        bottom = Saturate(bottom + dy);
        return *this;
    }
    // Grows by dx and dy on every side (negative values shrink).
    RKRect& Inflate(int32_t dx, int32_t dy)
    {
        left = Saturate(int64_t(left) - dx);
        top = Saturate(int64_t(top) - dy);
        right = Saturate(int64_t(right) + dx);
        bottom = Saturate(int64_t(bottom) + dy);
        return *this;
    }

    bool operator==(const RKRect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const RKRect& o) const { return !(*this == o); }

    // Left and top inclusive, right and bottom exclusive.
    bool Contains(const RKPoint& p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    bool Contains(int32_t x, int32_t y) const { return Contains(RKPoint(x, y)); }
    bool ContainsRect(const RKRect& o) const
    {
        return o.left >= left && o.top >= top && o.right <= right && o.bottom <= bottom;
    }
    // Share at least one pixel (touching edges do not).
    bool Overlaps(const RKRect& o) const { return right > o.left && o.right > left && bottom > o.top && o.bottom > top; }

    // Becomes the intersection; an empty result becomes all zeros and false.
    bool Intersect(const RKRect& o);
    bool Intersect(const RKRect& a, const RKRect& b);
    // Smallest left and top, largest right and bottom (an unset rectangle
    // takes part like any other).
    RKRect& Union(const RKRect& o);

    // Cuts this rectangle around its intersection with the other into the
    // rectangles left, above, right and below; see the source for the cases.
    bool SplitAround(const RKRect& other, RKRect& leftPiece, RKRect& above, RKRect& rightPiece, RKRect& below) const;

    // Shrinks to the aspect ratio a : b (centred with the flag).
    void FitToAspect(int32_t a, int32_t b, bool centre);
    // Moves, keeping the size, to lie inside the bounds; then cuts to them
    // with the clip flag.
    void MoveInside(const RKRect& bounds, bool clip);
    // Swaps left with right and top with bottom where they are reversed.
    void Normalize();

private:
    static int32_t Saturate(int64_t v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v); }
};

static_assert(sizeof(RKRect) == 16, "four 32-bit fields");
