#pragma once
// What the three rotations share: turning one angle of the display
// transform by some degrees or to an angle, clockwise or back, in
// milliradians.
#include "PLXCommon/Animation/PLXAnimationBase.h"
#include "PLXCommon/Objects/PLXDisplayData.h"

class PLXAnimationRotationStruct : public PLXAnimationBase {
public:
    uint32_t GetKindBits() const override { return m_bits; }
    // The target becomes the magnitude of the degrees, turning back
    // (counter-clockwise) when clockwise is false.
    void SetAngle(float degrees, bool clockwise);
    void SetTarget(float degrees, bool direction) override { SetAngle(degrees, direction); }
    void Start() override;
    bool Step(uint32_t now) override;
    int32_t Stop(uint32_t bits) override;
    void BeginPass(uint32_t now) override;
    void BeginReturnPass(uint32_t now) override;

protected:
    // Bits: 4 about x (flag 4), 8 about y (flag 2), 16 in the plane (flag 1).
    // A negative angle turns back.
    PLXAnimationRotationStruct(PLXActiveGraphicalObject* owner, uint32_t bits, float degrees,
                               const PLXAnimationTiming& timing);

private:
    void Turn();
    void Write(double radians);
    uint32_t Flag() const;

    uint32_t m_bits;
    PLXDisplayData m_own;
    float m_degrees;
    bool m_counterClockwise;
    double m_start = 0;
    int64_t m_change = 0;
    int32_t m_sign = 1;
    double m_goal = 0;
};
