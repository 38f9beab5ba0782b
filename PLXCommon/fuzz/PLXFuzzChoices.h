#pragma once
// The fuzz input read again and again, in turn, for the choices of a run:
// words, coordinates near a page (sometimes anywhere), fractions with the
// odd values among them, and short byte strings.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

class PLXFuzzChoices {
public:
    PLXFuzzChoices(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    uint32_t Next()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = v << 8 | (m_size ? m_data[(m_at++) % m_size] : 0);
        return v;
    }
    // Mostly from low to low + span, sometimes anywhere.
    int32_t Coordinate(int32_t low = -100, uint32_t span = 700)
    {
        const uint32_t v = Next();
        return (v & 0xF0000000u) == 0xF0000000u ? int32_t(v) : int32_t(v % span) + low;
    }
    double Fraction()
    {
        static const double odd[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                     -std::numeric_limits<double>::infinity(), -1.0, 2.0, 1e300};
        const uint32_t v = Next();
        return (v & 7) == 7 ? odd[(v >> 3) % 6] : double(v % 1001) / 1000.0;
    }
    std::string Bytes(size_t most)
    {
        std::string out;
        const size_t n = Next() % (most + 1);
        for (size_t i = 0; i < n; ++i)
            out.push_back(char(Next() & 0xFF));
        return out;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};
