#include "rklib2/RKUtil2/RKMemRoutines.h"

#include <cpuid.h>
#include <emmintrin.h>
#include <immintrin.h>
#include <mmintrin.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cstring>

#include "rklib2/RKUtil2/RKCpuFeatures.h"

namespace {

typedef __m64 RKUnalignedM64 __attribute__((aligned(1), may_alias));

// Register sets the copy and fill loops are written over.
struct RKMMXOps {
    using Reg = __m64;
    static constexpr size_t kWidth = 8;
    static Reg Load(const uint8_t* p) { return *reinterpret_cast<const RKUnalignedM64*>(p); }
    static void Store(uint8_t* p, Reg r) { *reinterpret_cast<RKUnalignedM64*>(p) = r; }
    static void Stream(uint8_t* p, Reg r) { _mm_stream_pi(reinterpret_cast<__m64*>(p), r); }
    static Reg Splat(uint8_t b) { return _mm_set1_pi8(static_cast<char>(b)); }
    static void Finish()
    {
        _mm_empty(); // leave the MMX state so x87 code can run
        _mm_sfence();
    }
};

struct RKSSEOps {
    using Reg = __m128;
    static constexpr size_t kWidth = 16;
    static Reg Load(const uint8_t* p) { return _mm_loadu_ps(reinterpret_cast<const float*>(p)); }
    static void Store(uint8_t* p, Reg r) { _mm_storeu_ps(reinterpret_cast<float*>(p), r); }
    static void Stream(uint8_t* p, Reg r) { _mm_stream_ps(reinterpret_cast<float*>(p), r); }
    static Reg Splat(uint8_t b)
    {
        uint32_t word = b * 0x01010101u;
        float f;
        std::memcpy(&f, &word, 4);
        return _mm_set1_ps(f);
    }
    static void Finish() { _mm_sfence(); }
};

struct RKSSE2Ops {
    using Reg = __m128i;
    static constexpr size_t kWidth = 16;
    static Reg Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static void Store(uint8_t* p, Reg r) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), r); }
    static void Stream(uint8_t* p, Reg r) { _mm_stream_si128(reinterpret_cast<__m128i*>(p), r); }
    static Reg Splat(uint8_t b) { return _mm_set1_epi8(static_cast<char>(b)); }
    static void Finish() { _mm_sfence(); }
};

// Size bands of a copy, in 64-byte blocks.
struct RKCopyTuning {
    size_t alignment;       // the destination is aligned to this first
    size_t skipAlignLow;    // counts in (low, high] are not aligned (0, 0: always)
    size_t skipAlignHigh;
    size_t streamBlocks;    // from this many blocks on, non-temporal stores
    size_t readAheadBlocks; // from this many blocks on, 8 KB read-ahead
};

constexpr size_t kBlock = 64;
constexpr size_t kPrefetchAhead = 568;
constexpr size_t kReadAheadBlocks = 128; // 8 KB

volatile uint32_t g_readAheadSink;

template <class Ops>
inline void CopyBlock(uint8_t* d, const uint8_t* s, bool stream)
{
    constexpr size_t n = kBlock / Ops::kWidth;
    typename Ops::Reg r[n];
    for (size_t i = 0; i < n; ++i)
        r[i] = Ops::Load(s + i * Ops::kWidth);
    if (stream) {
        for (size_t i = 0; i < n; ++i)
            Ops::Stream(d + i * Ops::kWidth, r[i]);
    } else {
        for (size_t i = 0; i < n; ++i)
            Ops::Store(d + i * Ops::kWidth, r[i]);
    }
}

// Copies the n mod 64 bytes after the blocks: four-byte words, then bytes.
// Each word is loaded before it is stored, so a forward move whose ranges
// overlap by less than a word stays correct.
inline void CopyTail(uint8_t* d, const uint8_t* s, size_t n)
{
    size_t words = (n / 4) % 16;
    for (size_t i = 0; i < words; ++i, d += 4, s += 4) {
        uint32_t word;
        std::memcpy(&word, s, 4);
        std::memcpy(d, &word, 4);
    }
    for (size_t i = 0; i < n % 4; ++i)
        *d++ = *s++;
}

template <class Ops>
void* FastCopy(void* destination, const void* source, size_t n, const RKCopyTuning& t)
{
    uint8_t* d = static_cast<uint8_t*>(destination);
    const uint8_t* s = static_cast<const uint8_t*>(source);
    if (n >= kBlock) {
        if (n <= t.skipAlignLow || n > t.skipAlignHigh) {
            size_t head = (t.alignment - (reinterpret_cast<uintptr_t>(d) & (t.alignment - 1))) & (t.alignment - 1);
            n -= head;
            while (head--)
                *d++ = *s++;
        }
        size_t blocks = n / kBlock;
        // Stores bypass the cache only on an aligned destination (the SSE forms
        // need it; the MMX form aligns to 8 for the same reason).
        bool canStream = (reinterpret_cast<uintptr_t>(d) & (t.alignment - 1)) == 0;
        bool stream = canStream && blocks >= t.streamBlocks;
        if (stream && blocks >= t.readAheadBlocks) {
            while (blocks >= kReadAheadBlocks) {
                // Touch one word per line from the end back, so the whole 8 KB
                // sits in the cache, then stream it out.
                uint32_t sink = 0;
                for (size_t off = kReadAheadBlocks * kBlock; off >= kBlock; off -= kBlock) {
                    uint32_t w;
                    std::memcpy(&w, s + off - kBlock, 4);
                    sink ^= w;
                }
                g_readAheadSink = sink;
                for (size_t i = 0; i < kReadAheadBlocks; ++i, d += kBlock, s += kBlock)
                    CopyBlock<Ops>(d, s, true);
                blocks -= kReadAheadBlocks;
            }
        }
        for (; blocks; --blocks, d += kBlock, s += kBlock) {
            _mm_prefetch(reinterpret_cast<const char*>(s) + kPrefetchAhead, _MM_HINT_NTA);
            CopyBlock<Ops>(d, s, stream);
        }
        n %= kBlock;
    }
    CopyTail(d, s, n);
    Ops::Finish();
    return destination;
}

// Backward move for a destination above an overlapping source: each 64-byte
// block is loaded whole before it is stored, from the end down.
template <class Ops>
void* BackwardMove(void* destination, const void* source, size_t n)
{
    uint8_t* d = static_cast<uint8_t*>(destination) + n;
    const uint8_t* s = static_cast<const uint8_t*>(source) + n;
    while (n >= kBlock) {
        d -= kBlock;
        s -= kBlock;
        n -= kBlock;
        CopyBlock<Ops>(d, s, false);
    }
    while (n--)
        *--d = *--s;
    Ops::Finish();
    return destination;
}

template <class Ops>
void* FastMove(void* destination, const void* source, size_t n, const RKCopyTuning& t)
{
    auto d = reinterpret_cast<uintptr_t>(destination);
    auto s = reinterpret_cast<uintptr_t>(source);
    if (d <= s || d >= s + n)
        return FastCopy<Ops>(destination, source, n, t); // forward is safe
    return BackwardMove<Ops>(destination, source, n);
}

template <class Ops>
void* FastFill(void* destination, int value, size_t n, size_t alignment, size_t streamAfterBlocks,
               size_t streamFromBlocks)
{
    uint8_t* d = static_cast<uint8_t*>(destination);
    uint8_t b = static_cast<uint8_t>(value);
    if (n >= kBlock) {
        size_t head = (alignment - (reinterpret_cast<uintptr_t>(d) & (alignment - 1))) & (alignment - 1);
        n -= head;
        while (head--)
            *d++ = b;
        typename Ops::Reg r = Ops::Splat(b);
        size_t blocks = n / kBlock;
        bool stream = blocks >= streamFromBlocks;
        size_t plainBlocks = stream ? streamAfterBlocks : blocks;
        for (size_t i = 0; i < blocks; ++i, d += kBlock) {
            __builtin_prefetch(d + 376, 1);
            bool nt = i >= plainBlocks;
            for (size_t k = 0; k < kBlock; k += Ops::kWidth) {
                if (nt)
                    Ops::Stream(d + k, r);
                else
                    Ops::Store(d + k, r);
            }
        }
        n %= kBlock;
    }
    uint32_t word = b * 0x01010101u;
    for (size_t i = 0; i < (n / 4) % 16; ++i, d += 4)
        std::memcpy(d, &word, 4);
    for (size_t i = 0; i < n % 4; ++i)
        *d++ = b;
    Ops::Finish();
    return destination;
}

const RKCopyTuning kMMXTuning = {8, 32768, 65536, 1024, 3152};

// The SSE forms stream once the data no longer fits the largest cache
// (three quarters of it: other data lives there too).
size_t CacheBlocks()
{
    static const size_t blocks = [] {
        size_t bytes = RKCpuGetLargestCacheSize();
        if (bytes == 0)
            bytes = 1u << 20;
        return std::max<size_t>(bytes / 4 * 3 / kBlock, 1024);
    }();
    return blocks;
}

RKCopyTuning SSETuning()
{
    size_t blocks = CacheBlocks();
    return {16, 0, 0, blocks, blocks};
}

struct alignas(64) RKBounceBuffer {
    uint8_t bytes[2048];
};

} // namespace

void* RKMemCopyPlain(void* destination, const void* source, size_t count)
{
    return std::memcpy(destination, source, count);
}

void* RKMemMovePlain(void* destination, const void* source, size_t count)
{
    return std::memmove(destination, source, count);
}

void* RKMemSetPlain(void* destination, int value, size_t count)
{
    return std::memset(destination, value, count);
}

void* RKFastCopy(void* destination, const void* source, size_t count)
{
    return FastCopy<RKMMXOps>(destination, source, count, kMMXTuning);
}

void* RKFastCopySSE(void* destination, const void* source, size_t count)
{
    return FastCopy<RKSSEOps>(destination, source, count, SSETuning());
}

namespace {

// Up to 64 bytes: a few unaligned moves that may overlap each other; every
// load comes before the stores it could disturb.
inline void CopySmallSSE2(uint8_t* d, const uint8_t* s, size_t n)
{
    if (n >= 16) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + n - 16));
        if (n > 32) {
            __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16));
            __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + n - 32));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16), c);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + n - 32), e);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + n - 16), b);
    } else if (n >= 8) {
        uint64_t a, b;
        std::memcpy(&a, s, 8);
        std::memcpy(&b, s + n - 8, 8);
        std::memcpy(d, &a, 8);
        std::memcpy(d + n - 8, &b, 8);
    } else if (n >= 4) {
        uint32_t a, b;
        std::memcpy(&a, s, 4);
        std::memcpy(&b, s + n - 4, 4);
        std::memcpy(d, &a, 4);
        std::memcpy(d + n - 4, &b, 4);
    } else if (n) {
        uint8_t a = s[0], b = s[n / 2], c = s[n - 1];
        d[0] = a;
        d[n / 2] = b;
        d[n - 1] = c;
    }
}

__attribute__((target("avx2"))) inline __m256i Load32(const uint8_t* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

inline bool StreamsPast(size_t n)
{
    return n / kBlock >= CacheBlocks();
}

} // namespace

void* RKFastCopySSE2(void* destination, const void* source, size_t count)
{
    uint8_t* d = static_cast<uint8_t*>(destination);
    const uint8_t* s = static_cast<const uint8_t*>(source);
    if (count <= 64) {
        CopySmallSSE2(d, s, count);
        return destination;
    }
    // The first 16 and the last 64 bytes go unaligned, after the loop; the
    // loop stores aligned from the first 16-byte boundary past the start.
    auto load = [](const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    __m128i head = load(s);
    __m128i t0 = load(s + count - 64), t1 = load(s + count - 48), t2 = load(s + count - 32), t3 = load(s + count - 16);
    uint8_t* end = d + count;
    size_t skip = 16 - (reinterpret_cast<uintptr_t>(d) & 15);
    uint8_t* to = d + skip;
    const uint8_t* from = s + skip;
    uint8_t* stop = end - 64;
    if (StreamsPast(count)) {
        for (; to < stop; to += 64, from += 64) {
            __m128i a = load(from), b = load(from + 16), c = load(from + 32), e = load(from + 48);
            _mm_stream_si128(reinterpret_cast<__m128i*>(to), a);
            _mm_stream_si128(reinterpret_cast<__m128i*>(to + 16), b);
            _mm_stream_si128(reinterpret_cast<__m128i*>(to + 32), c);
            _mm_stream_si128(reinterpret_cast<__m128i*>(to + 48), e);
        }
        _mm_sfence();
    } else {
        for (; to < stop; to += 64, from += 64) {
            __m128i a = load(from), b = load(from + 16), c = load(from + 32), e = load(from + 48);
            _mm_store_si128(reinterpret_cast<__m128i*>(to), a);
            _mm_store_si128(reinterpret_cast<__m128i*>(to + 16), b);
            _mm_store_si128(reinterpret_cast<__m128i*>(to + 32), c);
            _mm_store_si128(reinterpret_cast<__m128i*>(to + 48), e);
        }
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(end - 64), t0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(end - 48), t1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(end - 32), t2);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(end - 16), t3);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), head);
    return destination;
}

__attribute__((target("avx2"))) void* RKFastCopyAVX2(void* destination, const void* source, size_t count)
{
    if (count <= 128)
        return RKFastCopySSE2(destination, source, count);
    uint8_t* d = static_cast<uint8_t*>(destination);
    const uint8_t* s = static_cast<const uint8_t*>(source);
    __m256i head = Load32(s);
    uint8_t* end = d + count;
    size_t skip = 32 - (reinterpret_cast<uintptr_t>(d) & 31);
    uint8_t* to = d + skip;
    const uint8_t* from = s + skip;
    uint8_t* stop = end - 128;
    if (StreamsPast(count)) {
        for (; to < stop; to += 128, from += 128) {
            __m256i a = Load32(from), b = Load32(from + 32), c = Load32(from + 64), e = Load32(from + 96);
            _mm256_stream_si256(reinterpret_cast<__m256i*>(to), a);
            _mm256_stream_si256(reinterpret_cast<__m256i*>(to + 32), b);
            _mm256_stream_si256(reinterpret_cast<__m256i*>(to + 64), c);
            _mm256_stream_si256(reinterpret_cast<__m256i*>(to + 96), e);
        }
        _mm_sfence();
    } else {
        for (; to < stop; to += 128, from += 128) {
            __m256i a = Load32(from), b = Load32(from + 32), c = Load32(from + 64), e = Load32(from + 96);
            _mm256_store_si256(reinterpret_cast<__m256i*>(to), a);
            _mm256_store_si256(reinterpret_cast<__m256i*>(to + 32), b);
            _mm256_store_si256(reinterpret_cast<__m256i*>(to + 64), c);
            _mm256_store_si256(reinterpret_cast<__m256i*>(to + 96), e);
        }
    }
    // The last 128 bytes are read after the loop, in the order of the
    // stream the processor is fetching (the blocks do not overlap).
    __m256i t0 = Load32(s + count - 128), t1 = Load32(s + count - 96), t2 = Load32(s + count - 64),
            t3 = Load32(s + count - 32);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(end - 128), t0);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(end - 96), t1);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(end - 64), t2);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(end - 32), t3);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), head);
    _mm256_zeroupper();
    return destination;
}

bool RKMemCopyIsPageAliased(const void* destination, const void* source, size_t count)
{
    uintptr_t ahead = (reinterpret_cast<uintptr_t>(destination) - reinterpret_cast<uintptr_t>(source)) & 4095;
    return count > 2048 && ahead - 1 < 63;
}

void* RKMemCopySSE2(void* destination, const void* source, size_t count)
{
    if (RKMemCopyIsPageAliased(destination, source, count))
        return RKFastCopySSE2(destination, source, count);
    return std::memcpy(destination, source, count);
}

void* RKMemCopyAVX2(void* destination, const void* source, size_t count)
{
    if (RKMemCopyIsPageAliased(destination, source, count))
        return RKFastCopyAVX2(destination, source, count);
    return std::memcpy(destination, source, count);
}

void* RKMemMoveMMX(void* destination, const void* source, size_t count)
{
    return FastMove<RKMMXOps>(destination, source, count, kMMXTuning);
}

void* RKMemMoveSSE(void* destination, const void* source, size_t count)
{
    return FastMove<RKSSEOps>(destination, source, count, SSETuning());
}

void* RKMemMoveSSE2(void* destination, const void* source, size_t count)
{
    return FastMove<RKSSE2Ops>(destination, source, count, SSETuning());
}

void* RKFastFill(void* destination, int value, size_t count)
{
    return FastFill<RKMMXOps>(destination, value, count, 8, 1024, 2048);
}

void* RKFastFillSSE(void* destination, int value, size_t count)
{
    return FastFill<RKSSEOps>(destination, value, count, 16, CacheBlocks(), CacheBlocks());
}

void* RKFastFillSSE2(void* destination, int value, size_t count)
{
    return FastFill<RKSSE2Ops>(destination, value, count, 16, CacheBlocks(), CacheBlocks());
}

void* RKFillDwordsPlain(void* destination, uint32_t value, size_t count)
{
    uint8_t* d = static_cast<uint8_t*>(destination);
    uint64_t pattern = (uint64_t(value) << 32) | value;
    for (; count >= 8; count -= 8, d += 8)
        std::memcpy(d, &pattern, 8);
    std::memset(d, static_cast<uint8_t>(value), count);
    return destination;
}

void* RKFillDwords(void* destination, uint32_t value, size_t count)
{
    uint8_t* d = static_cast<uint8_t*>(destination);
    __m64 r = _mm_set_pi32(static_cast<int>(value), static_cast<int>(value));
    for (size_t run : {size_t(64), size_t(32), size_t(16), size_t(8)}) {
        while (count >= run) {
            for (size_t k = 0; k < run; k += 8)
                _mm_stream_pi(reinterpret_cast<__m64*>(d + k), r);
            d += run;
            count -= run;
        }
    }
    _mm_empty();
    _mm_sfence();
    std::memset(d, static_cast<uint8_t>(value), count);
    return destination;
}

void* RKBounceCopy(void* destination, const void* source, size_t count)
{
    thread_local RKBounceBuffer buffer;
    uint8_t* d = static_cast<uint8_t*>(destination);
    const uint8_t* s = static_cast<const uint8_t*>(source);
    constexpr size_t kPiece = 128;
    constexpr size_t kPieces = sizeof(buffer.bytes) / kPiece;
    for (; count >= sizeof(buffer.bytes); count -= sizeof(buffer.bytes)) {
        for (size_t i = 0; i < kPieces; ++i, s += kPiece)
            std::memcpy(buffer.bytes + i * kPiece, s, kPiece);
        for (size_t i = 0; i < kPieces; ++i, d += kPiece)
            std::memcpy(d, buffer.bytes + i * kPiece, kPiece);
    }
    std::memcpy(d, s, count);
    return destination;
}

std::span<const RKRoutineForm<RKCopyRoutine>> RKMemCopyForms()
{
    static const RKRoutineForm<RKCopyRoutine> forms[] = {
        {"plain", 0, RKMemCopyPlain},
        {"MMX", RK_CPU_MMX | RK_CPU_MMX_EXT, RKFastCopy},
        {"SSE", RK_CPU_SSE, RKFastCopySSE},
        {"SSE2", RK_CPU_SSE2, RKFastCopySSE2},
        {"AVX2", RK_CPU_SSE2 | RK_CPU_EXT_AVX2, RKFastCopyAVX2},
        {"library SSE2", RK_CPU_SSE2, RKMemCopySSE2},
        {"library AVX2", RK_CPU_SSE2 | RK_CPU_EXT_AVX2, RKMemCopyAVX2},
        {"bounce", 0, RKBounceCopy},
    };
    return forms;
}

std::span<const RKRoutineForm<RKCopyRoutine>> RKMemMoveForms()
{
    static const RKRoutineForm<RKCopyRoutine> forms[] = {
        {"plain", 0, RKMemMovePlain},
        {"MMX", RK_CPU_MMX | RK_CPU_MMX_EXT, RKMemMoveMMX},
        {"SSE", RK_CPU_SSE, RKMemMoveSSE},
        {"SSE2", RK_CPU_SSE2, RKMemMoveSSE2},
    };
    return forms;
}

std::span<const RKRoutineForm<RKFillRoutine>> RKMemFillForms()
{
    static const RKRoutineForm<RKFillRoutine> forms[] = {
        {"plain", 0, RKMemSetPlain},
        {"MMX", RK_CPU_MMX | RK_CPU_MMX_EXT, RKFastFill},
        {"SSE", RK_CPU_SSE, RKFastFillSSE},
        {"SSE2", RK_CPU_SSE2, RKFastFillSSE2},
    };
    return forms;
}

std::span<const RKRoutineForm<RKFillDwordsRoutine>> RKFillDwordsForms()
{
    static const RKRoutineForm<RKFillDwordsRoutine> forms[] = {
        {"plain", 0, RKFillDwordsPlain},
        {"MMX", RK_CPU_MMX | RK_CPU_MMX_EXT, RKFillDwords},
    };
    return forms;
}

size_t RKCpuGetLargestCacheSize()
{
    unsigned a, b, c, d;
    size_t largest = 0;
    // Deterministic cache parameters: Intel's leaf 4, AMD's leaf 0x8000001D
    // (the same layout).
    auto walk = [&](unsigned leaf) {
        for (unsigned sub = 0; sub < 16; ++sub) {
            __cpuid_count(leaf, sub, a, b, c, d);
            unsigned type = a & 0x1F;
            if (type == 0)
                break;
            if (type == 2) // instruction cache
                continue;
            size_t ways = ((b >> 22) & 0x3FF) + 1;
            size_t partitions = ((b >> 12) & 0x3FF) + 1;
            size_t line = (b & 0xFFF) + 1;
            size_t sets = size_t(c) + 1;
            largest = std::max(largest, ways * partitions * line * sets);
        }
    };
    unsigned maxLeaf = __get_cpuid_max(0, nullptr);
    if (maxLeaf >= 4) {
        __cpuid(0, a, b, c, d);
        if (b == 0x756E6547) // "Genu"ineIntel
            walk(4);
    }
    unsigned maxExt = __get_cpuid_max(0x80000000, nullptr);
    if (largest == 0 && maxExt >= 0x8000001D)
        walk(0x8000001D);
    if (largest == 0 && maxExt >= 0x80000006) {
        __cpuid(0x80000006, a, b, c, d);
        largest = std::max(size_t(c >> 16) * 1024, size_t(d >> 18) * 512 * 1024);
    }
    return largest;
}
