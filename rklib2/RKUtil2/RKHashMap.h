#pragma once
// Hash map with a fixed number of bucket lists, keyed by RKStringHash.
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "rklib2/RKUtil2/RKStringHash.h"

// How a key type hashes. Integers of up to 32 bits hash their four bytes;
// wider integers, enums and pointers all their bytes, lowest first. Other key
// types specialise this (RKString does).
template <class K, class Enable = void>
struct RKHashTraits {
    static uint32_t Hash(const K& key)
    {
        static_assert(std::is_integral_v<K> || std::is_enum_v<K> || std::is_pointer_v<K>,
                      "specialise RKHashTraits for this key type");
        if constexpr (std::is_pointer_v<K>) {
            uintptr_t v = reinterpret_cast<uintptr_t>(key);
            unsigned char bytes[sizeof v];
            for (size_t i = 0; i < sizeof v; ++i)
                bytes[i] = static_cast<unsigned char>(v >> (8 * i));
            return RKStringHash(bytes, sizeof bytes);
        } else if constexpr (sizeof(K) <= 4) {
            return RKStringHashKey(static_cast<uint32_t>(key));
        } else {
            uint64_t v = static_cast<uint64_t>(key);
            unsigned char bytes[8];
            for (size_t i = 0; i < 8; ++i)
                bytes[i] = static_cast<unsigned char>(v >> (8 * i));
            return RKStringHash(bytes, sizeof bytes);
        }
    }
};

template <class K, class V, int Buckets>
class RKHashMap {
    static_assert(Buckets > 0, "a hash map needs buckets");

    struct Node {
        K key;
        V value;
        int32_t bucket;
        Node* next;
        Node* prev;
    };
    struct Bucket {
        Node* first = nullptr;
        Node* last = nullptr;
        int32_t count = 0;
    };

public:
    // A position: null is the empty position, BeforeStart() the one before
    // the first entry, anything else a node.
    using Position = void*;
    static Position BeforeStart() { return reinterpret_cast<void*>(static_cast<intptr_t>(-1)); }

    RKHashMap() = default;
    ~RKHashMap() { RemoveAll(); }
    RKHashMap(const RKHashMap&) = delete;
    RKHashMap& operator=(const RKHashMap&) = delete;

    static uint32_t BucketOf(const K& key) { return RKHashTraits<K>::Hash(key) % static_cast<uint32_t>(Buckets); }

    int32_t GetCount() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }

    bool Lookup(const K& key, V& value) const
    {
        const Node* n = FindNode(key);
        if (!n)
            return false;
        value = n->value;
        return true;
    }
    // The stored value, or null.
    V* Find(const K& key)
    {
        Node* n = FindNode(key);
        return n ? &n->value : nullptr;
    }

    void SetAt(const K& key, const V& value)
    {
        if (Node* n = FindNode(key)) {
            n->value = value;
            return;
        }
        uint32_t b = BucketOf(key);
        Bucket& bucket = m_buckets[b];
        Node* n = new Node{key, value, static_cast<int32_t>(b), nullptr, bucket.last};
        if (bucket.last)
            bucket.last->next = n;
        else
            bucket.first = n;
        bucket.last = n;
        ++bucket.count;
        ++m_count;
    }

    bool RemoveKey(const K& key)
    {
        Node* n = FindNode(key);
        if (!n)
            return false;
        Unlink(n);
        return true;
    }

    void RemoveAll()
    {
        for (Bucket& bucket : m_buckets) {
            Node* n = bucket.first;
            while (n) {
                Node* next = n->next;
                delete n;
                n = next;
            }
            bucket = Bucket();
        }
        m_count = 0;
    }

    Position GetStartPosition() const { return m_count ? BeforeStart() : nullptr; }

    // Gives the entry at the position and moves on; the empty position after
    // the last entry.
    void GetNextAssoc(Position& position, K& key, V& value) const
    {
        const Node* n = nullptr;
        if (position == BeforeStart())
            n = FirstFrom(0);
        else
            n = static_cast<const Node*>(position);
        if (!n) {
            position = nullptr;
            return;
        }
        key = n->key;
        value = n->value;
        const Node* next = n->next ? n->next : FirstFrom(n->bucket + 1);
        position = const_cast<Node*>(next);
    }

private:
    Node* FindNode(const K& key) const
    {
        for (Node* n = m_buckets[BucketOf(key)].first; n; n = n->next)
            if (n->key == key)
                return n;
        return nullptr;
    }
    const Node* FirstFrom(int32_t bucket) const
    {
        for (int32_t b = bucket; b < Buckets; ++b)
            if (m_buckets[b].first)
                return m_buckets[b].first;
        return nullptr;
    }
    void Unlink(Node* n)
    {
        Bucket& bucket = m_buckets[n->bucket];
        if (n->prev)
            n->prev->next = n->next;
        else
            bucket.first = n->next;
        if (n->next)
            n->next->prev = n->prev;
        else
            bucket.last = n->prev;
        --bucket.count;
        --m_count;
        delete n;
    }

    Bucket m_buckets[Buckets];
    int32_t m_count = 0;
};
