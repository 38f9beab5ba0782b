#include "vanim/RKVAVectorObject.h"

#include "rklib2/RKGfxLib2/IRKGfxDrawTarget.h"
#include "rklib2/RKGfxUtil/RKGfxObjectRect.h"
#include "rklib2/RKGfxUtil/RKGfxTransform.h"
#include "vanim/RKVADrawableKinds.h"

IRKUnknown* RKCreateVAVectorObject(void*)
{
    return static_cast<IRKVAVectorObject*>(new RKVAVectorObject);
}

bool RKVAVectorObject::QueryInterface(RKREFIID iid, void** out)
{
    if (!out)
        return false;
    if (IsEqualGUID(iid, IID_IRKVAVectorObject))
        return Answer(static_cast<IRKVAVectorObject*>(this), out);
    return RKVADrawObject::QueryInterface(iid, out);
}

void RKVAVectorObject::SetColours(const uint32_t* colours, int32_t count)
{
    m_colours.clear();
    m_hasColours = colours != nullptr;
    if (colours && count > 0)
        m_colours.assign(colours, colours + count);
}

void RKVAVectorObject::SetVector(const RKInterfacePtr<IRKTemplateVector>& vector, const float& scale)
{
    m_vector = vector;
    m_scale = scale;
}

RKInterfacePtr<IRKTemplateVector>* RKVAVectorObject::GetVector(RKInterfacePtr<IRKTemplateVector>* out, float* scale)
{
    if (out)
        *out = m_vector;
    if (scale)
        *scale = m_scale;
    return out;
}

void RKVAVectorObject::Draw(IRKGfxDrawTarget* target, const RKGfxTransformChain* local,
                            const RKGfxTransformChain* parent, float, RKGfxPolygonDrawData* data)
{
    if (!m_vector)
        return;
    RKGfxTransformChain chain = RKVAFullChain(local, parent);
    RKGfxTransform scale;
    scale.Scale(m_scale, m_scale, 0.0f);
    RKGfxTransformChain scaled;
    scale.GetChain(scaled);
    chain.Prepend(scaled);
    m_vector->Draw(RKInterfacePtr<IRKGfxDrawTarget>(target), &chain, RKVADrawState(data), GetColours(),
                   GetColourCount());
}

void RKVAVectorObject::GetObjectRect(RKGfxObjectRect* out)
{
    RKFloatRect r;
    if (m_vector)
        m_vector->GetBounds(r);
    r.Set(r.left * m_scale, r.top * m_scale, r.right * m_scale, r.bottom * m_scale);
    if (out)
        out->SetFloatRect(r);
}
