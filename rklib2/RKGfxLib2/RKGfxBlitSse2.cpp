// Set 3's own routine: alpha blending at 32 bits, eight pixels per step.
#include "rklib2/RKGfxLib2/RKGfxBlitRoutines.h"
#include "rklib2/RKGfxLib2/RKGfxBlitRows.h"
#include "rklib2/RKGfxLib2/RKGfxSimd.h"

namespace RKGfxBlit {
namespace {

using namespace RKGfxSimd;

// Long opaque runs bypass the cache so that large opaque areas do not
// displace it. Shorter runs (any row of a screen-sized surface) are copied
// normally: streaming them out of a cache-resident target costs more than
// the cache it saves.
constexpr size_t kStreamBytes = 16384;

inline void StreamCopy(uint8_t* d, const uint8_t* s, size_t bytes, bool& streamed)
{
    if (bytes < kStreamBytes) {
        std::memcpy(d, s, bytes);
        return;
    }
    size_t done = 0;
    while (done < bytes && (reinterpret_cast<uintptr_t>(d + done) & 15)) {
        size_t step = std::min<size_t>(4, bytes - done);
        std::memcpy(d + done, s + done, step);
        done += step;
    }
    for (; done + 16 <= bytes; done += 16)
        _mm_stream_si128(reinterpret_cast<__m128i*>(d + done),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + done)));
    if (done < bytes)
        std::memcpy(d + done, s + done, bytes - done);
    streamed = true;
}

void Alpha32Sse2(const RKGfxBlitParams* p)
{
    bool streamed = false;
    ForEachRow(p, [&](const Row& r) {
        int32_t i = 0;
        while (r.n - i >= 8) {
            uint64_t a8;
            std::memcpy(&a8, r.sa + i, 8);
            if (a8 == 0) {
                i += 8;
                continue;
            }
            if (a8 == ~uint64_t(0)) {
                int32_t run = 8;
                while (r.n - i - run >= 8) {
                    uint64_t next;
                    std::memcpy(&next, r.sa + i + run, 8);
                    if (next != ~uint64_t(0))
                        break;
                    run += 8;
                }
                StreamCopy(r.d + i * 4, r.s + i * 4, size_t(run) * 4, streamed);
                i += run;
                continue;
            }
            // A mixed group: every pixel with weight a, 255 included.
            __m128i a16 = AlphaWords8(r.sa + i);
            __m128i w0, w1, w2, w3;
            SpreadWeights(a16, w0, w1);
            SpreadWeights(_mm_unpackhi_epi64(a16, a16), w2, w3);
            const __m128i* s = reinterpret_cast<const __m128i*>(r.s + i * 4);
            __m128i* d = reinterpret_cast<__m128i*>(r.d + i * 4);
            __m128i out0 = Blend4x32(_mm_loadu_si128(s), _mm_loadu_si128(d), w0, w1);
            __m128i out1 = Blend4x32(_mm_loadu_si128(s + 1), _mm_loadu_si128(d + 1), w2, w3);
            _mm_storeu_si128(d, out0);
            _mm_storeu_si128(d + 1, out1);
            i += 8;
        }
        AlphaPixels<32, true>(r, i, Blend32KeepTop);
    });
    if (streamed)
        _mm_sfence();
}

} // namespace
} // namespace RKGfxBlit

void BlitAlpha32Sse2(const RKGfxBlitParams* p)
{
    RKGfxBlit::RunGuarded(RKGfxBlit::Alpha32Sse2, p, {32, true, false});
}
