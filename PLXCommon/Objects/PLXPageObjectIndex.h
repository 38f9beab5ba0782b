#pragma once
// A page's index of the objects it holds, by object code: filled with the
// codes and names of the stored objects when the page record is read, and
// with the objects themselves once they are loaded. 29 buckets, each in
// insertion order.
#include <cstdint>
#include <list>
#include <vector>

#include "PLXCommon/Objects/PLXObjectCode.h"
#include "rklib2/RKUtil2/RKString.h"

class PLXRecursiveObjectContainer;
class RKCriticalSection;
class RKFolderFile;

class PLXPageObjectIndex {
public:
    static constexpr uint32_t kBuckets = 29;

    struct Entry {
        PLXObjectCode code;
        PLXRecursiveObjectContainer* object = nullptr;
        RKString name;
    };

    // The page and the lock that guards its object list (both not owned).
    PLXPageObjectIndex(PLXRecursiveObjectContainer* page, RKCriticalSection* pageLock);
    ~PLXPageObjectIndex() { RemoveAll(); }

    void RemoveAll();
    // From the page's next anonymous record: a missing record leaves the
    // index as it was; a count larger than the record holds is damage.
    void Read(RKFolderFile& file);
    void EnterObject(PLXRecursiveObjectContainer* object);
    void EnterCode(PLXRecursiveObjectContainer* object);
    // The entry's object (null until loaded), read under the page's lock.
    PLXRecursiveObjectContainer* FindObject(const PLXObjectCode& code) const;
    bool ContainsClass(int16_t kind, int16_t classId) const;

    bool Contains(const PLXObjectCode& code) const { return Lookup(code) != nullptr; }
    const Entry* Lookup(const PLXObjectCode& code) const;
    void Set(const PLXObjectCode& code, const Entry& entry);
    void Remove(const PLXObjectCode& code);
    int32_t GetCount() const { return m_count; }
    // Every entry, bucket 0 to 28, each in insertion order.
    template <class F>
    void ForEach(F&& f) const
    {
        for (const auto& bucket : m_buckets)
            for (const Entry& e : bucket)
                f(e);
    }

    static uint32_t Hash(const PLXObjectCode& code);

private:
    [[maybe_unused]] PLXRecursiveObjectContainer* m_page;
    RKCriticalSection* m_pageLock;
    std::vector<std::list<Entry>> m_buckets; // none until the first entry
    int32_t m_count = 0;
};
