#include "rklib2/RKUtil2/RKRect.h"

#include <algorithm>
#include <utility>

bool RKRect::Intersect(const RKRect& o)
{
    return Intersect(*this, o);
}

bool RKRect::Intersect(const RKRect& a, const RKRect& b)
{
    RKRect r(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom));
    if (r.IsEmpty()) {
        Set(0, 0, 0, 0);
        return false;
    }
    *this = r;
    return true;
}

RKRect& RKRect::Union(const RKRect& o)
{
    left = std::min(left, o.left);
    top = std::min(top, o.top);
    right = std::max(right, o.right);
    bottom = std::max(bottom, o.bottom);
    return *this;
}

// Equal rectangles: four unset rectangles, false. No intersection: above is the
// whole rectangle, the others unset, true. Otherwise the rectangles around the
// intersection I (some may be empty), true.
bool RKRect::SplitAround(const RKRect& other, RKRect& leftPiece, RKRect& above, RKRect& rightPiece, RKRect& below) const
{
    if (*this == other) {
        leftPiece.SetInvalid();
        above.SetInvalid();
        rightPiece.SetInvalid();
        below.SetInvalid();
        return false;
    }
    RKRect i;
    if (!i.Intersect(*this, other)) {
        above = *this;
        leftPiece.SetInvalid();
        rightPiece.SetInvalid();
        below.SetInvalid();
        return true;
    }
    above = *this;
    above.bottom = i.top;
    below = *this;
    below.top = i.bottom;
    leftPiece = i;
    leftPiece.left = left;
    leftPiece.right = i.left;
    rightPiece = i;
    rightPiece.left = i.right;
    rightPiece.right = right;
    return true;
}

void RKRect::FitToAspect(int32_t a, int32_t b, bool centre)
{
    int32_t w = right - left;
    int32_t h = bottom - top;
    int32_t fitW = b != 0 ? static_cast<int32_t>(static_cast<int64_t>(a) * h / b) : 0;
    int32_t fitH = a != 0 ? static_cast<int32_t>(static_cast<int64_t>(b) * w / a) : 0;
    if (fitW < w) {
        if (centre)
            left += (w - fitW) >> 1;
        right = left + fitW;
    }
    if (fitH < h) {
        if (centre)
            top += (h - fitH) >> 1;
        bottom = top + fitH;
    }
}

void RKRect::MoveInside(const RKRect& bounds, bool clip)
{
    if (top < bounds.top)
        Offset(0, bounds.top - top);
    if (bottom > bounds.bottom)
        Offset(0, bounds.bottom - bottom);
    if (left < bounds.left)
        Offset(bounds.left - left, 0);
    if (right > bounds.right)
        Offset(bounds.right - right, 0);
    if (clip) {
        left = std::max(left, bounds.left);
        top = std::max(top, bounds.top);
        right = std::min(right, bounds.right);
        bottom = std::min(bottom, bounds.bottom);
    }
}

void RKRect::Normalize()
{
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
}
