#include "rklib2/RKUtil2/RKDrawObjectMan.h"

#include "rklib2/RKUtil2/RKDrawObject.h"

RKDrawObjectMan::~RKDrawObjectMan()
{
    RKDrawObjectMan::RemoveAll();
}

bool RKDrawObjectMan::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKDrawObjectMan))
        return Answer(static_cast<IRKDrawObjectMan*>(this), out);
    return RKUnknown::QueryInterface(iid, out);
}

IRKDrawObject* RKDrawObjectMan::SelectObject(IRKDrawObject* object)
{
    if (!object)
        return nullptr;
    if (auto* base = dynamic_cast<RKDrawObject*>(object))
        return base->Select();
    return object;
}

IRKDrawObject* RKDrawObjectMan::SelectCurrent(const int16_t& id)
{
    if (id == -1 && m_current)
        return SelectObject(m_current);
    if (m_current) {
        m_current->Release();
        m_current = nullptr;
    }
    m_current = GetObject(id); // keeps the lookup's reference
    return m_current ? SelectObject(m_current) : nullptr;
}

IRKDrawObject* RKDrawObjectMan::Add(IRKDrawObject* object)
{
    int16_t id = Insert(object);
    if (id == -1 && object)
        id = object->GetId(); // newly stored: its own id
    return SelectCurrent(id);
}

int16_t RKDrawObjectMan::FindEqual(IRKDrawObject* object)
{
    if (!object)
        return -1;
    if (m_default && m_default->IsEqual(object))
        return m_default->GetId();
    for (auto pos = m_objects.GetHeadPosition(); pos;) {
        IRKDrawObject* stored = m_objects.GetNext(pos);
        if (stored->IsEqual(object)) {
            SetDefault(stored);
            return stored->GetId();
        }
    }
    return -1;
}

IRKDrawObject* RKDrawObjectMan::GetObject(const int16_t& id)
{
    if (id < 0)
        return nullptr;
    IRKDrawObject* found = nullptr;
    if (m_default && m_default->GetId() == id) {
        found = m_default;
    } else {
        for (auto pos = m_objects.GetHeadPosition(); pos && !found;) {
            IRKDrawObject* stored = m_objects.GetNext(pos);
            if (stored->GetId() == id)
                found = stored;
        }
    }
    if (found)
        found->AddRef();
    return found;
}

bool RKDrawObjectMan::Remove(const int16_t& id)
{
    for (auto pos = m_objects.GetHeadPosition(); pos;) {
        auto here = pos;
        IRKDrawObject* stored = m_objects.GetNext(pos);
        if (stored->GetId() != id)
            continue;
        m_objects.RemoveAt(here);
        if (m_current == stored) {
            m_current->Release();
            m_current = nullptr;
        }
        if (m_default == stored) {
            m_default->Release();
            m_default = nullptr;
        }
        stored->Release();
        return true;
    }
    return false;
}

IRKDrawObject* RKDrawObjectMan::GetCurrent()
{
    if (m_current)
        m_current->AddRef();
    return m_current;
}

int16_t RKDrawObjectMan::GetCurrentId()
{
    return m_current ? m_current->GetId() : -1;
}

IRKDrawObject* RKDrawObjectMan::GetFirst(RKDrawObjectPosition& position)
{
    position = m_objects.GetHeadPosition();
    return GetNext(position);
}

IRKDrawObject* RKDrawObjectMan::GetNext(RKDrawObjectPosition& position)
{
    if (!position)
        return nullptr;
    IRKDrawObject* object = m_objects.GetNext(position);
    object->AddRef();
    return object;
}

void RKDrawObjectMan::SetDefault(IRKDrawObject* object)
{
    if (!object)
        return;
    if (m_default && m_default->GetId() == object->GetId())
        return;
    object->AddRef();
    if (m_default)
        m_default->Release();
    m_default = object;
}

int16_t RKDrawObjectMan::Insert(IRKDrawObject* object)
{
    if (!object)
        return -1;
    int16_t found = FindEqual(object);
    if (found != -1)
        return found;
    m_objects.AddHead(object);
    object->AddRef();
    return found;
}

void RKDrawObjectMan::RemoveAll()
{
    while (!m_objects.IsEmpty())
        m_objects.RemoveHead()->Release();
    if (m_default) {
        m_default->Release();
        m_default = nullptr;
    }
    if (m_current) {
        m_current->Release();
        m_current = nullptr;
    }
}
