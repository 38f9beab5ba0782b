#pragma once
// Method table of a built-in object: method names to native callbacks, in
// 11 buckets keyed by RKStringHash of the name. A new entry goes to the head
// of its bucket.
//
// A table can start as a view of a shared, unchanging one (the functions
// every global scope has); its first FindOrAdd gives it a copy of its own,
// in the same order.
#include <cstdint>
#include <vector>

#include "rklib2/RKUtil2/RKString.h"
#include "script/RKScriptStatus.h"

class RKScriptExecutionContext;
class RKScriptValue;

// A native method: reads argument n only when count exceeds n, leaves its
// result in the context's return value and completes with status 3 (or 0
// without a result, 5 to wait).
using RKScriptNativeMethod = RKScriptStatus& (*)(RKScriptStatus& status, RKScriptExecutionContext* context,
                                                 RKScriptValue* arguments, int32_t count,
                                                 const RKScriptValue& thisValue);

class RKScriptMethodTable {
public:
    static constexpr int32_t BucketCount = 11;

    struct Entry {
        RKString name;
        RKScriptNativeMethod callback = nullptr;
        int32_t bucket = 0;
        Entry* next = nullptr;
        Entry* previous = nullptr;
    };

    RKScriptMethodTable() = default;
    ~RKScriptMethodTable();
    RKScriptMethodTable(const RKScriptMethodTable&) = delete;
    RKScriptMethodTable& operator=(const RKScriptMethodTable&) = delete;

    // The callback slot of a name; a new name gets an entry with an empty slot.
    RKScriptNativeMethod& FindOrAdd(const RKString& name);
    // Drops the entries and reads the shared table's until the next change;
    // the shared table must outlive this one.
    void Share(const RKScriptMethodTable* shared);
    // Drops the entries and takes copies of the other table's, in its order.
    void CopyFrom(const RKScriptMethodTable& other);
    RKScriptNativeMethod Find(const RKString& name) const;
    bool Contains(const RKString& name) const { return FindEntry(name) != nullptr; }
    void RemoveAll();
    // Changes with every change of the names the table answers; 0 while it
    // is a view of a shared table (whose changes it does not see).
    uint64_t GetStamp() const { return m_shared ? 0 : m_stamp; }

    int32_t GetCount() const { return m_shared ? m_shared->m_count : m_count; }
    // Walks the entries bucket 0 to 10, each bucket from its head.
    const Entry* GetBucketHead(int32_t bucket) const { return m_shared ? m_shared->m_heads[bucket] : m_heads[bucket]; }

private:
    const Entry* FindEntry(const RKString& name) const;
    void DeleteOwn();

    Entry* m_heads[BucketCount] = {};
    int32_t m_count = 0;
    const RKScriptMethodTable* m_shared = nullptr;
    uint64_t m_stamp = NewStamp();

    static uint64_t NewStamp();
};
