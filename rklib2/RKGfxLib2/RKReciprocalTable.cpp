#include "rklib2/RKGfxLib2/RKReciprocalTable.h"

#include <array>

namespace {
constexpr std::array<uint32_t, 256> Make()
{
    std::array<uint32_t, 256> t{};
    t[0] = t[1] = 65535;
    for (uint32_t n = 2; n < 256; ++n)
        t[n] = 65536 / n;
    return t;
}
constexpr std::array<uint32_t, 256> kTable = Make();
} // namespace

alignas(64) const uint32_t RKReciprocalTable[256] = {
#define R(i) kTable[i]
#define R8(i) R(i), R(i + 1), R(i + 2), R(i + 3), R(i + 4), R(i + 5), R(i + 6), R(i + 7)
#define R64(i) R8(i), R8(i + 8), R8(i + 16), R8(i + 24), R8(i + 32), R8(i + 40), R8(i + 48), R8(i + 56)
    R64(0), R64(64), R64(128), R64(192)
#undef R64
#undef R8
#undef R
};
