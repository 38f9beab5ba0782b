#pragma once
// A small table of names to values in 11 buckets keyed by the engine's
// string hash; each bucket keeps its names in the order they were added.
#include <cstdint>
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
        for (auto& e : m_buckets[Bucket(name)])
            if (e.first == name)
                return &e.second;
        return nullptr;
    }
    T& FindOrAdd(const RKString& name)
    {
        if (T* found = Find(name))
            return *found;
        auto& bucket = m_buckets[Bucket(name)];
        bucket.emplace_back(name, T());
        return bucket.back().second;
    }
    void Clear()
    {
        for (auto& bucket : m_buckets)
            bucket.clear();
    }
    // Bucket 0 to 10, each in order.
    template <class F>
    void ForEach(F&& f)
    {
        for (auto& bucket : m_buckets)
            for (auto& e : bucket)
                f(e.first, e.second);
    }

private:
    static int32_t Bucket(const RKString& name)
    {
        return static_cast<int32_t>(RKStringHash(name.GetText()) % BucketCount);
    }

    std::vector<std::pair<RKString, T>> m_buckets[BucketCount];
};
