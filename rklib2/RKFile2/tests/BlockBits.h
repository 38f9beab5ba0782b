// Hand-built packed blocks for the codec's tests.
#pragma once

#include <cstdint>
#include <vector>

namespace RKBlockBitsTest {

using Bytes = std::vector<uint8_t>;

// Builds bit streams by hand, most significant bit first, in 32-bit words.
class Bits {
public:
    Bits& Put(uint64_t v, unsigned n)
    {
        for (int i = int(n) - 1; i >= 0; --i)
            m_bits.push_back((v >> i) & 1);
        return *this;
    }
    Bits& Gamma(uint64_t v)
    {
        int top = 63 - __builtin_clzll(v);
        for (int i = top - 1; i >= 0; --i)
            Put((v >> i) & 1, 1).Put(i > 0 ? 1 : 0, 1);
        return *this;
    }
    Bits& LiteralMode(unsigned width, unsigned base = 0)
    {
        Put(0b0010000, 7).Put(0, 1).Put(width - 7, 1);
        if (width == 7)
            Put(base, 8);
        return *this;
    }
    Bits& Literal(unsigned v, unsigned width) { return Put(1, 1).Put(v, width); }
    Bits& End() { return Put(0, 12); }
    Bytes Block(uint32_t unpacked) const
    {
        Bytes out = {0x4A, 0x43};
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(unpacked >> (8 * i)));
        std::vector<int> bits = m_bits;
        while (bits.size() % 32)
            bits.push_back(0);
        for (size_t w = 0; w < bits.size(); w += 32) {
            uint32_t word = 0;
            for (int i = 0; i < 32; ++i)
                word = word << 1 | uint32_t(bits[w + i]);
            for (int i = 0; i < 4; ++i)
                out.push_back(uint8_t(word >> (8 * i)));
        }
        return out;
    }

private:
    std::vector<int> m_bits;
};

} // namespace RKBlockBitsTest
