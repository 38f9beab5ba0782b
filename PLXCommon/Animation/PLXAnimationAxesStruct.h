#pragma once
// What the scale and skew animations share: they work on one axis or on
// both, each axis with its display-data flag and its stop bit, and turn
// round at the start of a reversed or return pass.
#include "PLXCommon/Animation/PLXAnimationBase.h"
#include "PLXCommon/Objects/PLXDisplayData.h"

class PLXAnimationAxesStruct : public PLXAnimationBase {
public:
    uint32_t GetKindBits() const override { return m_single ? m_axes << m_bitShift : m_kindBits; }
    int32_t Stop(uint32_t bits) override;
    void BeginPass(uint32_t now) override;
    void BeginReturnPass(uint32_t now) override;

protected:
    // Both axes (axes 3) or one (1 horizontal, 2 vertical); the kind bits of
    // the horizontal axis are 1 << bitShift, the vertical's the next bit.
    PLXAnimationAxesStruct(PLXActiveGraphicalObject* owner, const PLXAnimationTiming& timing, bool single,
                           uint32_t axes, const int32_t (&given)[2], uint32_t bitShift, const uint32_t (&flags)[2]);
    // Moves each axis's start to where its pass ends and reverses it.
    virtual void Turn() = 0;
    // Puts the values into the display data and hands it to the object.
    virtual void Write() = 0;

    bool m_single;
    uint32_t m_axes;
    PLXDisplayData m_own;
    int32_t m_given[2];
    int32_t m_sign[2] = {1, 1};

private:
    uint32_t m_bitShift;
    uint32_t m_flag[2];
};
