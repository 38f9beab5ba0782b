#pragma once
// The letter pairs of one kerning table: 11 buckets of singly linked nodes
// keyed by a 32-bit pair key (first character in the low 16 bits, second in
// the high 16 bits), each holding a percentage.
#include <cstdint>

class RKTextKernPairMap {
public:
    static constexpr uint32_t kBuckets = 11;

    struct Node {
        uint32_t key;
        int32_t value;
        uint32_t bucket;
        Node* next;
    };

    RKTextKernPairMap() = default;
    ~RKTextKernPairMap() { RemoveAll(); }
    RKTextKernPairMap(const RKTextKernPairMap&) = delete;
    RKTextKernPairMap& operator=(const RKTextKernPairMap&) = delete;

    // An existing pair gets the new value.
    void Set(uint32_t key, int32_t value);
    bool Remove(uint32_t key);
    // Null when the pair is not set.
    const Node* Find(uint32_t key) const;
    void RemoveAll();
    int32_t GetCount() const { return m_count; }
    // Bucket order, then order within the bucket.
    template <class F>
    void ForEach(F&& f) const
    {
        for (const Node* head : m_buckets)
            for (const Node* n = head; n; n = n->next)
                f(n->key, n->value);
    }

    static uint32_t BucketOf(uint32_t key);

private:
    Node* m_buckets[kBuckets] = {};
    int32_t m_count = 0;
};
