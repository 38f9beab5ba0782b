#pragma once
// The pen: reads the pen description and its style, walks the input's
// contours, lays down segments, curves, joins and decorations through the
// routines of the style kind, and keeps the dash cursor across them.
#include <cstdint>

#include "rklib2/RKUtil2/RKUnknown.h"
#include "rklib2/RKVector/IRKVectorDrawPen.h"
#include "rklib2/RKVector/RKVectorStroke.h"

// The pen's own stroke operations.
class RKVectorDrawPenBase {
public:
    virtual void StrokeSimple(IRKPolygon* output, IRKPolygon* input, IRKVectorPenProperties* properties) = 0;
    virtual void StrokeStyled(IRKPolygon* output, IRKPolygon* input, IRKVectorPenProperties2* properties) = 0;
    virtual void StrokeReserved(IRKPolygon* output, IRKPolygon* input, IRKVectorPenProperties2* properties) = 0;

protected:
    ~RKVectorDrawPenBase() = default;
};

class RKVectorDrawPen : public RKVectorDrawPenBase, public RKUnknown, public virtual IRKVectorDrawPen {
public:
    static constexpr int32_t kCurveCapacity = 100;

    RKVectorDrawPen();
    ~RKVectorDrawPen() override;

    bool QueryInterface(RKREFIID iid, void** out) override;

    RKInterfacePtr<IRKVectorPenProperties>& GetProperties() override { return m_properties; }
    void SetProperties(const RKInterfacePtr<IRKVectorPenProperties>& properties) override
    {
        m_properties = properties.Get();
    }
    void Stroke(IRKPolygon* output, IRKPolygon* input) override;
    void SetScale(const float& scale) override { m_info.strokeScale = scale; }

    void StrokeSimple(IRKPolygon* output, IRKPolygon* input, IRKVectorPenProperties* properties) override;
    void StrokeStyled(IRKPolygon* output, IRKPolygon* input, IRKVectorPenProperties2* properties) override;
    void StrokeReserved(IRKPolygon*, IRKPolygon*, IRKVectorPenProperties2*) override {}

    // One contour of n points (the walk of every stroke).
    void WalkContour(IRKPolygon* output, const float* x, const float* y, const uint8_t* types, int32_t n);

    RKVDPStrokeState& GetState() { return m_state; }
    RKVDPLineInfo& GetLineInfo() { return m_info; }
    float GetDotRadius() const { return m_dotRadius; }

    // The cubic through p[0..3] flattened into the first curve slot and laid
    // down by the polyline routine.
    static void FlattenCubic(IRKPolygon* output, RKVDPLineInfo& info, RKVDPStrokeState& state,
                             const RKFloatPoint* p);
    // Joins at the vertex of the join information.
    static void JoinRound(IRKPolygon* output, const RKVDPJoinInfo& join);
    static void JoinBevel(IRKPolygon* output, const RKVDPJoinInfo& join);
    static void JoinMitre(IRKPolygon* output, const RKVDPJoinInfo& join);

private:
    void SelectRoutines(IRKPolygon* output, IRKVectorPenStyle* style, int32_t joinKind);
    void Decorate(const float* x, const float* y, int32_t index, int32_t n, int32_t mode);
    void JoinAt(IRKPolygon* output, RKVDPJoinInfo& join, int32_t index);

    RKVDPStrokeState m_state;
    RKVDPPointBuffer* m_buffers[3] = {nullptr, nullptr, nullptr};
    RKVDPLineInfo m_info;
    RKInterfacePtr<IRKVectorPenProperties> m_properties;
    float m_dotRadius = 0.0f;
    RKInterfacePtr<IRKVectorPenItemSingleContour> m_dotItem;
};

IRKUnknown* RKCreateVectorDrawPen(void* argument);
