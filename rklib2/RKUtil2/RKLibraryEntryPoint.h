#pragma once
// The entry point of a library module over its class table.
#include <atomic>
#include <cstdint>

#include "rklib2/RKUtil2/IRKLibraryEntryPoint.h"
#include "rklib2/RKUtil2/RKUnknown.h"

class RKLibraryEntryPoint : public RKUnknown, public virtual IRKLibraryEntryPoint {
public:
    // A count of -1 counts the pairs up to the terminating pair.
    RKLibraryEntryPoint(const RKClassTableEntry* table, int32_t count);
    ~RKLibraryEntryPoint() override;

    bool QueryInterface(RKREFIID iid, void** out) override;
    bool CreateInstance(RKREFCLSID classId, RKREFIID iid, void** out, void* argument) override;
    bool CreateObject(RKREFCLSID classId, IRKUnknown** out, void* argument) override;

    int32_t GetPairCount() const { return m_count; }

private:
    const RKClassTableEntry* m_table;
    int32_t m_count;
};

// The module getter beside a class table: the first call makes the entry
// point (count 1) and keeps it in the slot, which is never cleared; every
// later call adds a reference first. Answers the IRKLibraryEntryPoint.
IRKLibraryEntryPoint* RKGetModuleEntryPoint(std::atomic<RKLibraryEntryPoint*>& slot, const RKClassTableEntry* table);
