#pragma once
// An owned copy of a wave format: the 18-byte record followed by its extra
// bytes. A PCM format copies 16 bytes, any other 18 plus its extra-byte
// count; the copy is never shorter than 18 bytes and is zero-filled where the
// original is shorter, so a PCM copy has no extra bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/RKSysWaveFormat.h"

class RKWaveFormatCopy {
public:
    RKWaveFormatCopy() = default;
    explicit RKWaveFormatCopy(const RKSysWaveFormatEx* format) { Assign(format); }

    void Assign(const RKSysWaveFormatEx* format);
    // Exactly these bytes, zero-filled to 18 when shorter.
    void AssignBytes(const uint8_t* bytes, size_t size);
    // The 16-bit PCM format of the given channels and rate.
    void AssignPcm16(uint16_t channels, uint32_t rate);
    void Clear() { m_bytes.clear(); }

    bool IsEmpty() const { return m_bytes.empty(); }
    const RKSysWaveFormatEx* Get() const
    {
        return m_bytes.empty() ? nullptr : reinterpret_cast<const RKSysWaveFormatEx*>(m_bytes.data());
    }
    RKSysWaveFormatEx* Get()
    {
        return m_bytes.empty() ? nullptr : reinterpret_cast<RKSysWaveFormatEx*>(m_bytes.data());
    }
    size_t GetByteSize() const { return m_bytes.size(); }

private:
    std::vector<uint8_t> m_bytes;
};
