#pragma once
// The shapes a pen lays down per style kind: one segment routine per
// straight segment (previous point to current point) and one polyline
// routine per flattened curve (the first curve slot of the stroke state),
// with their helpers.
#include "rklib2/RKVector/RKVectorStroke.h"

// Helpers.
void RKStrokeRectangle(IRKPolygon* output, const RKFloatPoint& p0, const RKFloatPoint& p1, float h);
void RKStrokeCapsule(IRKPolygon* output, const RKFloatPoint& p0, const RKFloatPoint& p1, float h);
void RKStrokeSprayDot(IRKPolygon* output, RKVDPLineInfo& info, float x, float y, float h,
                      int32_t maxK = kRKStrokeMaxCircleK);
// The largest circle k that keeps dots circles within the spray's point budget.
int32_t RKStrokeSprayMaxK(int64_t dots);

// Segment routines.
void RKStrokePlainSegment(IRKPolygon* output, RKVDPLineInfo& info, RKVDPStrokeState& state);
void RKStrokeNibSegment(IRKPolygon* output, RKVDPLineInfo& info, RKVDPStrokeState& state);
void RKStrokeDashSegment(IRKPolygon* output, RKVDPLineInfo& info, RKVDPStrokeState& state);
void RKStrokeStampSegment(IRKPolygon* output, RKVDPLineInfo& info, RKVDPStrokeState& state);
void RKStrokeScatterSegment(IRKPolygon* output, RKVDPLineInfo& info, RKVDPStrokeState& state);
void RKStrokeSpraySegment(IRKPolygon* output, RKVDPLineInfo& info, RKVDPStrokeState& state);

// Polyline routines.
void RKStrokePlainPolyline(IRKPolygon* output, RKVDPLineInfo& info, RKVDPStrokeState& state,
                           const RKFloatPoint* ends);
void RKStrokeNibPolyline(IRKPolygon* output, RKVDPLineInfo& info, RKVDPStrokeState& state, const RKFloatPoint* ends);
void RKStrokeDashPolyline(IRKPolygon* output, RKVDPLineInfo& info, RKVDPStrokeState& state,
                          const RKFloatPoint* ends);
void RKStrokeStampPolyline(IRKPolygon* output, RKVDPLineInfo& info, RKVDPStrokeState& state,
                           const RKFloatPoint* ends);
void RKStrokeScatterPolyline(IRKPolygon* output, RKVDPLineInfo& info, RKVDPStrokeState& state,
                             const RKFloatPoint* ends);
void RKStrokeSprayPolyline(IRKPolygon* output, RKVDPLineInfo& info, RKVDPStrokeState& state,
                           const RKFloatPoint* ends);

// The thick polyline of the dash polyline: points from .. to - 1 of the
// first curve slot between the end points Q0 (start left), Q1 (start
// right), Q2 (end right) and Q3 (end left); fallback gives the direction
// when the points have none.
void RKStrokeThickPolyline(IRKPolygon* output, RKVDPLineInfo& info, RKVDPStrokeState& state, int32_t from,
                           int32_t to, const RKFloatPoint q[4], const RKFloatPoint& fallback);
