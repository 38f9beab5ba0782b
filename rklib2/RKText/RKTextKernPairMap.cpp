#include "rklib2/RKText/RKTextKernPairMap.h"

#include "rklib2/RKUtil2/RKStringHash.h"

uint32_t RKTextKernPairMap::BucketOf(uint32_t key)
{
    return RKStringHashKey(key) % kBuckets;
}

void RKTextKernPairMap::Set(uint32_t key, int32_t value)
{
    const uint32_t bucket = BucketOf(key);
    for (Node* n = m_buckets[bucket]; n; n = n->next) {
        if (n->key == key) {
            n->value = value;
            return;
        }
    }
    m_buckets[bucket] = new Node{key, value, bucket, m_buckets[bucket]};
    ++m_count;
}

bool RKTextKernPairMap::Remove(uint32_t key)
{
    Node** link = &m_buckets[BucketOf(key)];
    for (; *link; link = &(*link)->next) {
        if ((*link)->key == key) {
            Node* gone = *link;
            *link = gone->next;
            delete gone;
            --m_count;
            return true;
        }
    }
    return false;
}

const RKTextKernPairMap::Node* RKTextKernPairMap::Find(uint32_t key) const
{
    for (const Node* n = m_buckets[BucketOf(key)]; n; n = n->next)
        if (n->key == key)
            return n;
    return nullptr;
}

void RKTextKernPairMap::RemoveAll()
{
    for (Node*& head : m_buckets) {
        while (head) {
            Node* next = head->next;
            delete head;
            head = next;
        }
    }
    m_count = 0;
}
