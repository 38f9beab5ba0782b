#include "vanim/RKVALetterObject.h"

#include <iterator>

#include "rklib2/RKGfxUtil/RKGfxObjectRect.h"
#include "rklib2/RKVector/IRKPolygon.h"
#include "vanim/RKVADrawableKinds.h"

IRKUnknown* RKCreateVALetterObject(void*)
{
    return static_cast<IRKVALetterObject*>(new RKVALetterObject);
}

bool RKVALetterObject::QueryInterface(RKREFIID iid, void** out)
{
    if (!out)
        return false;
    if (IsEqualGUID(iid, IID_IRKVALetterObject))
        return Answer(static_cast<IRKVALetterObject*>(this), out);
    if (IsEqualGUID(iid, IID_IRKVAFillObject))
        return Answer(static_cast<IRKVAFillObject*>(this), out);
    return RKVADrawObject::QueryInterface(iid, out);
}

void RKVALetterObject::AddLetter(const RKInterfacePtr<IRKLetterRenderItem>& letter)
{
    if (!letter)
        return;
    m_letters.push_front(letter);
    if (const RKFloatRect* box = letter->GetBox())
        m_bounds.Union(*box, true);
    // The letter's fill becomes the object's, where the morphs find it.
    if (RKInterfacePtr<IRKGfxFill>* fill = letter->GetFill())
        m_fill = *fill;
}

RKInterfacePtr<IRKLetterRenderItem>* RKVALetterObject::GetNextLetter(RKInterfacePtr<IRKLetterRenderItem>* out,
                                                                     RKVAPosition* position)
{
    if (!position || *position <= 0 || *position > RKVAPosition(m_letters.size())) {
        if (position)
            *position = 0;
        if (out)
            out->Release();
        return out;
    }
    auto it = std::next(m_letters.begin(), *position - 1);
    if (out)
        *out = *it;
    *position = *position < RKVAPosition(m_letters.size()) ? *position + 1 : 0;
    return out;
}

void RKVALetterObject::Draw(IRKGfxDrawTarget* target, const RKGfxTransformChain* local,
                            const RKGfxTransformChain* parent, float ratio, RKGfxPolygonDrawData* data)
{
    RKMatrix4x4 m;
    RKVAFullChain(local, parent).GetCombinedMatrix(m);
    if (data && data->attribute && m_attributeState) {
        m_attributeState->SetAttribute(data->attribute.Get(), 1);
        m_attributeState->SetTransform(RKGfxTransformChain(m));
    }
    const RKInterfacePtr<IRKPolygon> noClip;
    for (const auto& letter : m_letters) {
        for (const auto& morph : m_morphs)
            morph->Apply(&ratio);
        letter->Draw(target, &m, RKVADrawState(data), noClip);
    }
}

void RKVALetterObject::GetObjectRect(RKGfxObjectRect* out)
{
    if (out)
        out->SetFloatRect(m_bounds);
}
