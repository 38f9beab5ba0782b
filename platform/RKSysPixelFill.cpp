#include "platform/RKSysPixelFill.h"

#include <immintrin.h>

#include <cstring>

namespace RKSysPixelFillDetail {

// Below this a loop of single stores costs less than choosing the wide form.
constexpr size_t kWideFrom = 16;

// One unaligned 32-byte store at the start, then aligned stores from the
// first 32-byte boundary, four a step; the tail's last store ends at the
// run's end and may overlap what is written, with the same value.
__attribute__((target("avx2"))) void FillWide(uint32_t* p, size_t count, uint32_t value)
{
    const __m256i v = _mm256_set1_epi32(static_cast<int>(value));
    uint32_t* const end = p + count;
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
    uint32_t* q = reinterpret_cast<uint32_t*>((reinterpret_cast<uintptr_t>(p) + 32) & ~uintptr_t(31));
    for (; end - q >= 32; q += 32) {
        _mm256_store_si256(reinterpret_cast<__m256i*>(q), v);
        _mm256_store_si256(reinterpret_cast<__m256i*>(q + 8), v);
        _mm256_store_si256(reinterpret_cast<__m256i*>(q + 16), v);
        _mm256_store_si256(reinterpret_cast<__m256i*>(q + 24), v);
    }
    for (; end - q >= 8; q += 8)
        _mm256_store_si256(reinterpret_cast<__m256i*>(q), v);
    if (q < end)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(end - 8), v);
}

__attribute__((target("avx2"))) void FillWideRows(uint8_t* first, ptrdiff_t rowStep, int32_t rows, size_t count,
                                                  uint32_t value)
{
    for (int32_t y = 0; y < rows; ++y, first += rowStep)
        FillWide(reinterpret_cast<uint32_t*>(first), count, value);
}

bool HasWide()
{
    static const bool wide = __builtin_cpu_supports("avx2") != 0;
    return wide;
}

} // namespace RKSysPixelFillDetail

void RKSysFillWordsPlain(uint32_t* p, size_t count, uint32_t value)
{
    // Word by word through memcpy: a run may start off a word boundary.
    auto* bytes = reinterpret_cast<unsigned char*>(p);
    for (size_t i = 0; i < count; ++i)
        std::memcpy(bytes + 4 * i, &value, 4);
}

void RKSysFillWords(uint32_t* p, size_t count, uint32_t value)
{
    using namespace RKSysPixelFillDetail;
    if (count >= kWideFrom && (reinterpret_cast<uintptr_t>(p) & 3) == 0 && HasWide()) {
        FillWide(p, count, value);
        return;
    }
    RKSysFillWordsPlain(p, count, value);
}

void RKSysFillWordRows(uint8_t* first, ptrdiff_t rowStep, int32_t rows, size_t count, uint32_t value)
{
    using namespace RKSysPixelFillDetail;
    if (count >= kWideFrom && ((reinterpret_cast<uintptr_t>(first) | uintptr_t(rowStep)) & 3) == 0 && HasWide()) {
        FillWideRows(first, rowStep, rows, count, value);
        return;
    }
    for (int32_t y = 0; y < rows; ++y, first += rowStep)
        RKSysFillWords(reinterpret_cast<uint32_t*>(first), count, value);
}
