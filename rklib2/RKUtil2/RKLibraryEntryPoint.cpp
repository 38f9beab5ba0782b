#include "rklib2/RKUtil2/RKLibraryEntryPoint.h"

#include <mutex>

RKLibraryEntryPoint::RKLibraryEntryPoint(const RKClassTableEntry* table, int32_t count) : m_table(table), m_count(count)
{
    if (m_count < 0) {
        m_count = 0;
        if (m_table)
            while (m_table[m_count].classId && m_table[m_count].creator)
                ++m_count;
    }
    if (!m_table)
        m_count = 0;
}

RKLibraryEntryPoint::~RKLibraryEntryPoint()
{
    m_table = nullptr;
    m_count = 0;
}

bool RKLibraryEntryPoint::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKLibraryEntryPoint))
        return Answer(static_cast<IRKLibraryEntryPoint*>(this), out);
    return RKUnknown::QueryInterface(iid, out);
}

bool RKLibraryEntryPoint::CreateInstance(RKREFCLSID classId, RKREFIID iid, void** out, void* argument)
{
    for (int32_t i = 0; i < m_count; ++i) {
        const RKClassTableEntry& e = m_table[i];
        if (!e.classId || !e.creator)
            break;
        if (!IsEqualGUID(*e.classId, classId))
            continue;
        IRKUnknown* object = e.creator(argument);
        if (!object)
            continue;
        bool ok = object->QueryInterface(iid, out);
        object->Release();
        return ok;
    }
    return false;
}

bool RKLibraryEntryPoint::CreateObject(RKREFCLSID classId, IRKUnknown** out, void* argument)
{
    for (int32_t i = 0; i < m_count; ++i) {
        const RKClassTableEntry& e = m_table[i];
        if (!e.classId || !e.creator)
            break;
        if (!IsEqualGUID(*e.classId, classId))
            continue;
        if (IRKUnknown* object = e.creator(argument)) {
            *out = object;
            return true;
        }
    }
    return false;
}

IRKLibraryEntryPoint* RKGetModuleEntryPoint(std::atomic<RKLibraryEntryPoint*>& slot, const RKClassTableEntry* table)
{
    static std::mutex lock;
    std::lock_guard<std::mutex> hold(lock);
    RKLibraryEntryPoint* entry = slot.load();
    if (!entry) {
        // The process-wide pointer keeps a reference of its own: it is never
        // cleared, so the entry point must outlive every caller's release.
        entry = new RKLibraryEntryPoint(table, -1);
        slot.store(entry);
    }
    entry->AddRef();
    return entry;
}
