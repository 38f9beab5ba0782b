#include "platform/RKSysHandleTable.h"

uint32_t RKSysHandleTable::Add(void* pointer)
{
    if (!pointer)
        return 0;
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_next == 0)
        return 0;
    uint32_t handle = m_next++;
    m_entries.emplace(handle, pointer);
    return handle;
}

void* RKSysHandleTable::Get(uint32_t handle) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_entries.find(handle);
    return it == m_entries.end() ? nullptr : it->second;
}

bool RKSysHandleTable::Remove(uint32_t handle)
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_entries.erase(handle) != 0;
}

size_t RKSysHandleTable::GetCount() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_entries.size();
}

RKSysHandleTable& RKSysHandleTable::Global()
{
    static RKSysHandleTable table;
    return table;
}
