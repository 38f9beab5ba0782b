#pragma once
// A moving position in a memory block with an end: stored records are read
// and written field by field, little-endian. Reading or writing past the end
// moves nothing, gives zeros and marks the cursor failed.
#include <cstddef>
#include <cstdint>
#include <cstring>

class RKByteCursor {
public:
    RKByteCursor() = default;
    RKByteCursor(uint8_t* begin, size_t size) : m_position(begin), m_end(begin + size) {}
    RKByteCursor(const uint8_t* begin, size_t size)
        : m_position(const_cast<uint8_t*>(begin)), m_end(const_cast<uint8_t*>(begin) + size), m_readOnly(true)
    {
    }

    uint8_t* GetPosition() const { return m_position; }
    size_t GetRemaining() const { return static_cast<size_t>(m_end - m_position); }
    bool HasFailed() const { return m_failed; }
    void SetFailed() { m_failed = true; }
    // A cursor over the next size bytes (at most what is left), for one record.
    RKByteCursor Sub(size_t size) const
    {
        RKByteCursor sub = *this;
        if (size < GetRemaining())
            sub.m_end = m_position + size;
        sub.m_failed = false;
        return sub;
    }
    // Moves on by n bytes; false (and failed) when fewer are left.
    bool Skip(size_t n)
    {
        if (!Room(n))
            return false;
        m_position += n;
        return true;
    }

    uint8_t Read8()
    {
        uint8_t v = 0;
        ReadBytes(&v, 1);
        return v;
    }
    uint32_t Read32()
    {
        uint8_t b[4] = {};
        ReadBytes(b, 4);
        return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    }
    int32_t ReadInt32() { return static_cast<int32_t>(Read32()); }
    bool ReadBytes(void* out, size_t n)
    {
        if (!Room(n)) {
            std::memset(out, 0, n);
            return false;
        }
        std::memcpy(out, m_position, n);
        m_position += n;
        return true;
    }

    bool Write8(uint8_t v) { return WriteBytes(&v, 1); }
    bool Write32(uint32_t v)
    {
        uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        return WriteBytes(b, 4);
    }
    bool WriteBytes(const void* in, size_t n)
    {
        if (m_readOnly || !Room(n)) {
            m_failed = true;
            return false;
        }
        std::memcpy(m_position, in, n);
        m_position += n;
        return true;
    }

private:
    bool Room(size_t n)
    {
        if (n > GetRemaining()) {
            m_failed = true;
            return false;
        }
        return true;
    }

    uint8_t* m_position = nullptr;
    uint8_t* m_end = nullptr;
    bool m_failed = false;
    bool m_readOnly = false;
};
