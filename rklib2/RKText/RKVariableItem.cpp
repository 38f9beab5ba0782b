#include "rklib2/RKText/RKVariableItem.h"

namespace {

int32_t VariableIdOf(IRKTextItem2* source)
{
    void* raw = nullptr;
    if (!source || !source->QueryInterface(IID_IRKVariableItem, &raw))
        return 0;
    auto* variable = static_cast<IRKVariableItem*>(raw);
    const int32_t id = variable->GetVariableId();
    variable->Release();
    return id;
}

} // namespace

RKVariableItem::RKVariableItem(IRKTextItem2* source) : RKTextItem2(source), m_variableId(VariableIdOf(source)) {}

RKVariableItem::RKVariableItem(IRKTextItem2* source, bool withText)
    : RKTextItem2(source, withText), m_variableId(VariableIdOf(source))
{
}

bool RKVariableItem::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKVariableItem))
        return Answer(static_cast<IRKVariableItem*>(this), out);
    return RKTextItem2::QueryInterface(iid, out);
}

bool RKVariableItem::MergeWith(IRKTextItem2* other)
{
    auto* same = dynamic_cast<RKVariableItem*>(other);
    if (!same || same->m_variableId != m_variableId)
        return false;
    // The base refuses every variable item: a variable's runs stay apart.
    return RKTextItem2::MergeWith(other);
}

IRKTextItem2* RKVariableItem::Clone(bool withText)
{
    return static_cast<IRKTextItem2*>(new RKVariableItem(this, withText));
}

RKGDIVariableItem::RKGDIVariableItem(IRKTextItem2* source) : RKGDITextItem(source), m_variableId(VariableIdOf(source))
{
}

RKGDIVariableItem::RKGDIVariableItem(IRKTextItem2* source, bool withText)
    : RKGDITextItem(source, withText), m_variableId(VariableIdOf(source))
{
}

bool RKGDIVariableItem::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKVariableItem))
        return Answer(static_cast<IRKVariableItem*>(this), out);
    return RKGDITextItem::QueryInterface(iid, out);
}

bool RKGDIVariableItem::MergeWith(IRKTextItem2* other)
{
    auto* same = dynamic_cast<RKGDIVariableItem*>(other);
    if (!same || same->m_variableId != m_variableId)
        return false;
    return RKGDITextItem::MergeWith(other);
}

IRKTextItem2* RKGDIVariableItem::Clone(bool withText)
{
    return static_cast<IRKTextItem2*>(new RKGDIVariableItem(this, withText));
}
