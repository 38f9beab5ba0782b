#include "vanim/RKVADrawObject.h"

#include "vanim/IRKDrawAttribute.h"

RKVADrawObject::~RKVADrawObject()
{
    m_children.clear();
    m_morphs.clear();
    m_attribute.Release();
    m_attributeState.Release();
}

bool RKVADrawObject::QueryInterface(RKREFIID iid, void** out)
{
    if (!out)
        return false;
    if (IsEqualGUID(iid, IID_IRKVADrawObject))
        return Answer(static_cast<IRKVADrawObject*>(this), out);
    return RKVAObject::QueryInterface(iid, out);
}

void RKVADrawObject::AddChild(const RKInterfacePtr<IRKVAObject>& child)
{
    if (child)
        m_children.push_back(child);
}

IRKVAObject* RKVADrawObject::GetNextChild(RKVAPosition& position)
{
    if (position <= 0 || position > RKVAPosition(m_children.size())) {
        position = 0;
        return nullptr;
    }
    IRKVAObject* child = m_children[size_t(position - 1)].Get();
    position = position < RKVAPosition(m_children.size()) ? position + 1 : 0;
    return child;
}

void RKVADrawObject::SetAttribute(const RKInterfacePtr<IRKUnknown>& attribute)
{
    m_attribute = attribute;
    m_attributeState.Release();
    if (!m_attribute)
        return;
    RKInterfacePtr<IRKDrawAttribute> maker;
    if (m_attribute.QueryInto(IID_IRKDrawAttribute, maker) && maker)
        maker->CreateState(m_attributeState, 1);
}

void RKVADrawObject::AddMorph(IRKVAMorphBase* morph)
{
    if (morph)
        m_morphs.push_front(RKInterfacePtr<IRKVAMorphBase>(morph));
}

void RKVADrawObject::DrawChildren(IRKGfxDrawTarget* target, const RKGfxTransformChain* local,
                                  const RKGfxTransformChain* parent, RKGfxPolygonDrawData* data)
{
    for (const RKInterfacePtr<IRKVAObject>& child : m_children) {
        RKInterfacePtr<IRKVADrawObject> drawable;
        if (child.QueryInto(IID_IRKVADrawObject, drawable) && drawable)
            drawable->Draw(target, local, parent, 0.0f, data);
    }
}
