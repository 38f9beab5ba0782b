#include "rklib2/RKGfxUtil/RKGfxDisplayData.h"

#include <cmath>

#include "rklib2/RKGfxUtil/RKGfxTransform.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "rklib2/RKGfxUtil/RKGfxTruncate.h"

namespace {

bool Horizontal(uint32_t mode)
{
    return mode == 0x100 || mode == 0x300 || mode == 0x400 || mode == 0x700;
}

// The measure of the entry's reference rectangle that its relative mode names.
bool Measure(uint32_t code, const RKGfxDisplayFrame& frame, float& m)
{
    uint32_t rect = code & 0xF0;
    if (rect < 0x10 || rect > 0x40)
        return false;
    const RKFloatRect& r = frame.rects[(rect >> 4) - 1];
    switch (code & 0xF00) {
    case 0x100: m = r.right - r.left; return true;
    case 0x200: m = r.bottom - r.top; return true;
    case 0x300: m = r.left - frame.referenceX; return true;
    case 0x400: m = r.right - frame.referenceX; return true;
    case 0x500: m = r.top - frame.referenceY; return true;
    case 0x600: m = r.bottom - frame.referenceY; return true;
    case 0x700: m = (r.left + r.right) * 0.5f - frame.referenceX; return true;
    case 0x800: m = (r.top + r.bottom) * 0.5f - frame.referenceY; return true;
    default: return false;
    }
}

} // namespace

bool RKGfxDisplayData::QueryInterface(RKREFIID iid, void** out)
{
    if (iid == IID_IRKGfxDisplayData)
        return Answer(static_cast<IRKGfxDisplayData*>(this), out);
    return RKUnknown::QueryInterface(iid, out);
}

float RKGfxDisplayData::Ease(int32_t easing, float t)
{
    switch (easing) {
    case 1: return t * t;
    case 2: return t * (2.0f - t);
    case 3: return 1.0f - std::cos(1.57f * t);
    case 4: return std::sin(1.57f * t);
    case 5: return t - 0.63661975f * std::sin(1.5707963f * t);
    default: return t;
    }
}

void RKGfxDisplayData::ApplyEntry(uint32_t code, float v, RKGfxTransform& transform, int32_t& alpha)
{
    switch (code & 0xF) {
    case 1: alpha = RKGfxTruncate(double(alpha) + v); break;
    case 2: transform.Scale(v, 1.0f, 0.0f); break;
    case 3: transform.Scale(1.0f, v, 0.0f); break;
    // The z scale leaves x and y as they are.
    case 4: transform.Scale(1.0f, 1.0f, v); break;
    case 5: transform.Rotate(v, 0.0f, 0.0f, false); break;
    case 6: transform.Rotate(0.0f, v, 0.0f, false); break;
    case 7: transform.Rotate(0.0f, 0.0f, v, false); break;
    case 8: transform.TranslateMatrix(v, 0.0f, 0.0f); break;
    case 9: transform.TranslateMatrix(0.0f, v, 0.0f); break;
    case 10: transform.TranslateMatrix(0.0f, 0.0f, v); break;
    default: break;
    }
}

bool RKGfxDisplayData::Resolve(IRKGfxDisplayData* partner, const RKGfxDisplayFrame& frame, float* distance)
{
    if (!partner)
        return false;
    RKGfxDisplayDataEntries& theirs = partner->GetEntries();
    bool resolved = false, counts = false;
    float horizontal = 0.0f, vertical = 0.0f;
    auto b = theirs.begin();
    for (auto a = m_entries.begin(); a != m_entries.end() && b != theirs.end(); ++a, ++b) {
        if ((a->code & 0xF) != (b->code & 0xF))
            return false;
        uint32_t mode = a->code & 0xF00;
        float m;
        if (mode != 0 && Measure(a->code, frame, m)) {
            a->value *= m;
            if (&*a != &*b)
                b->value *= m;
            (Horizontal(mode) ? horizontal : vertical) += b->value - a->value;
            resolved = true;
        }
        if (a->code & 0x1000)
            counts = true;
    }
    if (!resolved || !counts)
        return false;
    if (distance)
        *distance = (horizontal == 0.0f || vertical == 0.0f) ? horizontal + vertical
                                                             : std::sqrt(horizontal * horizontal + vertical * vertical);
    return true;
}

void RKGfxDisplayData::AddTranslation(const float* x, const float* y, const float* z)
{
    AppendProperty(8, 0, *x);
    AppendProperty(9, 0, *y);
    AppendProperty(10, 0, *z);
}

void RKGfxDisplayData::Interpolate(IRKGfxDisplayData* partner, RKGfxTransform& transform, int32_t* alpha, float t)
{
    int32_t a = 255;
    if (partner) {
        const RKGfxDisplayDataEntries& theirs = partner->GetEntries();
        auto b = theirs.begin();
        for (auto e = m_entries.begin(); e != m_entries.end() && b != theirs.end(); ++e, ++b) {
            if ((e->code & 0xF) != (b->code & 0xF))
                break;
            float r = Ease(e->easing, t);
            ApplyEntry(e->code, (1.0f - r) * e->value + r * b->value, transform, a);
        }
    }
    if (alpha)
        *alpha = a;
}

void RKGfxDisplayData::InterpolateToChain(IRKGfxDisplayData* partner, RKGfxTransformChain& chain, int32_t* alpha,
                                          float t)
{
    RKGfxTransform transform;
    Interpolate(partner, transform, alpha, t);
    transform.FillChain(chain);
}

void RKGfxDisplayData::Apply(RKGfxTransform& transform, int32_t* alpha, int32_t)
{
    int32_t a = m_alpha;
    for (const RKGfxDisplayDataEntry& e : m_entries)
        ApplyEntry(e.code, e.value, transform, a);
    if (alpha)
        *alpha = a;
}

void RKGfxDisplayData::ApplyToChain(RKGfxTransformChain& chain, int32_t* alpha, int32_t unused)
{
    RKGfxTransform transform;
    Apply(transform, alpha, unused);
    transform.FillChain(chain);
}

void RKGfxDisplayData::Clone(IRKGfxDisplayData** out)
{
    auto* copy = new RKGfxDisplayData;
    copy->m_alpha = m_alpha;
    copy->m_entries = m_entries;
    *out = copy;
}

void RKGfxDisplayData::AppendProperty(uint32_t code, int32_t easing, float value)
{
    m_entries.push_back({code, easing, value});
}
