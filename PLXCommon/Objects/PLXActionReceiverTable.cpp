#include "PLXCommon/Objects/PLXActionReceiverTable.h"

#include <cstring>

#include "PLXCommon/Objects/PLXActionReceiver.h"

PLXActionReceiverTable::PLXActionReceiverTable()
    : m_tags(std::make_unique<uint32_t[]>(size_t(kInitialSize))),
      m_entries(std::make_unique_for_overwrite<Entry[]>(size_t(kInitialSize))), m_size(kInitialSize)
{
}

PLXActionReceiverTable::~PLXActionReceiverTable() = default;

void PLXActionReceiverTable::MakeKey(const PLXObjectCode& own, const PLXObjectCode& view, const PLXObjectCode& page,
                                     uint8_t key[24])
{
    const PLXObjectCode* codes[3] = {&own, &view, &page};
    for (int i = 0; i < 3; ++i) {
        key[2 * i] = uint8_t(uint16_t(codes[i]->kind));
        key[2 * i + 1] = uint8_t(uint16_t(codes[i]->kind) >> 8);
        key[6 + 2 * i] = uint8_t(uint16_t(codes[i]->classId));
        key[6 + 2 * i + 1] = uint8_t(uint16_t(codes[i]->classId) >> 8);
        for (int b = 0; b < 4; ++b)
            key[12 + 4 * i + b] = uint8_t(codes[i]->uniqueNumber >> (8 * b));
    }
}

// The home slot of a hash. The hash shifts early key bytes out and adds
// neighbouring unique numbers into neighbouring values, which linear
// probing turns into long runs; spreading it first keeps probes short.
uint32_t PLXActionReceiverTable::HomeSlot(uint32_t hash, int32_t size)
{
    uint32_t h = Tag(hash); // a hash and its tag share their home
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h % uint32_t(size);
}

uint32_t PLXActionReceiverTable::Hash(const uint8_t key[24])
{
    uint32_t h = 0;
    for (int i = 0; i < 24; ++i)
        h = 2 * h + uint32_t(int32_t(int8_t(key[i])));
    return h;
}

int32_t PLXActionReceiverTable::NextPrime(int32_t n)
{
    if (n <= 2)
        return 2;
    for (int32_t candidate = n;; ++candidate) {
        bool prime = true;
        for (int32_t d = 2; int64_t(d) * d <= candidate; ++d) {
            if (candidate % d == 0) {
                prime = false;
                break;
            }
        }
        if (prime)
            return candidate;
    }
}

void PLXActionReceiverTable::Add(PLXActionReceiver* receiver)
{
    if (!receiver)
        return;
    if (m_count >= m_size / 2)
        Grow(NextPrime(2 * m_size));
    else if (m_count + m_markers >= m_size / 2)
        Grow(m_size); // markers fill the table: rebuild at the same size
    uint8_t key[24];
    MakeKey(receiver->GetObjectCode(), receiver->GetViewCode(), receiver->GetPageCode(), key);
    Store(receiver, key, Tag(Hash(key)));
}

void PLXActionReceiverTable::Store(PLXActionReceiver* receiver, const uint8_t key[24], uint32_t tag)
{
    const uint32_t home = HomeSlot(tag, m_size);
    uint32_t i = home;
    do {
        uint32_t& t = m_tags[i];
        if (t <= kMarker) {
            if (t == kMarker)
                --m_markers;
            t = tag;
            m_entries[i].receiver = receiver;
            std::memcpy(m_entries[i].key, key, 24);
            ++m_count;
            return;
        }
        i = Next(i);
    } while (i != home);
}

PLXActionReceiver* PLXActionReceiverTable::Find(const PLXObjectCode& own, const PLXObjectCode& view,
                                                const PLXObjectCode& page) const
{
    uint8_t key[24];
    MakeKey(own, view, page, key);
    const uint32_t tag = Tag(Hash(key));
    const uint32_t home = HomeSlot(tag, m_size);
    uint32_t i = home;
    do {
        const uint32_t t = m_tags[i];
        if (t == kNeverUsed)
            return nullptr; // nothing further along this probe
        if (t == tag && std::memcmp(m_entries[i].key, key, 24) == 0)
            return m_entries[i].receiver;
        i = Next(i);
    } while (i != home);
    return nullptr;
}

void PLXActionReceiverTable::Remove(PLXActionReceiver* receiver)
{
    if (!receiver || m_count == 0)
        return;
    // The receiver's codes now; the codes it was stored under decide the
    // probe, so search by its present codes when they still agree, and fall
    // back to a scan by identity.
    uint8_t key[24];
    MakeKey(receiver->GetObjectCode(), receiver->GetViewCode(), receiver->GetPageCode(), key);
    const uint32_t home = HomeSlot(Tag(Hash(key)), m_size);
    uint32_t i = home;
    do {
        const uint32_t t = m_tags[i];
        if (t == kNeverUsed)
            break;
        if (t != kMarker && m_entries[i].receiver == receiver) {
            Vacate(i);
            return;
        }
        i = Next(i);
    } while (i != home);
    for (int32_t k = 0; k < m_size; ++k) {
        if (m_tags[k] > kMarker && m_entries[k].receiver == receiver) {
            Vacate(uint32_t(k));
            return;
        }
    }
}

void PLXActionReceiverTable::Vacate(uint32_t index)
{
    --m_count;
    if (m_tags[Next(index)] != kNeverUsed) {
        m_tags[index] = kMarker; // a probe may pass here to a later receiver
        ++m_markers;
        return;
    }
    // No probe goes on past a never-used slot, so this slot and the markers
    // just before it need not stop anything.
    m_tags[index] = kNeverUsed;
    uint32_t at = index;
    for (int32_t k = 0; k < m_size; ++k) {
        at = at == 0 ? uint32_t(m_size) - 1 : at - 1;
        if (m_tags[at] != kMarker)
            break;
        m_tags[at] = kNeverUsed;
        --m_markers;
    }
}

void PLXActionReceiverTable::Grow(int32_t newSize)
{
    std::unique_ptr<uint32_t[]> oldTags = std::move(m_tags);
    std::unique_ptr<Entry[]> oldEntries = std::move(m_entries);
    const int32_t oldSize = m_size;
    m_tags = std::make_unique<uint32_t[]>(size_t(newSize));
    m_entries = std::make_unique_for_overwrite<Entry[]>(size_t(newSize));
    m_size = newSize;
    m_count = 0;
    m_markers = 0;
    // The tags keep the hashes: nothing is hashed again.
    for (int32_t k = 0; k < oldSize; ++k)
        if (oldTags[k] > kMarker)
            Store(oldEntries[k].receiver, oldEntries[k].key, oldTags[k]);
}
