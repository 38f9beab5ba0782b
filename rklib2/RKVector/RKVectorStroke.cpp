#include "rklib2/RKVector/RKVectorStroke.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "rklib2/RKVector/IRKContour.h"
#include "rklib2/RKVector/RKSaturate.h"

float RKStrokeHeading(float dx, float dy)
{
    if (dx == 0.0f)
        return dy < 0.0f ? kRKStrokePi : 0.0f;
    if (dy == 0.0f)
        return dx > 0.0f ? kRKStrokeHalfPi : kRKStrokeThreeHalfPi;
    const float a = std::atan(dx / dy);
    if (dy < 0.0f)
        return a + kRKStrokePi;
    return dx > 0.0f ? a : a + kRKStrokeTwoPi;
}

// ---------------------------------------------------------- dash cursor

bool RKVDPDashCursor::HasPeriod() const
{
    if (!entries || count <= 0)
        return false;
    float period = 0.0f;
    for (int32_t i = 0; i < count; ++i)
        period += std::fabs(entries[i]);
    return period > 0.0f && std::isfinite(period);
}

float RKVDPDashCursor::Start()
{
    index = 0;
    if (offset == 0.0f || !HasPeriod())
        return 0.0f;
    float period = 0.0f;
    for (int32_t i = 0; i < count; ++i)
        period += std::fabs(entries[i]);
    // Whole periods change nothing: the walk covers less than one.
    float remaining = std::fmod(std::fabs(offset), period);
    int32_t i = 0;
    for (int32_t steps = 0; steps < 2 * count && std::fabs(entries[i]) <= remaining; ++steps) {
        remaining -= std::fabs(entries[i]);
        i = i + 1 < count ? i + 1 : 0;
    }
    const float entry = entries[i];
    index = i + 1;
    return entry > 0.0f ? entry - remaining : entry + remaining;
}

float RKVDPDashCursor::Next()
{
    if (!entries || count <= 0)
        return 0.0f;
    if (index >= count || index < 0)
        index = 0;
    return entries[index++];
}

void RKVDPDashCursor::EndOffset(float overshoot)
{
    if (index <= 0 || !entries) {
        offset = 0.0f;
        return;
    }
    float sum = 0.0f;
    for (int32_t j = 0; j < index && j < count; ++j)
        sum += std::fabs(entries[j]);
    offset = sum - overshoot;
}

// ------------------------------------------------------ line information

RKVDPLineInfo::RKVDPLineInfo(int32_t blocks) : block28(new uint8_t[28]())
{
    if (blocks == 1 || blocks == 2)
        block12.reset(new uint8_t[12]());
}

RKVDPLineInfo::~RKVDPLineInfo() = default;

float RKVDPLineInfo::NextRandom()
{
    return random ? random->Next(&randomCursor) : 0.5f;
}

// ------------------------------------------------------------- contours

bool RKStrokeAddContour(IRKPolygon* output, int32_t count, float*& x, float*& y, uint8_t*& types)
{
    x = y = nullptr;
    types = nullptr;
    if (!output || count <= 0)
        return false;
    output->AddSizedContour(&x, &y, &types, count, false, false);
    return x && y && types;
}

void RKStrokeCircle(IRKPolygon* output, float cx, float cy, float radius, int32_t maxK)
{
    // The radius counts by its size; k is bounded so that a huge radius
    // cannot ask for an unbounded contour.
    const float r = std::fabs(radius);
    int32_t k = RKSaturate(r, RKRounding::Truncate) >> 1;
    if (k == 0)
        k = 1;
    if (k > std::min(maxK, kRKStrokeMaxCircleK))
        k = std::max(1, std::min(maxK, kRKStrokeMaxCircleK));
    const int32_t n = 8 * k;
    float *x, *y;
    uint8_t* t;
    if (!RKStrokeAddContour(output, n, x, y, t))
        return;
    const float step = kRKStrokeTwoPi / float(n);
    float theta = 0.0f;
    x[0] = cx + r;
    y[0] = cy;
    t[0] = 16;
    for (int32_t j = 1; j < n; ++j) {
        theta += step;
        x[j] = cx + r * std::cos(theta);
        y[j] = cy + r * std::sin(theta);
        t[j] = 20;
    }
}
