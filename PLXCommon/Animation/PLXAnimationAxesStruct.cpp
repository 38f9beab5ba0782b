#include "PLXCommon/Animation/PLXAnimationAxesStruct.h"

#include "PLXCommon/Objects/PLXActiveGraphicalObject.h"

PLXAnimationAxesStruct::PLXAnimationAxesStruct(PLXActiveGraphicalObject* owner, const PLXAnimationTiming& timing,
                                               bool single, uint32_t axes, const int32_t (&given)[2],
                                               uint32_t bitShift, const uint32_t (&flags)[2])
    : PLXAnimationBase(owner, timing), m_single(single), m_axes(axes), m_given{given[0], given[1]},
      m_bitShift(bitShift), m_flag{flags[0], flags[1]}
{
    m_kindBits = axes << bitShift;
}

void PLXAnimationAxesStruct::BeginPass(uint32_t now)
{
    if (m_reversed) {
        Turn();
        Write();
    }
    PLXAnimationBase::BeginPass(now);
}

void PLXAnimationAxesStruct::BeginReturnPass(uint32_t now)
{
    Turn();
    PLXAnimationBase::BeginReturnPass(now);
    Write();
}

int32_t PLXAnimationAxesStruct::Stop(uint32_t bits)
{
    if (!m_single) {
        const uint32_t x = 1u << m_bitShift, y = 2u << m_bitShift;
        if (bits & x) {
            m_own.Flags() &= ~m_flag[0];
            if (m_kindBits & y)
                m_kindBits &= ~x;
        }
        if (bits & y) {
            m_own.Flags() &= ~m_flag[1];
            if (m_kindBits & x)
                m_kindBits &= ~y;
        }
        if (m_target)
            m_target->OnTransformAnimationStop();
    }
    return PLXAnimationBase::Stop(bits);
}
