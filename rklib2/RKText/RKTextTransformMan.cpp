#include "rklib2/RKText/RKTextTransformMan.h"

#include "rklib2/RKText/RKTextFont.h"
#include "rklib2/RKText/RKTextTransform.h"

bool RKTextTransformMan::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKTextTransformMan))
        return Answer(static_cast<IRKTextTransformMan*>(this), out);
    return RKDrawObjectMan::QueryInterface(iid, out);
}

IRKTextTransform* RKTextTransformMan::CreateTransform(const float* points, const int16_t* weight, const int16_t* dpi)
{
    if (!m_font)
        return nullptr;
    auto* transform = new RKTextTransform(m_font->GetId(), m_font->GetUnitsPerEm(), *dpi, m_font->GetDrawTextPointer());
    transform->SetSize(points);
    transform->SetWeight(weight);
    transform->ClearModified();
    IRKTextTransform* result = nullptr;
    transform->QueryInterface(IID_IRKTextTransform, reinterpret_cast<void**>(&result));
    transform->Release();
    return result;
}
