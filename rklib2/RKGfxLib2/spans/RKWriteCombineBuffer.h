#pragma once
// A 64-byte staging block for runs of copied texels: it starts only at a
// multiple of 8 (bytes before that go straight to memory), leaves in eight
// non-temporal 8-byte stores when full, and on a flush sends whole 8-byte
// groups non-temporally and the rest with ordinary 4-, 2- and 1-byte
// stores. The sink performs the stores, so tests can record them.
#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

struct RKWriteCombineMemorySink {
    bool streamed = false;
    void Store(uint8_t* p, const uint8_t* bytes, size_t n, bool nonTemporal)
    {
        if (nonTemporal) {
            long long v;
            std::memcpy(&v, bytes, 8);
            _mm_stream_si64(reinterpret_cast<long long*>(p), v);
            streamed = true;
        } else {
            std::memcpy(p, bytes, n);
        }
    }
    // Other threads must see the streamed bytes once the call returns.
    void Finish()
    {
        if (streamed)
            _mm_sfence();
    }
};

template <class Sink>
class RKWriteCombineBuffer {
public:
    explicit RKWriteCombineBuffer(Sink& sink) : m_sink(sink) {}

    void Copy(uint8_t* p, const uint8_t* bytes, size_t n)
    {
        if (m_fill && m_start + m_fill != p)
            Flush();
        if (!m_fill) {
            while (n && (reinterpret_cast<uintptr_t>(p) & 7)) {
                size_t piece = reinterpret_cast<uintptr_t>(p) & 7;
                if (piece > n)
                    piece = n;
                Direct(p, bytes, piece);
                p += piece;
                bytes += piece;
                n -= piece;
            }
            if (!n)
                return;
            m_start = p;
        }
        while (n) {
            size_t take = 64 - m_fill;
            if (take > n)
                take = n;
            std::memcpy(m_block + m_fill, bytes, take);
            m_fill += take;
            p += take;
            bytes += take;
            n -= take;
            if (m_fill == 64) {
                for (size_t i = 0; i < 64; i += 8)
                    m_sink.Store(m_start + i, m_block + i, 8, true);
                m_fill = 0;
                m_start = p;
            }
        }
    }

    void Flush()
    {
        size_t whole = m_fill & ~size_t(7);
        for (size_t i = 0; i < whole; i += 8)
            m_sink.Store(m_start + i, m_block + i, 8, true);
        Direct(m_start + whole, m_block + whole, m_fill - whole);
        m_fill = 0;
    }

private:
    // Ordinary stores in pieces of 4, 2 and 1 bytes.
    void Direct(uint8_t* p, const uint8_t* bytes, size_t n)
    {
        for (size_t size : {size_t(4), size_t(2), size_t(1)}) {
            while (n >= size) {
                m_sink.Store(p, bytes, size, false);
                p += size;
                bytes += size;
                n -= size;
            }
        }
    }

    Sink& m_sink;
    uint8_t* m_start = nullptr;
    size_t m_fill = 0;
    uint8_t m_block[64];
};
