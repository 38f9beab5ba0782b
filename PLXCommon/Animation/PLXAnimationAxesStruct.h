#pragma once
// What the scale and skew animations share: they work on one axis or on
// both, each axis with its display-data flag and its stop bit, and turn
// round at the start of a reversed or return pass.
#include <cstdint>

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
    // Whether starting and stopping tell the object of an animated transform.
    virtual bool UsesTransformHooks() const { return !m_single; }

    bool m_single;
    uint32_t m_axes;
    PLXDisplayData m_own;
    int32_t m_given[2];
    int32_t m_sign[2] = {1, 1};
    uint32_t m_flag[2];

private:
    uint32_t m_bitShift;
};

// The passes of the axes in one kind of value: each axis runs from its start
// by a change (a magnitude with the axis's sign) to the pass's end; the kind
// says how a value is read, eased and moved.
template <typename Value>
class PLXAnimationAxesOf : public PLXAnimationAxesStruct {
public:
    void Start() override;
    bool Step(uint32_t now) override;

protected:
    PLXAnimationAxesOf(PLXActiveGraphicalObject* owner, const PLXAnimationTiming& timing, bool single, uint32_t axes,
                       const int32_t (&given)[2], uint32_t bitShift, const uint32_t (&flags)[2], Value neutral)
        : PLXAnimationAxesStruct(owner, timing, single, axes, given, bitShift, flags),
          m_start{neutral, neutral},
          m_value{neutral, neutral}
    {
    }

    // The axis's value in the object's display data (which may be null or
    // lack it) when the animation starts.
    virtual Value ReadStart(const PLXDisplayData* d, int axis) const = 0;
    // The signed change that takes the axis from its start to its given target.
    virtual int64_t ChangeToTarget(int axis) const = 0;
    // The axis's value elapsed milliseconds into the pass.
    virtual Value Eased(int axis, uint32_t elapsed) const = 0;
    // Where the axis's pass ends.
    virtual Value Moved(int axis) const = 0;
    // The signed change of the axis as the kind bounds it.
    virtual int64_t LimitChange(int axis, int64_t change) const
    {
        (void)axis;
        return change;
    }

    void Turn() override;

    Value m_start[2];
    int64_t m_change[2] = {0, 0};
    Value m_value[2];
};
