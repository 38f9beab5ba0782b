#pragma once
// The stroke geometry shared by the pen and its shape routines: the stroke
// state, the dash cursor, the line information with its routines, and the
// helpers (heading, fast reciprocal square root, circles).
#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

#include "rklib2/RKUtil2/IRKRandomNumberManager.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKPoint.h"
#include "rklib2/RKVector/IRKPolygon.h"
#include "rklib2/RKVector/IRKVectorPenItem.h"
#include "rklib2/RKVector/IRKVectorPenStyle.h"

// Single-precision constants of the stroke code.
inline constexpr float kRKStrokePi = 3.1415927f;
inline constexpr float kRKStrokeHalfPi = 1.5707964f;
inline constexpr float kRKStrokeThreeHalfPi = 4.712389f;
inline constexpr float kRKStrokeTwoPi = 6.2831855f;
// Segments longer than this are skipped by the routines that measure.
inline constexpr float kRKStrokeLongest = 2000000.0f;
// Bounds on what one call lays down: pattern elements (dashes, stamps) per
// segment or curve, spray dots per segment or curve, and the k of a circle
// (8k points).
inline constexpr int32_t kRKStrokeMaxElements = 100000;
inline constexpr int32_t kRKStrokeMaxSprayDots = 20000;
inline constexpr int32_t kRKStrokeMaxCircleK = 1024;
// Contour points one spray call lays down at most: many wide dots get
// coarser circles instead of gigabytes of points.
inline constexpr int64_t kRKStrokeMaxSprayPoints = int64_t(1) << 20;

// 1/sqrt(s): the bit-pattern estimate and one Newton step.
inline float RKFastRsqrt(float s)
{
    const int32_t i = 0x5F3759DF - (std::bit_cast<int32_t>(s) >> 1);
    const float r = std::bit_cast<float>(i);
    return r * (1.5f - 0.5f * s * r * r);
}

// Direction of (dx, dy) from the +y axis towards the +x axis, in [0, 2pi).
float RKStrokeHeading(float dx, float dy);

struct RKVDPPointBuffer {
    explicit RKVDPPointBuffer(int32_t size) : x(size_t(size)), y(size_t(size)), types(size_t(size)), capacity(size) {}
    std::vector<float> x, y;
    std::vector<uint8_t> types;
    int32_t count = 0;
    int32_t capacity = 0;
};

struct RKVDPCurveSlot {
    RKVDPPointBuffer* buffer = nullptr;
    int32_t first = 0;
    int32_t end = 0;
};

struct RKVDPStrokeState {
    int32_t joinKind = 0;
    float halfWidth = 0.0f;
    float mitreExtra = 0.0f;
    float previousX = 0.0f, previousY = 0.0f;
    float currentX = 0.0f, currentY = 0.0f;
    RKVDPCurveSlot curves[3];
};

// Position in a dash pattern: positive entries are drawn lengths, negative
// ones gaps. The entries belong to the pen style.
struct RKVDPDashCursor {
    int32_t count = 0;
    int32_t index = 0;
    float offset = 0.0f;
    const float* entries = nullptr;

    // True when the pattern has a length to walk (entries whose lengths sum
    // above 0); without one, dashes are solid and stamps are not placed.
    bool HasPeriod() const;
    float Start();
    float Next();
    void EndOffset(float overshoot);
};

struct RKVDPJoinInfo {
    const float* x = nullptr;
    const float* y = nullptr;
    int32_t count = 0;
    float halfWidth = 0.0f;
    float mitreExtra = 0.0f;
    int32_t index = 0;
};

struct RKVDPLineInfo;
using RKVDPSegmentRoutine = void (*)(IRKPolygon* output, RKVDPLineInfo& info, RKVDPStrokeState& state);
// ends: S_left, S_right, E_right, E_left, or null.
using RKVDPPolylineRoutine = void (*)(IRKPolygon* output, RKVDPLineInfo& info, RKVDPStrokeState& state,
                                      const RKFloatPoint* ends);
// points: the curve's points (four for a cubic).
using RKVDPCurveRoutine = void (*)(IRKPolygon* output, RKVDPLineInfo& info, RKVDPStrokeState& state,
                                   const RKFloatPoint* points);
using RKVDPJoinRoutine = void (*)(IRKPolygon* output, const RKVDPJoinInfo& join);

struct RKVDPLineData {
    int32_t roundEnds = 0;
    float strokeScale = 0.0f;
    RKVDPDashCursor dash;
    RKInterfacePtr<IRKVectorPenItem> stampItem;
    RKInterfacePtr<IRKVectorPenItem> decorationItem;
    RKInterfacePtr<IRKVectorPenStyle> style;
    uint32_t styleKind = 1;
    uint32_t decorationFlags = 0;
    RKVDPSegmentRoutine segment = nullptr;
    RKVDPPolylineRoutine polyline = nullptr;
    RKVDPCurveRoutine curve = nullptr;
    RKVDPCurveRoutine twoPointCurve = nullptr;
    RKVDPJoinRoutine join = nullptr;
    float styleValue = 0.0f;
    RKInterfacePtr<IRKRandomNumberManager> random;
    int32_t randomCursor = 0;
};

struct RKVDPLineInfo : RKVDPLineData {
    explicit RKVDPLineInfo(int32_t blocks);
    virtual ~RKVDPLineInfo();

    // A float in [0, 1] from the random tables (0.5 without them).
    float NextRandom();

    // Two owned blocks that nothing reads.
    std::unique_ptr<uint8_t[]> block28;
    std::unique_ptr<uint8_t[]> block12;
};

// One closed contour of count points appended to the output.
bool RKStrokeAddContour(IRKPolygon* output, int32_t count, float*& x, float*& y, uint8_t*& types);
// A circle of 8k points (k from the radius, at most maxK) around (cx, cy).
void RKStrokeCircle(IRKPolygon* output, float cx, float cy, float radius, int32_t maxK = kRKStrokeMaxCircleK);
