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
    const uint32_t pair = PairOf(kind, classId);
    if (!registry.FindIndex(pair)) // a later pair keeps the first
        registry.AddIndex(pair, uint32_t(registry.m_entries.size() - 1));
    return 1;
}

namespace PLXClassRegistryIndex {
inline uint32_t Home(uint32_t pair, size_t mask)
{
    uint32_t h = pair * 0x9E3779B1u;
    return (h ^ (h >> 16)) & uint32_t(mask);
}
} // namespace PLXClassRegistryIndex

const uint32_t* PLXClassRegistry::FindIndex(uint32_t pair) const
{
    if (m_slots.empty())
        return nullptr;
    const size_t mask = m_slots.size() - 1;
    for (size_t i = PLXClassRegistryIndex::Home(pair, mask);; i = (i + 1) & mask) {
        const Slot& slot = m_slots[i];
        if (slot.index == kNoIndex)
            return nullptr;
        if (slot.pair == pair)
            return &slot.index;
    }
}

void PLXClassRegistry::AddIndex(uint32_t pair, uint32_t index)
{
    if ((m_used + 1) * 2 > m_slots.size()) {
        std::vector<Slot> old;
        old.swap(m_slots);
        m_slots.assign(old.empty() ? 256 : old.size() * 2, Slot());
        m_used = 0;
        for (const Slot& slot : old)
            if (slot.index != kNoIndex)
                AddIndex(slot.pair, slot.index);
    }
    const size_t mask = m_slots.size() - 1;
    size_t i = PLXClassRegistryIndex::Home(pair, mask);
    while (m_slots[i].index != kNoIndex)
        i = (i + 1) & mask;
    m_slots[i] = Slot{pair, index};
    ++m_used;
}

int32_t PLXClassRegistry::Find(const PLXObjectCode& code, Entry& out) const
{
    const uint32_t* index = FindIndex(PairOf(code.kind, code.classId));
    if (!index)
        return 0;
    out = m_entries[*index];
    return 1;
}

PLXCodedObject* PLXClassRegistry::Create(const PLXObjectCode& code)
{
    Entry e;
    if (!Find(code, e) || !e.creator)
        return nullptr;
    return e.creator(code.GetWord0(), code.GetWord1());
}
