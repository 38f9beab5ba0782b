#include "rklib2/RKUtil2/RKLibraryEntryPoint.h"

#include <mutex>

namespace {
// The first object that an entry of the class in the table creates; null
// when none does.
IRKUnknown* CreateFirst(const RKClassTableEntry* table, int32_t count, RKREFCLSID classId, void* argument)
{
    for (int32_t i = 0; i < count; ++i) {
        const RKClassTableEntry& e = table[i];
        if (!e.classId || !e.creator)
            break;
        if (!IsEqualGUID(*e.classId, classId))
            continue;
        if (IRKUnknown* object = e.creator(argument))
            return object;
    }
    return nullptr;
}
} // namespace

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
    IRKUnknown* object = CreateFirst(m_table, m_count, classId, argument);
    if (!object)
        return false;
    bool ok = object->QueryInterface(iid, out);
    object->Release();
    return ok;
}

bool RKLibraryEntryPoint::CreateObject(RKREFCLSID classId, IRKUnknown** out, void* argument)
{
    IRKUnknown* object = CreateFirst(m_table, m_count, classId, argument);
    if (!object)
        return false;
    *out = object;
    return true;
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
