#include "script/RKScriptObjectTable.h"

#include <atomic>
#include <cstring>

#include "script/RKScriptObject.h"
#include "script/RKScriptStandardObjects.h"

RKScriptObjectTable::RKScriptObjectTable() = default;

uint64_t RKScriptObjectTable::NewEpoch()
{
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

RKScriptObjectTable::~RKScriptObjectTable()
{
    for (uint32_t i = 0; i < m_capacity; ++i)
        if (m_slots[i].object)
            m_slots[i].object->SetHandle(0, nullptr);
    delete[] m_slots;
}

void RKScriptObjectTable::Rehash(uint32_t capacity)
{
    Slot* slots = new Slot[capacity];
    std::memset(static_cast<void*>(slots), 0, sizeof(Slot) * capacity);
    uint32_t mask = capacity - 1;
    for (uint32_t i = 0; i < m_capacity; ++i) {
        const Slot& old = m_slots[i];
        if (!old.object)
            continue;
        uint32_t j = Hash(old.handle) & mask;
        while (slots[j].handle)
            j = (j + 1) & mask;
        slots[j] = old;
    }
    delete[] m_slots;
    m_slots = slots;
    m_capacity = capacity;
    m_used = static_cast<uint32_t>(m_count);
}

RKScriptHandle RKScriptObjectTable::Add(RKScriptObject* object)
{
    if ((m_used + 1) * 2 > m_capacity) {
        uint32_t capacity = m_capacity ? m_capacity : 64;
        while (static_cast<uint32_t>(m_count + 1) * 4 > capacity)
            capacity *= 2;
        Rehash(capacity);
    }
    // Handles are not reused while one is in use; 0 never names an object.
    RKScriptHandle handle = m_nextHandle;
    while (handle == 0 || FindSlot(handle))
        ++handle;
    m_nextHandle = handle + 1;

    uint32_t mask = m_capacity - 1;
    uint32_t i = Hash(handle) & mask;
    // A removed slot of the same handle (after a wrap) is taken again.
    while (m_slots[i].handle && m_slots[i].handle != handle)
        i = (i + 1) & mask;
    if (!m_slots[i].handle)
        ++m_used;
    m_slots[i].handle = handle;
    m_slots[i].object = object;
    ++m_count;
    object->SetHandle(handle, this);
    return handle;
}

bool RKScriptObjectTable::Remove(RKScriptHandle handle)
{
    Slot* slot = FindSlot(handle);
    if (!slot)
        return false;
    slot->object->SetHandle(0, nullptr);
    slot->object = nullptr;
    --m_count;
    m_changed = true;
    m_epoch = NewEpoch();
    return true;
}

void RKScriptObjectTable::AddRefHandle(RKScriptHandle handle) const
{
    if (RKScriptObject* object = FromHandle(handle))
        object->AddRef();
}

void RKScriptObjectTable::ReleaseHandle(RKScriptHandle handle) const
{
    if (RKScriptObject* object = FromHandle(handle))
        object->Release();
}

thread_local RKScriptObjectTable* RKScriptObjectTable::t_running = nullptr;

RKScriptObjectTable* RKScriptObjectTable::OfCurrentApplication()
{
    RKScriptStandardObjects* set = RKScriptStandardObjects::Current();
    return set ? set->GetObjectTable() : nullptr;
}

RKScriptObjectTable::RunScope::RunScope() : m_outermost(!t_running)
{
    if (m_outermost)
        t_running = OfCurrentApplication();
}

RKScriptObjectTable::RunScope::RunScope(RKScriptObjectTable* table) : m_outermost(!t_running)
{
    if (m_outermost)
        t_running = table;
}

RKScriptObjectTable::RunScope::~RunScope()
{
    if (m_outermost)
        t_running = nullptr;
}
