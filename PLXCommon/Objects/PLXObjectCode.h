#pragma once
// The identity of every stored object: 16-bit kind, 16-bit class id and
// 32-bit unique number. Stored as 8 bytes little-endian; passed around as
// two 32-bit words (kind | class << 16, unique number).
#include <cstdint>

#include "rklib2/RKUtil2/RKString.h"

class RKFolderFile;

struct PLXObjectCode {
    int16_t kind = -1;
    int16_t classId = -1;
    uint32_t uniqueNumber = 0xFFFFFFFFu;

    constexpr PLXObjectCode() = default;
    constexpr PLXObjectCode(int16_t k, int16_t c, int32_t unique)
        : kind(k), classId(c), uniqueNumber(uint32_t(unique))
    {
    }
    static constexpr PLXObjectCode FromWords(uint32_t word0, uint32_t word1)
    {
        return PLXObjectCode(int16_t(uint16_t(word0)), int16_t(uint16_t(word0 >> 16)), int32_t(word1));
    }
    static constexpr PLXObjectCode Zero() { return PLXObjectCode(0, 0, 0); }

    constexpr uint32_t GetWord0() const { return uint32_t(uint16_t(kind)) | uint32_t(uint16_t(classId)) << 16; }
    constexpr uint32_t GetWord1() const { return uniqueNumber; }

    constexpr bool operator==(const PLXObjectCode& o) const
    {
        return uint16_t(kind) == uint16_t(o.kind) && uint16_t(classId) == uint16_t(o.classId) &&
               uniqueNumber == o.uniqueNumber;
    }
    constexpr bool operator!=(const PLXObjectCode& o) const { return !(*this == o); }
    constexpr bool IsNull() const { return *this == PLXObjectCode(); }
    constexpr bool IsZero() const { return *this == Zero(); }
    constexpr bool HasClass(int16_t k, int16_t c) const
    {
        return uint16_t(kind) == uint16_t(k) && uint16_t(classId) == uint16_t(c);
    }

    // The 8 stored bytes, as folders use them for keys.
    void ToBytes(uint8_t out[8]) const;
    static PLXObjectCode FromBytes(const uint8_t in[8]);

    // "%04X%04X%08X": the key of an object's record in text-keyed folders.
    RKString GetKeyText() const;
    // "Object%02X_%04X_%08X": the name scripts see.
    RKString GetScriptName() const;

    // Two 32-bit words from the stream; a missing word reads as 0.
    void Read(RKFolderFile& file);
    void Write(RKFolderFile& file) const;
};
