#include "draw/RKDrawStyle.h"

#include "draw/RKDraw.h"

IRKDrawStyle* RKDrawStyle::Create(RKDraw* owner, const int16_t* kind, const int16_t* value, const uint32_t* colour,
                                  const int16_t* extra)
{
    if (!owner)
        return nullptr;
    auto* style = new RKDrawStyle(owner->GetOwnerLink());
    style->m_kind = kind ? *kind : 0;
    style->m_value = value ? *value : 0;
    style->m_extra = extra ? *extra : 0;
    style->m_colour = colour ? *colour : 0;
    IRKDrawStyle* answer = nullptr;
    const int16_t record = style->AddRecord();
    if (record >= 0) {
        style->SetId(record);
        style->RKDrawObject::ClearModified();
        answer = static_cast<IRKDrawStyle*>(style);
        answer->AddRef();
    }
    // A refused style goes with the construction reference; it holds no record.
    static_cast<IRKReferenceClass2*>(style)->Release();
    return answer;
}

RKDrawStyle::~RKDrawStyle()
{
    RKDraw* owner = *m_owner;
    const int16_t id = GetId();
    if (owner && id >= 0)
        owner->DeleteStyleRecord(&id);
}

bool RKDrawStyle::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKDrawStyle))
        return Answer(static_cast<IRKDrawStyle*>(this), out);
    return RKDrawObject::QueryInterface(iid, out);
}

int16_t RKDrawStyle::AddRecord()
{
    RKDraw* owner = *m_owner;
    if (!owner)
        return -1;
    const uint8_t red = static_cast<uint8_t>(m_colour & 0xFF);
    const uint8_t green = static_cast<uint8_t>((m_colour >> 8) & 0xFF);
    const uint8_t blue = static_cast<uint8_t>((m_colour >> 16) & 0xFF);
    return owner->AddStyleRecord(&m_kind, &m_value, &m_extra, &red, &green, &blue);
}

void RKDrawStyle::Commit()
{
    if (IsUnmodified())
        return;
    RKDraw* owner = *m_owner;
    if (!owner)
        return;
    const int16_t old = GetId();
    owner->DeleteStyleRecord(&old);
    SetId(AddRecord());
    RKDrawObject::ClearModified();
}

bool RKDrawStyle::IsEqual(IRKDrawObject* other)
{
    auto* style = dynamic_cast<RKDrawStyle*>(static_cast<IRKUnknown*>(other));
    return style && style->m_kind == m_kind && style->m_value == m_value && style->m_extra == m_extra &&
           style->m_colour == m_colour;
}

IRKDrawObject* RKDrawStyle::Select()
{
    if (RKDraw* owner = *m_owner) {
        const int16_t id = GetId();
        owner->ApplyStyleRecord(&id);
    }
    return this;
}

void RKDrawStyle::GetKindAndValue(int16_t* kind, int16_t* value)
{
    *kind = m_kind;
    *value = m_value;
}

void RKDrawStyle::SetKindAndValue(const int16_t* kind, const int16_t* value)
{
    m_kind = *kind;
    m_value = *value;
    SetModified();
}

void RKDrawStyle::SetKind(const int16_t* kind)
{
    m_kind = *kind;
    SetModified();
}

void RKDrawStyle::SetValue(const int16_t* value)
{
    m_value = *value;
    SetModified();
}

void RKDrawStyle::SetColour(const uint32_t* colour)
{
    m_colour = *colour;
    SetModified();
}

void RKDrawStyle::SetExtra(const int16_t* extra)
{
    m_extra = *extra;
    SetModified();
}
