#pragma once
// Moves an object along a path: positions 0..100000 run over the whole
// path and wrap, optionally turning the object with the path's direction
// on top of its authored rotation.
#include <cstdint>

#include "PLXCommon/Animation/PLXAnimationBase.h"
#include "PLXCommon/Objects/PLXDisplayData.h"
#include "rklib2/RKUtil2/RKPoint.h"

class IPLXAnimationPath;

class PLXAnimationPathStruct : public PLXAnimationBase {
public:
    static constexpr int64_t kWhole = 100000;

    // The path is not owned. Absolute 0: the path starts where the object
    // is; 1: the object's centre is put on the path; 2: on the path's own
    // coordinates (origin 0, 0).
    PLXAnimationPathStruct(PLXActiveGraphicalObject* owner, IPLXAnimationPath* path, int32_t start, int32_t end,
                           bool turn, const PLXAnimationTiming& timing);
    PLXAnimationBase* Clone() const override { return new PLXAnimationPathStruct(*this); }
    void Start() override;
    bool Step(uint32_t now) override;
    int32_t Stop(uint32_t bits) override;
    void BeginPass(uint32_t now) override;
    void BeginReturnPass(uint32_t now) override;

private:
    void PlaceAt(int64_t position);
    void Turn();

    IPLXAnimationPath* m_path;
    bool m_turn;
    PLXDisplayData m_own;
    int64_t m_startPosition, m_endPosition;
    int64_t m_range = 0;
    int32_t m_direction = 1;
    int32_t m_startOffset[2] = {0, 0};
    RKFloatPoint m_origin{0.0f, 0.0f};
    double m_length = 0.0;
};
