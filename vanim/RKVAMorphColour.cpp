#include "vanim/RKVAMorphColour.h"

#include <algorithm>

#include "rklib2/RKGfxLib2/IRKGfxFill.h"
#include "rklib2/RKUtil2/RKSaturate.h"
#include "rklib2/RKVector/RKColourScheme.h"
#include "vanim/IRKVADrawables.h"

IRKUnknown* RKCreateVAMorphColour(void*)
{
    return static_cast<IRKVAMorphColour*>(new RKVAMorphColour);
}

bool RKVAMorphColour::QueryInterface(RKREFIID iid, void** out)
{
    if (!out)
        return false;
    if (IsEqualGUID(iid, IID_IRKVAMorphColour))
        return Answer(static_cast<IRKVAMorphColour*>(this), out);
    if (IsEqualGUID(iid, IID_IRKVAMorphBase))
        return Answer(static_cast<IRKVAMorphBase*>(this), out);
    return RKUnknown::QueryInterface(iid, out);
}

bool RKVAMorphColour::Attach(const RKInterfacePtr<IRKVADrawObject>& object)
{
    RKInterfacePtr<IRKVAFillObject> fillObject;
    if (!object.QueryInto(IID_IRKVAFillObject, fillObject) || !fillObject)
        return false;
    RKInterfacePtr<IRKGfxFill>* slot = fillObject->GetFillSlot();
    m_fill.Release();
    if (!slot || !*slot || !slot->QueryInto(IID_IRKGfxFillColour, m_fill) || !m_fill)
        return false;
    m_base = m_fill->GetColour();
    return true;
}

void RKVAMorphColour::SetMorph(int32_t mode, const float& from, const float& to)
{
    m_mode = mode;
    m_from = from;
    m_to = to;
}

uint32_t RKVAMorphColour::ColourAt(float ratio) const
{
    if (m_mode != kRKVAMorphLightness)
        return m_base;
    uint32_t hls = RKRgbToHsl(m_base);
    const int32_t lightness = int32_t((hls >> 16) & 0xFF);
    // The offset is added before the truncation; the result is clamped, never wrapped.
    const float v = m_from + (m_to - m_from) * ratio + float(lightness);
    const int32_t l = std::clamp<int32_t>(RKSaturate(v), 0, 255);
    hls = (hls & 0xFF00FFFFu) | (uint32_t(l) << 16);
    return RKHslToRgb(hls);
}

void RKVAMorphColour::Apply(const float* ratio)
{
    if (m_fill)
        m_fill->SetColour(ColourAt(ratio ? *ratio : 0.0f));
}
