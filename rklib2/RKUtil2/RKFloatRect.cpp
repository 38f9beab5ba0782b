#include "rklib2/RKUtil2/RKFloatRect.h"

#include <algorithm>
#include <cmath>
#include <utility>

void RKFloatRect::Union(const RKFloatRect& other, bool emptyTakesOther)
{
    if (emptyTakesOther && IsZero()) {
        *this = other;
        return;
    }
    *this = Union(*this, other);
}

RKFloatRect RKFloatRect::Union(const RKFloatRect& a, const RKFloatRect& b)
{
    return RKFloatRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                       std::max(a.bottom, b.bottom));
}

bool RKFloatRect::Intersect(const RKFloatRect& other)
{
    RKFloatRect r(std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                  std::min(bottom, other.bottom));
    if (r.IsEmpty()) {
        Set(0, 0, 0, 0);
        return false;
    }
    *this = r;
    return true;
}

void RKFloatRect::Inflate(float dx, float dy)
{
    left -= dx;
    right += dx;
    top -= dy;
    bottom += dy;
}

void RKFloatRect::Normalize()
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
}

RKFloatRect RKFloatRect::Offset(float dx, float dy) const
{
    return RKFloatRect(left + dx, top + dy, right + dx, bottom + dy);
}

void RKFloatRect::FitToAspect(const RKFloatRect& aspect, bool centre)
{
    float w = Width(), h = Height();
    float aw = aspect.Width(), ah = aspect.Height();
    float fitWidth = ah != 0.0f ? aw * h / ah : 0.0f;
    float fitHeight = aw != 0.0f ? ah * w / aw : 0.0f;
    if (w > fitWidth) {
        if (centre)
            left += (w - fitWidth) / 2.0f;
        right = left + fitWidth;
    }
    if (h > fitHeight) {
        if (centre)
            top += (h - fitHeight) / 2.0f;
        bottom = top + fitHeight;
    }
}

void RKFloatRect::MoveInside(const RKFloatRect& bounds, bool clip)
{
    if (top < bounds.top) {
        bottom += bounds.top - top;
        top = bounds.top;
    }
    if (bottom > bounds.bottom) {
        top -= bottom - bounds.bottom;
        bottom = bounds.bottom;
    }
    if (left < bounds.left) {
        right += bounds.left - left;
        left = bounds.left;
    }
    if (right > bounds.right) {
        left -= right - bounds.right;
        right = bounds.right;
    }
    if (clip) {
        left = std::max(left, bounds.left);
        top = std::max(top, bounds.top);
        right = std::min(right, bounds.right);
        bottom = std::min(bottom, bounds.bottom);
    }
}

namespace RKFloatRectDetail {
int32_t Nearest(float v)
{
    float r = std::nearbyint(v);
    if (!(r == r))
        return 0;
    if (r >= 2147483647.0f)
        return INT32_MAX;
    if (r <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(r);
}
} // namespace RKFloatRectDetail

RKRect& RKFloatRect::RoundToRect(RKRect& out) const
{
    using RKFloatRectDetail::Nearest;
    out.Set(Nearest(left - 0.499f), Nearest(top - 0.499f), Nearest(right + 0.499f), Nearest(bottom + 0.499f));
    return out;
}
