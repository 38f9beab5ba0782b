#include "vanim/RKVAImageObject.h"

#include "vanim/RKVADrawableKinds.h"

IRKUnknown* RKCreateVAImageObject(void*)
{
    return static_cast<IRKVAImageObject*>(new RKVAImageObject);
}

bool RKVAImageObject::QueryInterface(RKREFIID iid, void** out)
{
    if (!out)
        return false;
    if (IsEqualGUID(iid, IID_IRKVAImageObject))
        return Answer(static_cast<IRKVAImageObject*>(this), out);
    return RKVADrawObject::QueryInterface(iid, out);
}

void RKVAImageObject::Draw(IRKGfxDrawTarget* target, const RKGfxTransformChain* local,
                           const RKGfxTransformChain* parent, float, RKGfxPolygonDrawData* data)
{
    if (!m_image)
        return;
    const RKGfxTransformChain chain = RKVAFullChain(local, parent);
    RKRect r;
    r.SetInvalid();
    m_image->GetRect(r);
    const RKGfxDrawRequest none;
    m_image->Draw(target, r, chain, data ? data->drawState : none);
}
