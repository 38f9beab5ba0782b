#include "PLXCommon/Objects/PLXActionReceiverTable.h"

#include "PLXCommon/Objects/PLXActionReceiver.h"

PLXActionReceiverTable::PLXActionReceiverTable()
    : m_slots(std::make_unique<Slot[]>(size_t(kInitialSize))), m_size(kInitialSize)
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
    uint32_t h = hash;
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
    Store(receiver, receiver->GetObjectCode(), receiver->GetViewCode(), receiver->GetPageCode());
}

void PLXActionReceiverTable::Store(PLXActionReceiver* receiver, const PLXObjectCode& own, const PLXObjectCode& view,
                                   const PLXObjectCode& page)
{
    uint8_t key[24];
    MakeKey(own, view, page, key);
    const uint32_t home = HomeSlot(Hash(key), m_size);
    uint32_t i = home;
    do {
        Slot& s = m_slots[i];
        if (!s.receiver) {
            if (s.removed)
                --m_markers;
            s.receiver = receiver;
            s.own = own;
            s.view = view;
            s.page = page;
            s.removed = false;
            ++m_count;
            return;
        }
        i = i + 1 == uint32_t(m_size) ? 0 : i + 1;
    } while (i != home);
}

PLXActionReceiver* PLXActionReceiverTable::Find(const PLXObjectCode& own, const PLXObjectCode& view,
                                                const PLXObjectCode& page) const
{
    uint8_t key[24];
    MakeKey(own, view, page, key);
    const uint32_t home = HomeSlot(Hash(key), m_size);
    uint32_t i = home;
    do {
        const Slot& s = m_slots[i];
        if (!s.receiver && !s.removed)
            return nullptr; // never used: nothing further along this probe
        if (s.receiver && s.own == own && s.view == view && s.page == page)
            return s.receiver;
        i = i + 1 == uint32_t(m_size) ? 0 : i + 1;
    } while (i != home);
    return nullptr;
}

void PLXActionReceiverTable::Remove(PLXActionReceiver* receiver)
{
    if (!receiver || m_count == 0)
        return;
    // The receiver's codes now; the slot's own codes decide the probe, so
    // search by the codes it was stored under when they still agree, and
    // fall back to a scan by identity.
    uint8_t key[24];
    MakeKey(receiver->GetObjectCode(), receiver->GetViewCode(), receiver->GetPageCode(), key);
    const uint32_t home = HomeSlot(Hash(key), m_size);
    uint32_t i = home;
    do {
        Slot& s = m_slots[i];
        if (!s.receiver && !s.removed)
            break;
        if (s.receiver == receiver) {
            Vacate(i);
            return;
        }
        i = i + 1 == uint32_t(m_size) ? 0 : i + 1;
    } while (i != home);
    for (int32_t k = 0; k < m_size; ++k) {
        if (m_slots[k].receiver == receiver) {
            Vacate(uint32_t(k));
            return;
        }
    }
}

void PLXActionReceiverTable::Vacate(uint32_t index)
{
    Slot& s = m_slots[index];
    s.receiver = nullptr;
    --m_count;
    const uint32_t next = index + 1 == uint32_t(m_size) ? 0 : index + 1;
    if (m_slots[next].receiver || m_slots[next].removed) {
        s.removed = true; // a probe may pass here to a later receiver
        ++m_markers;
        return;
    }
    // No probe goes on past a never-used slot, so this slot and the markers
    // just before it need not stop anything.
    s.removed = false;
    uint32_t at = index;
    for (int32_t k = 0; k < m_size; ++k) {
        at = at == 0 ? uint32_t(m_size) - 1 : at - 1;
        Slot& before = m_slots[at];
        if (before.receiver || !before.removed)
            break;
        before.removed = false;
        --m_markers;
    }
}

void PLXActionReceiverTable::Grow(int32_t newSize)
{
    std::unique_ptr<Slot[]> old = std::move(m_slots);
    const int32_t oldSize = m_size;
    m_slots = std::make_unique<Slot[]>(size_t(newSize));
    m_size = newSize;
    m_count = 0;
    m_markers = 0;
    for (int32_t k = 0; k < oldSize; ++k)
        if (old[k].receiver)
            Store(old[k].receiver, old[k].own, old[k].view, old[k].page);
}
