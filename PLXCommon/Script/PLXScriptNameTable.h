#pragma once
// A small table of names to values in 11 buckets keyed by the engine's
// string hash; each bucket keeps its names in the order they were added.
// The buckets are made with the first name: most scopes and arrays never
// get one, and every page carries such tables.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "rklib2/RKUtil2/RKString.h"
#include "rklib2/RKUtil2/RKStringHash.h"

template <class T>
class PLXScriptNameTable {
public:
    static constexpr int32_t BucketCount = 11;

    T* Find(const RKString& name)
    {
        if (!m_buckets)
            return nullptr;
        for (auto& e : m_buckets[Bucket(name)])
            if (e.first == name)
                return &e.second;
        return nullptr;
    }
    T& FindOrAdd(const RKString& name)
    {
        if (T* found = Find(name))
            return *found;
        if (!m_buckets)
            m_buckets = std::make_unique<Entries[]>(BucketCount);
        auto& bucket = m_buckets[Bucket(name)];
        bucket.emplace_back(name, T());
        return bucket.back().second;
    }
    void Clear()
    {
        if (!m_buckets)
            return;
        for (int32_t i = 0; i < BucketCount; ++i)
            m_buckets[i].clear();
    }
    // Bucket 0 to 10, each in order.
    template <class F>
    void ForEach(F&& f)
    {
        if (!m_buckets)
            return;
        for (int32_t i = 0; i < BucketCount; ++i)
            for (auto& e : m_buckets[i])
                f(e.first, e.second);
    }

private:
    using Entries = std::vector<std::pair<RKString, T>>;

    static int32_t Bucket(const RKString& name)
    {
        return static_cast<int32_t>(RKStringHash(name.GetText()) % BucketCount);
    }

    std::unique_ptr<Entries[]> m_buckets;
};
