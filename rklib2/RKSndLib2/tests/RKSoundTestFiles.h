#pragma once
// The sound tests' fixture files (made by make-fixtures.sh) and small
// measuring helpers.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline std::string RKSoundFixture(const std::string& name)
{
    const char* folder = std::getenv("RK_SOUND_FIXTURES");
    return std::string(folder ? folder : ".") + "/" + name;
}

inline std::vector<uint8_t> RKSoundReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::vector<int16_t> RKSoundSamples(const std::vector<uint8_t>& bytes)
{
    std::vector<int16_t> out(bytes.size() / 2);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = int16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return out;
}

inline std::vector<int16_t> RKSoundRawFixture(const std::string& name)
{
    return RKSoundSamples(RKSoundReadBytes(RKSoundFixture(name)));
}

// The largest difference over the first count samples of both.
inline int32_t RKSoundMaxDifference(const std::vector<int16_t>& a, const std::vector<int16_t>& b, size_t count)
{
    int32_t worst = 0;
    for (size_t i = 0; i < count && i < a.size() && i < b.size(); ++i)
        worst = std::max(worst, std::abs(int32_t(a[i]) - int32_t(b[i])));
    return worst;
}

// Root mean square of samples [from, from + count) taking every step-th.
inline double RKSoundRms(const std::vector<int16_t>& s, size_t from, size_t count, size_t step = 1)
{
    double sum = 0;
    size_t n = 0;
    for (size_t i = from; i < from + count && i < s.size(); i += step, ++n)
        sum += double(s[i]) * s[i];
    return n ? std::sqrt(sum / double(n)) : 0.0;
}
