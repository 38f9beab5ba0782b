#include "PLXCommon/Animation/PLXAnimationResetStruct.h"

#include <algorithm>
#include <cmath>

#include "PLXCommon/Appearance/PLXRotateAppearance.h"
#include "PLXCommon/Appearance/PLXShearAppearance.h"
#include "PLXCommon/Appearance/PLXStretchAppearance.h"
#include "PLXCommon/Appearance/PLXTransparencyElement.h"
#include "PLXCommon/Objects/PLXActiveGraphicalObject.h"

namespace PLXAnimationResetStructDetail {

constexpr int32_t kResetScale = 65535;

// Per field: the flag written and the kind bit that drives it.
constexpr PLXAnimationResetStruct::Field kResetFields[] = {
    {PLXDisplayData::kAngle, 0x10, 0, 0},       {PLXDisplayData::kSkewX, 0x80, 0, 0},  {PLXDisplayData::kSkewY, 0x100, 0, 0},
    {PLXDisplayData::kScaleX, 0x20, 1, 0},      {PLXDisplayData::kScaleY, 0x40, 1, 0}, {PLXDisplayData::kTransparency, 0x800, 0, 0},
    {PLXDisplayData::kAngleX, 0x4, 0, 0},       {PLXDisplayData::kAngleY, 0x8, 0, 0},  {PLXDisplayData::kX, 0x1, 0, 0},
    {PLXDisplayData::kY, 0x2, 0, 0},            {PLXDisplayData::kPerspectiveH | PLXDisplayData::kPerspectiveV, 0x600, 0, 0},
};

double ResetValue(const PLXDisplayData* d, uint32_t flag)
{
    switch (flag) {
    case PLXDisplayData::kAngle: return d->GetAngle();
    case PLXDisplayData::kAngleX: return d->GetAngleX();
    case PLXDisplayData::kAngleY: return d->GetAngleY();
    case PLXDisplayData::kScaleX: return d->GetScaleX();
    case PLXDisplayData::kScaleY: return d->GetScaleY();
    case PLXDisplayData::kSkewX: return d->GetSkewX();
    case PLXDisplayData::kSkewY: return d->GetSkewY();
    case PLXDisplayData::kTransparency: return d->GetTransparency();
    case PLXDisplayData::kX: return d->GetX();
    case PLXDisplayData::kY: return d->GetY();
    default: return 0;
    }
}

void ResetPut(PLXDisplayData& d, uint32_t flag, double v)
{
    auto i16 = [](double x) { return int32_t(std::clamp(x, -32768.0, 32767.0)); };
    switch (flag) {
    case PLXDisplayData::kAngle: d.SetAngle(float(v)); break;
    case PLXDisplayData::kAngleX: d.SetAngleX(float(v)); break;
    case PLXDisplayData::kAngleY: d.SetAngleY(float(v)); break;
    case PLXDisplayData::kScaleX: d.SetScaleX(float(v)); break;
    case PLXDisplayData::kScaleY: d.SetScaleY(float(v)); break;
    case PLXDisplayData::kSkewX: d.SetSkewX(i16(v)); break;
    case PLXDisplayData::kSkewY: d.SetSkewY(i16(v)); break;
    case PLXDisplayData::kTransparency: d.SetTransparency(int32_t(std::clamp(v, 0.0, 255.0))); break;
    case PLXDisplayData::kX: d.SetX(float(v)); break;
    case PLXDisplayData::kY: d.SetY(float(v)); break;
    default: break;
    }
}

bool ResetIsInteger(uint32_t flag)
{
    return flag == PLXDisplayData::kSkewX || flag == PLXDisplayData::kSkewY || flag == PLXDisplayData::kTransparency;
}
} // namespace PLXAnimationResetStructDetail

using namespace PLXAnimationResetStructDetail;

PLXAnimationResetStruct::PLXAnimationResetStruct(PLXActiveGraphicalObject* owner, uint32_t bits,
                                                 const PLXAnimationTiming& timing)
    : PLXAnimationBase(owner, [&] {
          // One pass, continuing, always to the authored values.
          PLXAnimationTiming t = timing;
          t.passCount = 1;
          t.endMode = 0;
          t.absolute = 1;
          t.startReversed = false;
          return t;
      }())
{
    m_kindBits = bits;
    std::copy(std::begin(kResetFields), std::end(kResetFields), m_fields);
}

void PLXAnimationResetStruct::Drop(uint32_t bit)
{
    // The last bit stays, so the animation still has a kind.
    if (m_kindBits != bit)
        m_kindBits &= ~bit;
}

void PLXAnimationResetStruct::Start()
{
    if (!m_target)
        return;
    m_current = PLXDisplayData();
    const PLXDisplayData none;
    const PLXDisplayData* d = m_target->GetDisplayData();
    if (!d)
        d = &none;
    auto* rotate = dynamic_cast<PLXRotateAppearance*>(m_target->FindAppearanceElement(PLXAppearanceElement::kRotate));
    auto* shear = dynamic_cast<PLXShearAppearance*>(m_target->FindAppearanceElement(PLXAppearanceElement::kShear));
    auto* stretch = dynamic_cast<PLXStretchAppearance*>(m_target->FindAppearanceElement(PLXAppearanceElement::kStretch));
    auto* fade =
        dynamic_cast<PLXTransparencyElement*>(m_target->FindAppearanceElement(PLXAppearanceElement::kTransparency));
    for (Field& f : m_fields) {
        f.change = 0;
        if (!(m_kindBits & f.bit) || f.flag == (PLXDisplayData::kPerspectiveH | PLXDisplayData::kPerspectiveV))
            continue;
        const bool authored = f.bit & (0x10 | 0x80 | 0x100 | 0x20 | 0x40 | 0x800);
        double target = 0;
        if (f.flag == PLXDisplayData::kAngle)
            target = rotate ? rotate->angle : 0.0;
        else if (f.flag == PLXDisplayData::kSkewX)
            target = shear ? shear->shearX : 0;
        else if (f.flag == PLXDisplayData::kSkewY)
            target = shear ? shear->shearY : 0;
        else if (f.flag == PLXDisplayData::kScaleX)
            target = stretch ? stretch->stretchX / 1000.0 : 1.0;
        else if (f.flag == PLXDisplayData::kScaleY)
            target = stretch ? stretch->stretchY / 1000.0 : 1.0;
        else if (f.flag == PLXDisplayData::kTransparency)
            target = fade ? fade->level : 0;
        f.target = target;
        const bool has = d->Has(f.flag);
        const double neutral = (f.flag == PLXDisplayData::kScaleX || f.flag == PLXDisplayData::kScaleY) ? 1.0 : 0.0;
        const double current = has ? ResetValue(d, f.flag) : neutral;
        if (authored) {
            f.change = target - current;
            if (f.change == 0) {
                Drop(f.bit);
                continue;
            }
        } else if (has) {
            f.change = 0 - current;
        } else {
            Drop(f.bit);
            continue;
        }
        ResetPut(m_current, f.flag, current);
    }
    PLXAnimationBase::Start();
}

void PLXAnimationResetStruct::Write(int64_t e)
{
    for (const Field& f : m_fields) {
        if (!(m_current.GetFlags() & f.flag))
            continue;
        double v;
        if (ResetIsInteger(f.flag))
            v = double(int64_t(f.target) + int64_t(e * int64_t(f.change) / kResetScale));
        else
            v = f.target + double(e) * f.change / kResetScale;
        ResetPut(m_current, f.flag, v);
    }
    if (m_target)
        m_target->SetDisplayData(m_current);
}

bool PLXAnimationResetStruct::Step(uint32_t now)
{
    if (!m_started)
        return false;
    if (m_paused)
        return true;
    const int32_t elapsed = int32_t(now - m_passStart);
    if (elapsed < 0 || uint32_t(elapsed) < m_duration)
        Write(Ease(uint32_t(std::max(elapsed, 0)), kResetScale, false) - kResetScale);
    else
        Write(0);
    return PLXAnimationBase::Step(now);
}

void PLXAnimationResetStruct::Turn()
{
    for (Field& f : m_fields) {
        f.target -= f.change;
        f.change = -f.change;
    }
}

void PLXAnimationResetStruct::BeginPass(uint32_t now)
{
    const bool after = m_reversed;
    if (after)
        Turn();
    PLXAnimationBase::BeginPass(now);
    if (after && m_target)
        m_target->SetDisplayData(m_current);
}

void PLXAnimationResetStruct::BeginReturnPass(uint32_t now)
{
    Turn();
    PLXAnimationBase::BeginReturnPass(now);
    if (m_target)
        m_target->SetDisplayData(m_current);
}

int32_t PLXAnimationResetStruct::Stop(uint32_t bits)
{
    for (const Field& f : m_fields)
        if (bits & f.bit) {
            m_current.Flags() &= ~f.flag;
            Drop(f.bit & bits);
        }
    return PLXAnimationBase::Stop(bits);
}
