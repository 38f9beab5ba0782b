#include "rklib2/RKVector/RKPackedBits.h"

void RKPackedBitWriter::PutNarrow(uint32_t value, int32_t width)
{
    for (int32_t i = width - 1; i >= 0; --i) {
        if (m_bitsLeft == 0) {
            m_bytes.push_back(0);
            m_bitsLeft = 8;
        }
        --m_bitsLeft;
        if ((value >> i) & 1u)
            m_bytes.back() = static_cast<uint8_t>(m_bytes.back() | (1u << m_bitsLeft));
    }
}

void RKPackedBitWriter::Put(uint32_t value, int32_t width)
{
    if (width <= 0)
        return;
    if (width <= 8) {
        PutNarrow(value, width);
        return;
    }
    PutNarrow(value & 0xFFu, 8);
    Put(value >> 8, width - 8);
}

uint32_t RKPackedBitReader::GetNarrow(int32_t width)
{
    uint32_t value = 0;
    for (int32_t i = 0; i < width; ++i) {
        const size_t byte = m_bit >> 3;
        if (byte >= m_size) {
            m_overrun = true;
            return 0;
        }
        value = (value << 1) | ((m_data[byte] >> (7 - (m_bit & 7))) & 1u);
        ++m_bit;
    }
    return value;
}

uint32_t RKPackedBitReader::Get(int32_t width)
{
    if (width <= 0)
        return 0;
    if (width <= 8)
        return GetNarrow(width);
    const uint32_t low = GetNarrow(8);
    return low | (Get(width - 8) << 8);
}

bool RKPackedBitReader::ReadInt32(int32_t* out)
{
    AlignToByte();
    const size_t byte = m_bit >> 3;
    if (byte + 4 > m_size) {
        m_overrun = true;
        return false;
    }
    *out = static_cast<int32_t>(uint32_t(m_data[byte]) | uint32_t(m_data[byte + 1]) << 8 |
                                uint32_t(m_data[byte + 2]) << 16 | uint32_t(m_data[byte + 3]) << 24);
    m_bit += 32;
    return true;
}

bool RKPackedBitReader::ReadUInt16(uint16_t* out)
{
    AlignToByte();
    const size_t byte = m_bit >> 3;
    if (byte + 2 > m_size) {
        m_overrun = true;
        return false;
    }
    *out = static_cast<uint16_t>(m_data[byte] | m_data[byte + 1] << 8);
    m_bit += 16;
    return true;
}
