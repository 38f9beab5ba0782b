#pragma once
// The bit fields of packed polygon records: bits fill each byte from its most
// significant bit down; a field wider than 8 bits goes as its low 8 bits and
// then the rest, recursively. Each stream ends on a byte boundary.
#include <cstddef>
#include <cstdint>
#include <vector>

class RKPackedBitWriter {
public:
    void Put(uint32_t value, int32_t width);
    // Ends the stream: a partly used byte counts whole.
    const std::vector<uint8_t>& Finish() { return m_bytes; }

private:
    void PutNarrow(uint32_t value, int32_t width);
    std::vector<uint8_t> m_bytes;
    int32_t m_bitsLeft = 0; // in the last byte
};

// Reads fields within [data, data + size); a read past the end answers 0
// and marks the reader as overrun.
class RKPackedBitReader {
public:
    RKPackedBitReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    uint32_t Get(int32_t width);
    // Skips the rest of a partly used byte.
    void AlignToByte() { m_bit = (m_bit + 7) & ~size_t{7}; }
    // Whole bytes, from a byte boundary.
    bool ReadInt32(int32_t* out);
    bool ReadUInt16(uint16_t* out);
    size_t GetBytePosition() const { return (m_bit + 7) / 8; }
    bool IsOverrun() const { return m_overrun; }

private:
    uint32_t GetNarrow(int32_t width);
    const uint8_t* m_data;
    size_t m_size;
    size_t m_bit = 0;
    bool m_overrun = false;
};
