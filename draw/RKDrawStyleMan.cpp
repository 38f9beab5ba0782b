#include "draw/RKDrawStyleMan.h"

#include "draw/RKDraw.h"
#include "draw/RKDrawStyle.h"

RKDrawStyleMan::RKDrawStyleMan(RKDraw* owner) : m_owner(owner->GetOwnerLink()) {}

RKDrawStyleMan::~RKDrawStyleMan() = default;

bool RKDrawStyleMan::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKDrawStyleMan))
        return Answer(static_cast<IRKDrawStyleMan*>(this), out);
    return RKDrawObjectMan::QueryInterface(iid, out);
}

IRKDrawStyle* RKDrawStyleMan::CreateStyle(int16_t kind, const int16_t* value, const uint32_t* colour,
                                          const int16_t* extra)
{
    return RKDrawStyle::Create(*m_owner, &kind, value, colour, extra);
}

int16_t RKDrawStyleMan::Insert(IRKDrawObject* object)
{
    RKInterfacePtr<IRKDrawStyle> style;
    if (!object || !object->QueryInterface(IID_IRKDrawStyle, style.GetVoidAddressOf()) || !style)
        return -1;
    return RKDrawObjectMan::Insert(object);
}

void RKDrawStyleMan::RemoveAll()
{
    RKDrawObjectMan::RemoveAll();
    if (RKDraw* owner = *m_owner)
        owner->ResetStyleRecords();
}
