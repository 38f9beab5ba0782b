#pragma once
// The process-wide factory of stored objects: kind and class id of an
// object code to the creator of a new, empty object of the right class.
// Filled by static registration objects; the first registration of a pair
// wins. Safe in any static initialisation order (made on first use).
#include <cstdint>
#include <vector>

#include "PLXCommon/Objects/PLXObjectCode.h"

class PLXCodedObject;

class PLXClassRegistry {
public:
    using Creator = PLXCodedObject* (*)(uint32_t word0, uint32_t word1);

    struct Entry {
        int16_t kind = -1;
        int16_t classId = -1;
        Creator creator = nullptr;
    };

    static PLXClassRegistry& Instance();
    // The owner's address is ignored; answers 1.
    static int32_t Register(const void* owner, int16_t kind, int16_t classId, Creator creator);

    virtual ~PLXClassRegistry() = default;
    // A new object for the code's kind and class id (the caller owns it), or null.
    virtual PLXCodedObject* Create(const PLXObjectCode& code);
    // 1 and the first matching entry, or 0 with the output untouched.
    int32_t Find(const PLXObjectCode& code, Entry& out) const;
    int32_t GetCount() const { return int32_t(m_entries.size()); }

private:
    PLXClassRegistry() = default;
    static uint32_t PairOf(int16_t kind, int16_t classId) { return uint32_t(uint16_t(kind)) | uint32_t(uint16_t(classId)) << 16; }

    // Where the pair's first registration stands in m_entries, or null.
    const uint32_t* FindIndex(uint32_t pair) const;
    void AddIndex(uint32_t pair, uint32_t index);

    std::vector<Entry> m_entries; // registration order
    // Where each pair's first registration stands, so that finding does not
    // walk the list: open addressing over a power-of-two table kept at most
    // half full, probed from a multiplicative hash (every object read looks
    // here once).
    struct Slot {
        uint32_t pair = 0;
        uint32_t index = kNoIndex;
    };
    static constexpr uint32_t kNoIndex = 0xFFFFFFFFu;
    std::vector<Slot> m_slots;
    uint32_t m_used = 0;
};

// A static registration: PLXClassRegistration reg(1, 2, &Make);
class PLXClassRegistration {
public:
    PLXClassRegistration(int16_t kind, int16_t classId, PLXClassRegistry::Creator creator)
    {
        PLXClassRegistry::Register(this, kind, classId, creator);
    }
};
