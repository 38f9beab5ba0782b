#include "script/RKScriptMethodTable.h"

#include <atomic>
#include <cstring>

#include "rklib2/RKUtil2/RKStringHash.h"

namespace {
int32_t BucketOf(const RKString& name)
{
    return static_cast<int32_t>(RKStringHash(name.GetText()) % RKScriptMethodTable::BucketCount);
}
}

uint64_t RKScriptMethodTable::NewStamp()
{
    // Tables change while objects are set up, hardly ever after.
    static std::atomic<uint64_t> count{0};
    return count.fetch_add(1, std::memory_order_relaxed) + 1;
}

RKScriptMethodTable::~RKScriptMethodTable()
{
    RemoveAll();
}

void RKScriptMethodTable::RemoveAll()
{
    m_stamp = NewStamp();
    m_shared = nullptr;
    DeleteOwn();
}

void RKScriptMethodTable::DeleteOwn()
{
    if (m_count == 0)
        return;
    for (Entry*& head : m_heads) {
        while (head) {
            Entry* next = head->next;
            delete head;
            head = next;
        }
    }
    m_count = 0;
}

void RKScriptMethodTable::Share(const RKScriptMethodTable* shared)
{
    DeleteOwn();
    m_stamp = NewStamp();
    m_shared = shared != this ? shared : nullptr;
}

void RKScriptMethodTable::CopyFrom(const RKScriptMethodTable& other)
{
    if (&other == this)
        return;
    Entry* heads[BucketCount] = {};
    int32_t count = 0;
    for (int32_t bucket = 0; bucket < BucketCount; ++bucket) {
        Entry* tail = nullptr;
        for (const Entry* e = other.GetBucketHead(bucket); e; e = e->next) {
            auto* copy = new Entry{e->name, e->callback, e->bucket, nullptr, tail};
            (tail ? tail->next : heads[bucket]) = copy;
            tail = copy;
            ++count;
        }
    }
    RemoveAll();
    for (int32_t bucket = 0; bucket < BucketCount; ++bucket)
        m_heads[bucket] = heads[bucket];
    m_count = count;
}

const RKScriptMethodTable::Entry* RKScriptMethodTable::FindEntry(const RKString& name) const
{
    if (m_shared)
        return m_shared->FindEntry(name);
    if (m_count == 0)
        return nullptr;
    int32_t length = name.GetLength();
    for (const Entry* e = m_heads[BucketOf(name)]; e; e = e->next)
        if (e->name.GetLength() == length && std::memcmp(e->name.GetText(), name.GetText(), length) == 0)
            return e;
    return nullptr;
}

RKScriptNativeMethod RKScriptMethodTable::Find(const RKString& name) const
{
    const Entry* e = FindEntry(name);
    return e ? e->callback : nullptr;
}

RKScriptNativeMethod& RKScriptMethodTable::FindOrAdd(const RKString& name)
{
    // The slot may be written: a shared table is copied first.
    if (m_shared)
        CopyFrom(*m_shared);
    if (const Entry* found = FindEntry(name))
        return const_cast<Entry*>(found)->callback;
    auto* e = new Entry;
    m_stamp = NewStamp();
    e->name = name;
    e->bucket = BucketOf(name);
    e->next = m_heads[e->bucket];
    if (e->next)
        e->next->previous = e;
    m_heads[e->bucket] = e;
    ++m_count;
    return e->callback;
}
