#pragma once
// Moves an object in a straight line at a constant speed inside its
// container, reflected by the walls, for a number of wall hits (the pass
// count; negative: for ever), then by end mode travels back (1), rests
// where it is (2) or stops (0). Keeps its own clock.
#include <cstdint>

#include "PLXCommon/Animation/PLXAnimationBase.h"
#include "PLXCommon/Objects/PLXDisplayData.h"
#include "rklib2/RKUtil2/RKRect.h"

class PLXAnimationBounceStruct : public PLXAnimationBase {
public:
    // Speed in units per 50 ms; degrees from straight up, clockwise; a
    // negative angle picks a random direction at each start.
    PLXAnimationBounceStruct(PLXActiveGraphicalObject* owner, int32_t speed, int32_t degrees,
                             const PLXAnimationTiming& timing);
    PLXAnimationBase* Clone() const override { return new PLXAnimationBounceStruct(*this); }
    void Start() override;
    bool Step(uint32_t now) override;
    int32_t Stop(uint32_t bits) override;
    void BeginReturnPass(uint32_t now) override;

    double GetVelocityX() const { return m_velocity[0]; }
    double GetVelocityY() const { return m_velocity[1]; }

private:
    static PLXAnimationTiming Own(const PLXAnimationTiming& timing);
    // The bounds about the centre (offsets left out) and the centre.
    void Bounds(double (&r)[4], double (&centre)[2]) const;
    int32_t HitTest(const double (&r)[4], const double (&p)[2], double dx, double dy, double& tx, double& ty);
    void Write();
    bool Finish(bool running);

    double m_velocity[2] = {0.0, 0.0};
    // Milliseconds into the run (pauses left out) at the previous step.
    uint32_t m_lastStep = 0;
    PLXDisplayData m_own;
    double m_position[2] = {0.0, 0.0};
    RKRect m_container;
    bool m_firstLeg = true;
    double m_firstLegDistance[2] = {0.0, 0.0};
    bool m_oddCount = false;
    bool m_lastWallTopBottom = false;
    bool m_randomDirection = false;
    int32_t m_bounceSpeed;
};
