#include "transitions/RKPageCurlTransitionBlock.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <utility>

#include "rklib2/RKGfxLib2/IRKAlphaSurface.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawTarget.h"
#include "rklib2/RKGfxLib2/IRKGfxSurfaceDibOwner.h"
#include "rklib2/RKGfxLib2/RKDibLockScope.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxLib2/RKGfxSurfaceLock.h"
#include "rklib2/RKGfxUtil/RKGfxRegion.h"
#include "rklib2/RKUtil2/RKQueryInterface.h"

namespace RKPageCurlTransitionBlockLocal {

// The widest curl built: past it (a huge radius) the geometry no longer
// fits its integers.
constexpr float kMaxCurlExtent = 65536.0f;
// cos(89 degrees), and 89 and 91 degrees in radians.
constexpr float kMinCos = 0.017452406f;
constexpr float kQuarterLessDegree = 1.5533430f;
constexpr float kQuarterPastDegree = 1.5882496f;

float Single(double v)
{
    return float(v);
}

// Toward zero, saturating; NaN gives 0.
int32_t Truncate(float v)
{
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0f)
        return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}

int32_t Saturate(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// asin of a ratio that float steps may carry a hair past 1.
float ArcSine(float ratio)
{
    return Single(std::asin(double(std::clamp(ratio, -1.0f, 1.0f))));
}

} // namespace RKPageCurlTransitionBlockLocal

IRKUnknown* RKCreatePageCurlTransitionBlock(void*)
{
    return static_cast<IRKTransitionBlock*>(new RKPageCurlTransitionBlock);
}

bool RKPageCurlTransitionBlock::QueryInterface(RKREFIID iid, void** out)
{
    if (!out)
        return false;
    if (IsEqualGUID(iid, IID_IRKPageCurlTransitionBlock))
        return Answer(static_cast<IRKPageCurlTransitionBlock*>(this), out);
    return RKSimpleTransitionBlock::QueryInterface(iid, out);
}

void RKPageCurlTransitionBlock::SetRadius(const float& radius, bool relative)
{
    if (relative)
        m_radiusFraction = radius;
    else
        m_radius = radius;
    m_relative = relative;
}

void RKPageCurlTransitionBlock::Begin(const RKRect& oldRect, const RKRect& newRect, int32_t kind)
{
    namespace L = RKPageCurlTransitionBlockLocal;
    m_ready = false;
    m_front = {};
    m_back = {};
    m_walk = {};
    m_curlWidth = 0;
    RKSimpleTransitionBlock::Begin(oldRect, newRect, kind);
    // Within a degree of a quarter turn the fold would run along the rows
    // and the cylinder grow without bound: such an angle takes 89 (or 91)
    // degrees on its side.
    float angle = std::isfinite(m_angle) ? m_angle : 0.0f;
    if (std::fabs(L::Single(std::cos(double(angle)))) < L::kMinCos) {
        const bool down = std::sin(double(angle)) < 0, back = std::cos(double(angle)) < 0;
        angle = (back ? L::kQuarterPastDegree : L::kQuarterLessDegree) * (down ? -1.0f : 1.0f);
    }
    m_effectiveAngle = angle;
    m_cos = L::Single(std::cos(double(angle)));
    m_sin = L::Single(std::sin(double(angle)));
    m_tan = L::Single(std::tan(double(angle)));
    if (m_relative)
        m_radius = float(m_oldArea.Width()) * m_radiusFraction;
    m_curlRadius = m_radius;
    float e = m_curlRadius / std::fabs(m_cos);
    // The curl is at least a pixel wide (else the back map has no entry to
    // start the flap from) and at most the bound.
    if (!(e >= 1.0f)) {
        m_curlRadius = std::fabs(m_cos);
        e = 1.0f;
    } else if (!(e <= L::kMaxCurlExtent)) {
        m_curlRadius = L::kMaxCurlExtent * std::fabs(m_cos);
        e = m_curlRadius / std::fabs(m_cos);
    }
    const float left = float(m_newArea.left), right = float(m_newArea.right), height = float(m_newArea.Height());
    const float slant = height * m_tan;
    if (m_tan < 0) {
        m_startX = left - e;
        m_endX = right + e - slant;
    } else {
        m_startX = left - e - slant;
        m_endX = right + e;
    }
    m_curlWidth = L::Truncate(e);
    const int64_t length = int64_t(m_oldArea.Width()) + m_oldArea.Height();
    // An area past any screen is not curled.
    if (length <= 0 || length > (int64_t(1) << 20))
        return;
    try {
        const size_t mapSize = size_t(m_curlWidth) + 5;
        for (RKPageCurlMap* map : {&m_front, &m_back}) {
            map->xOffsets.assign(mapSize, 0);
            map->yOffsets.assign(mapSize, 0);
            if (m_shading)
                map->shades.assign(mapSize, 0);
        }
        m_walk.stepX.assign(size_t(length), 0);
        m_walk.stepY.assign(size_t(length), 0);
        if (m_shading)
            m_walk.shades.assign(size_t(length), 0);
        m_walk.length = int32_t(length);
    } catch (const std::bad_alloc&) {
        m_front = {};
        m_back = {};
        m_walk = {};
        return;
    }
    BuildMaps(m_cos, m_sin);
    m_rowIncrement = m_tan;
    BuildWalk(m_sin);
    m_ready = true;
}

void RKPageCurlTransitionBlock::BuildMaps(float c, float s)
{
    namespace L = RKPageCurlTransitionBlockLocal;
    const int32_t count = m_curlWidth;
    const float r = m_curlRadius;
    // An angle whose sine is 0 takes the arrangement of a positive sine.
    const bool positive = !(s < 0);
    m_front.count = count;
    m_back.count = count;
    float e = positive ? 0.0f : (c < 0 ? -r : r);
    for (int32_t i = 0; i < count; ++i) {
        const float g = r * L::ArcSine(e / r) - e;
        if (positive) {
            m_front.xOffsets[size_t(i)] = L::Truncate(g * c);
            m_front.yOffsets[size_t(i)] = L::Truncate(-g * s);
            e += c;
        } else {
            m_front.xOffsets[size_t(i)] = L::Truncate(-g * c);
            m_front.yOffsets[size_t(i)] = L::Truncate(g * s);
            e -= c;
        }
    }
    // The far half: a + b stays the radius as both move by the cosine.
    float a = positive ? 0.0f : r, b = positive ? r : 0.0f;
    const bool aRises = positive == (c > 0);
    const bool negate = (positive && c > 0) || (!positive && !(c > 0));
    for (int32_t i = 0; i < count; ++i) {
        const float v = r * L::ArcSine(a / r) - b - 2.0f * r;
        if (negate) {
            m_back.xOffsets[size_t(i)] = L::Truncate(-v * c);
            m_back.yOffsets[size_t(i)] = L::Truncate(v * s);
        } else {
            m_back.xOffsets[size_t(i)] = L::Truncate(v * c);
            m_back.yOffsets[size_t(i)] = L::Truncate(-v * s);
        }
        if (aRises)
            a += c, b -= c;
        else
            a -= c, b += c;
    }
    if (!m_shading)
        return;
    for (int32_t i = 0; i < count; ++i) {
        const float front = L::Single(std::sin(double(float(count - i) * 1.57f / float(count))));
        const int32_t f = positive ? L::Truncate((1.0f - front) * 16.0f) : L::Truncate(front * 16.0f);
        m_front.shades[size_t(i)] = uint32_t(std::clamp(f, 0, 64)) << 24;
        const float back = L::Single(std::sin(double(float(i) * 1.57f / float(count) + 1.57f)));
        const int32_t k = positive ? L::Truncate((1.0f - back) * 64.0f) : L::Truncate(back * 64.0f);
        m_back.shades[size_t(i)] = uint32_t(std::clamp(k, 0, 64)) << 24;
    }
}

void RKPageCurlTransitionBlock::BuildWalk(float s)
{
    namespace L = RKPageCurlTransitionBlockLocal;
    const int32_t length = m_walk.length;
    float dx = L::Single(std::cos(double(2.0f * m_effectiveAngle))),
          dy = -L::Single(std::sin(double(2.0f * m_effectiveAngle)));
    if (s < 0)
        dx = -dx, dy = -dy;
    float ax = 0.0f, ay = 0.0f;
    int32_t lastX = 0, lastY = 0;
    for (int32_t i = 0; i < length; ++i) {
        ax += dx;
        ay += dy;
        const int32_t x = L::Truncate(ax), y = L::Truncate(ay);
        m_walk.stepX[size_t(i)] = x - lastX;
        m_walk.stepY[size_t(i)] = y - lastY;
        lastX = x;
        lastY = y;
    }
    const auto begin = m_walk.stepX.begin(), end = begin + length;
    const auto beginY = m_walk.stepY.begin(), endY = beginY + length;
    m_walk.xRises = std::any_of(begin, end, [](int32_t v) { return v > 0; });
    m_walk.xFalls = std::any_of(begin, end, [](int32_t v) { return v < 0; });
    m_walk.yRises = std::any_of(beginY, endY, [](int32_t v) { return v > 0; });
    m_walk.yFalls = std::any_of(beginY, endY, [](int32_t v) { return v < 0; });
    if (!m_shading)
        return;
    // From the fold: a light band up and down over 2n pixels, a shadow
    // deepening over m, then an even eighth; never past the walk's end.
    const int64_t n = L::Truncate(m_curlRadius * 0.3f), m = L::Truncate(m_curlRadius * 0.75f);
    for (int64_t i = 0; i < length; ++i) {
        uint32_t shade;
        if (i < n)
            shade = uint32_t(i * 64 / n) << 24 | 0xFFFFFF;
        else if (i < 2 * n)
            shade = uint32_t((n - (i - n)) * 64 / n) << 24 | 0xFFFFFF;
        else if (i < 2 * n + m)
            shade = uint32_t((i - 2 * n) * 32 / m) << 24;
        else
            shade = 0x20000000;
        m_walk.shades[size_t(i)] = shade;
    }
}

bool RKPageCurlTransitionBlock::Update(uint32_t elapsed)
{
    RKSimpleTransitionBlock::Update(elapsed);
    const bool reversed = m_reversed || m_kind == 4;
    if (uint32_t(m_currentTime) > uint32_t(m_endTime)) {
        m_finished = true;
        m_progress = reversed ? 0.0f : 1.0f;
        return false;
    }
    const int32_t span = int32_t(uint32_t(m_endTime) - uint32_t(m_startTime));
    if (span == 0) {
        // No duration: the end at once, nothing divides by 0.
        m_progress = reversed ? 0.0f : 1.0f;
    } else {
        const float x = float(uint32_t(m_endTime) - elapsed) / float(span);
        m_progress = reversed ? x : 1.0f - x;
    }
    InvalidateThroughSession(m_newArea);
    return true;
}

void RKPageCurlTransitionBlock::Draw(IRKGfxSurface* picture, IRKGfxSurface* other, IRKGfxDrawTarget* target,
                                     const RKGfxRegion& region, bool behind)
{
    namespace L = RKPageCurlTransitionBlockLocal;
    if (m_kind == 4)
        std::swap(picture, other);
    if (!picture || !target)
        return;
    const RKPoint offset(m_newArea.left - m_oldArea.left, m_newArea.top - m_oldArea.top);
    if (behind) {
        picture->DrawAt(target, m_oldArea, offset, region, 255, 0);
        return;
    }
    if (!m_ready) {
        if (m_progress >= 1.0f)
            picture->DrawAt(target, m_oldArea, offset, region, SessionOpacity(), 0);
        return;
    }
    const RKRect& bounds = region.GetBounds();
    RKRect g = m_oldArea, h = m_newArea;
    if (!g.Intersect(bounds) || !h.Intersect(bounds))
        return;
    auto pictureOwner = RKQueryInterface<IRKGfxSurfaceDibOwner>(picture, IID_IRKGfxSurfaceDibOwner);
    auto targetOwner = RKQueryInterface<IRKGfxSurfaceDibOwner>(target, IID_IRKGfxSurfaceDibOwner);
    if (!pictureOwner || !targetOwner)
        return;
    RKDibLockScope pictureLock(pictureOwner.Get(), g, 1);
    RKDibLockScope targetLock(targetOwner.Get(), h, 0);
    RKGfxPixelBuffer* pictureBits = pictureLock.GetBuffer();
    RKGfxPixelBuffer* targetBits = targetLock.GetBuffer();
    if (!pictureBits || !targetBits)
        return;
    RKInterfacePtr<IRKAlphaSurface> pictureAlpha, targetAlpha;
    if (auto pictureTarget = RKQueryInterface<IRKGfxDrawTarget>(picture, IID_IRKGfxDrawTarget))
        pictureTarget->GetAlphaSurface(pictureAlpha);
    target->GetAlphaSurface(targetAlpha);
    RKGfxSurfaceLock pictureAlphaLock, targetAlphaLock;
    if (pictureAlpha)
        pictureAlphaLock.Lock(pictureAlpha.Get(), g, 0);
    if (targetAlpha)
        targetAlphaLock.Lock(targetAlpha.Get(), h, 0);
    RKGfxPixelBuffer* pictureAlphaBits = pictureAlpha ? pictureAlphaLock.GetBits() : nullptr;
    RKGfxPixelBuffer* targetAlphaBits = targetAlpha ? targetAlphaLock.GetBits() : nullptr;
    if ((pictureAlphaBits && pictureAlphaBits->BitsPerPixel() != 8) ||
        (targetAlphaBits && targetAlphaBits->BitsPerPixel() != 8))
        return;
    // The picture is read where the target is written: keep to what the
    // area and every locked buffer hold alike.
    RKRect k = g;
    for (const RKRect* r : {&h, &pictureBits->rect, &targetBits->rect})
        if (!k.Intersect(*r))
            return;
    for (RKGfxPixelBuffer* plane : {pictureAlphaBits, targetAlphaBits})
        if (plane && !k.Intersect(plane->rect))
            return;
    g = h = k;
    const int32_t depth = targetBits->format.GetDepth();
    if (pictureBits->format.GetDepth() != depth)
        return;
    const uint8_t opacity = uint8_t(std::clamp(SessionOpacity(), 0, 255));
    const bool translucent = opacity != 255;
    const int32_t index = RKPageCurlSpanIndex(translucent, pictureAlphaBits != nullptr, targetAlphaBits != nullptr,
                                              depth);
    if (index < 0)
        return;
    const bool notOpaque =
        translucent || (pictureAlphaBits && pictureAlpha->Classify(g) != RKAlphaClassOpaque);
    const bool shaded = m_shading && !m_front.shades.empty() && !m_walk.shades.empty();
    const RKPageCurlSpanTables& tables = RKGetPageCurlSpanTables();
    const RKPageCurlCopySpan copy = tables.copy[index];
    const RKPageCurlCurlPairSpan curl = (shaded ? tables.shadedCurlPair : tables.plainCurlPair)[index];
    const RKPageCurlCurlSpan curlOne = (shaded ? tables.shadedCurl : tables.plainCurl)[index];
    const RKPageCurlFlapSpan flap = (shaded ? tables.shadedFlap : tables.plainFlap)[index];

    RKPageCurlSpanContext context;
    context.picture = pictureBits;
    context.pictureAlpha = pictureAlphaBits;
    context.target = targetBits;
    context.targetAlpha = targetAlphaBits;
    context.opacity = opacity;
    context.clamp = g;
    context.targetClamp = h;

    const int32_t bytes = (depth + 7) / 8;
    const bool positive = !(m_sin < 0);
    float progress = m_progress;
    int32_t byteStep = -bytes;
    if (!positive) {
        progress = 1.0f - progress;
        byteStep = bytes;
    }
    float x = m_startX + (m_endX - m_startX) * progress;
    const int64_t cw = m_curlWidth;
    const int32_t last = m_back.count - 1;
    // Where each map's entries can land, from a fold at 0 on row 0: a row
    // for which one map lands wholly outside the picture takes the other
    // map alone (the one outside would draw nothing).
    struct Reach {
        int64_t left = std::numeric_limits<int64_t>::max(), right = std::numeric_limits<int64_t>::min();
        int64_t top = std::numeric_limits<int64_t>::max(), bottom = std::numeric_limits<int64_t>::min();
        bool none = true;
        bool Misses(int64_t fold, int64_t row, const RKRect& k) const
        {
            return none || fold + right < k.left || fold + left >= k.right || row + bottom < k.top ||
                   row + top >= k.bottom;
        }
    } reach[2];
    for (int32_t m = 0; m < 2; ++m) {
        const RKPageCurlMap& map = m ? m_back : m_front;
        const size_t n = std::min({size_t(std::max(map.count, 0)), map.xOffsets.size(), map.yOffsets.size()});
        reach[m].none = n == 0;
        for (size_t p = 0; p < n; ++p) {
            const int64_t at = int64_t(p) + map.xOffsets[p];
            reach[m].left = std::min(reach[m].left, at), reach[m].right = std::max(reach[m].right, at);
            reach[m].top = std::min<int64_t>(reach[m].top, map.yOffsets[p]);
            reach[m].bottom = std::max<int64_t>(reach[m].bottom, map.yOffsets[p]);
        }
    }
    for (int32_t i = 0; i < h.Height(); ++i) {
        const int32_t r = g.top + i, ty = h.top + i;
        const int64_t f = L::Truncate(x);
        const int64_t fold = positive ? f : f - cw, end = positive ? f + cw : f;
        const int64_t over = std::max<int64_t>(0, end - h.right), under = std::max<int64_t>(0, h.left - fold);
        int64_t flatLeft = positive ? h.left : std::max<int64_t>(h.left, end);
        int64_t flatRight = positive ? std::min<int64_t>(h.right, fold) : h.right;
        if (notOpaque && flatRight > flatLeft)
            copy(int32_t(flatLeft), r, int32_t(flatLeft), ty, int32_t(flatRight - flatLeft), context);
        int32_t drawn;
        if (positive) {
            const int64_t count = std::max<int64_t>(0, fold - h.left - over - under);
            drawn = flap(m_walk, L::Saturate(fold + m_back.xOffsets[0]), r + m_back.yOffsets[0],
                         L::Saturate(fold - 1), ty, context, int32_t(count), byteStep);
            flatRight -= drawn;
        } else {
            const int64_t count = std::max<int64_t>(0, h.right - end - over - under);
            drawn = flap(m_walk, L::Saturate(end + m_back.xOffsets[size_t(last)]), r + m_back.yOffsets[size_t(last)],
                         L::Saturate(end), ty, context, int32_t(count), byteStep);
            flatLeft += drawn;
        }
        if (!notOpaque && flatRight > flatLeft)
            copy(int32_t(flatLeft), r, int32_t(flatLeft), ty, int32_t(flatRight - flatLeft), context);
        const int64_t count = end - fold - under - over;
        if (count > 0) {
            const bool frontMisses = reach[0].Misses(fold, r, g), backMisses = reach[1].Misses(fold, r, g);
            if (!frontMisses && !backMisses)
                curl(m_front, m_back, int32_t(fold), r, int32_t(fold + under), ty, context, int32_t(under),
                     int32_t(count), bytes);
            else if (!frontMisses || !backMisses)
                curlOne(frontMisses ? m_back : m_front, int32_t(fold), r, int32_t(fold + under), ty, context,
                        int32_t(under), int32_t(count), bytes);
        }
        x += m_rowIncrement;
    }
}
