#pragma once
// The player's table of registered action receivers, keyed by the 24
// bytes of their own, view and page codes: open addressing with linear
// probing in a prime-sized array kept at most half full.
//
// Removal leaves a marker, so a probe stops at a never-used slot and a miss
// costs no more than a hit; receivers are removed by identity.
#include <cstdint>
#include <memory>

#include "PLXCommon/Objects/PLXObjectCode.h"

class PLXActionReceiver;

class PLXActionReceiverTable {
public:
    static constexpr int32_t kInitialSize = 257;

    PLXActionReceiverTable();
    PLXActionReceiverTable(const PLXActionReceiverTable&) = delete;
    PLXActionReceiverTable& operator=(const PLXActionReceiverTable&) = delete;
    ~PLXActionReceiverTable();

    void Add(PLXActionReceiver* receiver);
    // Takes out this receiver (not another with the same codes).
    void Remove(PLXActionReceiver* receiver);
    PLXActionReceiver* Find(const PLXObjectCode& own, const PLXObjectCode& view, const PLXObjectCode& page) const;

    int32_t GetSize() const { return m_size; }
    int32_t GetCount() const { return m_count; }

    // The 24-byte key and its hash (bytes taken as signed).
    static void MakeKey(const PLXObjectCode& own, const PLXObjectCode& view, const PLXObjectCode& page, uint8_t key[24]);
    static uint32_t Hash(const uint8_t key[24]);
    // Where a probe for the hash starts in a table of the size.
    static uint32_t HomeSlot(uint32_t hash, int32_t size);
    // The smallest prime not below n.
    static int32_t NextPrime(int32_t n);

private:
    // Each slot's state lives in a word array that probes walk without
    // touching the entries: 0 never used, 1 a marker left by removal, any
    // other value the tag of the stored key's hash (hashes 0 and 1 are
    // tagged 2 and 3). Entries are read only when a tag matches.
    static constexpr uint32_t kNeverUsed = 0;
    static constexpr uint32_t kMarker = 1;
    static uint32_t Tag(uint32_t hash) { return hash < 2 ? hash + 2 : hash; }

    struct Entry {
        PLXActionReceiver* receiver;
        uint8_t key[24]; // the codes at the moment of registration
    };

    void Grow(int32_t newSize);
    void Vacate(uint32_t index);
    void Store(PLXActionReceiver* receiver, const uint8_t key[24], uint32_t tag);
    uint32_t Next(uint32_t i) const { return i + 1 == uint32_t(m_size) ? 0 : i + 1; }

    std::unique_ptr<uint32_t[]> m_tags;
    std::unique_ptr<Entry[]> m_entries;
    int32_t m_size = 0;
    int32_t m_count = 0;
    int32_t m_markers = 0;
};
