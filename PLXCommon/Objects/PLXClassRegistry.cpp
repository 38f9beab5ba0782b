#include "PLXCommon/Objects/PLXClassRegistry.h"

PLXClassRegistry& PLXClassRegistry::Instance()
{
    static PLXClassRegistry registry;
    return registry;
}

int32_t PLXClassRegistry::Register(const void* owner, int16_t kind, int16_t classId, Creator creator)
{
    (void)owner;
    PLXClassRegistry& registry = Instance();
    registry.m_entries.push_back(Entry{kind, classId, creator});
    registry.m_first.emplace(PairOf(kind, classId), registry.m_entries.size() - 1); // a later pair keeps the first
    return 1;
}

int32_t PLXClassRegistry::Find(const PLXObjectCode& code, Entry& out) const
{
    auto it = m_first.find(PairOf(code.kind, code.classId));
    if (it == m_first.end())
        return 0;
    out = m_entries[it->second];
    return 1;
}

PLXCodedObject* PLXClassRegistry::Create(const PLXObjectCode& code)
{
    Entry e;
    if (!Find(code, e) || !e.creator)
        return nullptr;
    return e.creator(code.GetWord0(), code.GetWord1());
}
