#include "PLXCommon/Objects/PLXClassRegistry.h"

PLXClassRegistry& PLXClassRegistry::Instance()
{
    static PLXClassRegistry registry;
    return registry;
}

int32_t PLXClassRegistry::Register(const void* owner, int16_t kind, int16_t classId, Creator creator)
{
    (void)owner;
    Instance().m_entries.push_back(Entry{kind, classId, creator});
    return 1;
}

int32_t PLXClassRegistry::Find(const PLXObjectCode& code, Entry& out) const
{
    for (const Entry& e : m_entries) {
        if (code.HasClass(e.kind, e.classId)) {
            out = e;
            return 1;
        }
    }
    return 0;
}

PLXCodedObject* PLXClassRegistry::Create(const PLXObjectCode& code)
{
    Entry e;
    if (!Find(code, e) || !e.creator)
        return nullptr;
    return e.creator(code.GetWord0(), code.GetWord1());
}
