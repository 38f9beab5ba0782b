// Every form of the copy and fill routines that this processor can run, against
// the portable form, over sizes that cross each size band and every alignment
// of the ends.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "rklib2/RKUtil2/RKCpuFeatures.h"
#include "rklib2/RKUtil2/RKMemRoutines.h"

namespace {

constexpr size_t kGuard = 64;

std::vector<size_t> BandSizes()
{
    std::vector<size_t> sizes;
    for (size_t n = 0; n <= 130; ++n)
        sizes.push_back(n);
    for (size_t n : {255, 256, 257, 1000, 2047, 2048, 2049, 4095, 4096, 4097, 6147, 32767, 32768, 32769, 65535,
                     65536, 65537, 65541, 131071, 131072, 201727, 201728, 201729, 300001})
        sizes.push_back(n);
    // Past the cache, where the SSE forms stream and read ahead.
    size_t cache = RKCpuGetLargestCacheSize();
    if (cache == 0)
        cache = 1 << 20;
    sizes.push_back(cache / 4 * 3 + 8192 * 3 + 77);
    return sizes;
}

// A pattern that differs at every byte position within a long run.
void Pattern(uint8_t* p, size_t n, uint32_t seed)
{
    uint32_t x = seed;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1664525u + 1013904223u;
        p[i] = static_cast<uint8_t>(x >> 24);
    }
}

// Source offset from a page start, and how far the destination lies past the
// source within a 4 KB page: unaligned ends, and the page-aliased band (1 to 63
// bytes ahead) that the library-based forms route to their own loop.
std::vector<std::pair<size_t, size_t>> Offsets(size_t n)
{
    if (n <= 4097) {
        std::vector<std::pair<size_t, size_t>> all;
        for (size_t s : {0, 1, 3, 8, 13})
            for (size_t ahead : {0, 1, 4, 7, 8, 15, 16, 31, 33, 63, 64, 4090})
                all.push_back({s, ahead});
        return all;
    }
    return {{0, 0}, {3, 5}, {8, 40}, {1, 4095}};
}

size_t RoundUpToPage(size_t n)
{
    return (n + 4095) / 4096 * 4096;
}

TEST(MemRoutines, EveryCopyFormCopiesEveryByteAndNothingElse)
{
    uint32_t hw = RKCpuDetectCapabilities();
    std::vector<size_t> sizes = BandSizes();
    size_t largest = sizes.back();
    // Source and destination in one block, a whole number of pages apart, so
    // the destination's place within its page is the one asked for.
    size_t region = RoundUpToPage(largest + 2 * 4096);
    std::vector<uint8_t> storage(2 * region + 4096), expect(region);
    uint8_t* base = storage.data() + (4096 - reinterpret_cast<uintptr_t>(storage.data()) % 4096) % 4096;
    uint8_t* sourcePage = base + 4096;
    uint8_t* destinationPage = base + region + 4096;
    Pattern(base, region, 7);
    int formsRun = 0;
    for (const auto& form : RKMemCopyForms()) {
        if (!form.RunsOn(hw))
            continue;
        ++formsRun;
        for (size_t n : sizes) {
            for (auto [so, ahead] : Offsets(n)) {
                const uint8_t* s = sourcePage + so;
                uint8_t* d = destinationPage + so + ahead;
                ASSERT_EQ((reinterpret_cast<uintptr_t>(d) - reinterpret_cast<uintptr_t>(s)) % 4096, ahead % 4096);
                uint8_t* window = d - kGuard;
                std::memset(window, 0xEE, n + 2 * kGuard);
                std::memset(expect.data(), 0xEE, n + 2 * kGuard);
                RKMemCopyPlain(expect.data() + kGuard, s, n);
                ASSERT_EQ(form.function(d, s, n), d) << form.name;
                ASSERT_EQ(std::memcmp(window, expect.data(), n + 2 * kGuard), 0)
                    << form.name << " size " << n << " source offset " << so << " destination " << ahead << " ahead";
            }
        }
    }
    EXPECT_GE(formsRun, 6) << "plain, MMX (needs AMD extensions), SSE, SSE2, library SSE2 and bounce where they run";
}

TEST(MemRoutines, PageAliasedBand)
{
    alignas(4096) static uint8_t block[3 * 4096];
    struct {
        size_t destination, source, count;
        bool aliased;
    } cases[] = {
        {16, 0, 4096, true},       {1, 0, 2049, true},        {63, 0, 1 << 20, true},   {4096 + 20, 0, 3000, true},
        {16, 0, 2048, false},      {0, 0, 4096, false},       {64, 0, 4096, false},     {0, 16, 4096, false},
        {8192 + 100, 4096 + 99, 5000, true}, {4096 + 99, 8192 + 100, 5000, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RKMemCopyIsPageAliased(block + c.destination, block + c.source, c.count), c.aliased)
            << c.destination << " from " << c.source << ", " << c.count << " bytes";
}

TEST(MemRoutines, EveryMoveFormHandlesOverlapBothWays)
{
    uint32_t hw = RKCpuDetectCapabilities();
    std::vector<size_t> sizes;
    for (size_t n = 0; n <= 140; ++n)
        sizes.push_back(n);
    for (size_t n : {1000, 4097, 65537, 201729, 300001})
        sizes.push_back(n);
    const long deltas[] = {-1000, -65, -64, -63, -16, -15, -8, -3, -1, 0, 1, 3, 8, 15, 16, 63, 64, 65, 1000};
    size_t span = 300001 + 4000;
    std::vector<uint8_t> buffer(span), expect(span), original(span);
    Pattern(original.data(), span, 99);
    int formsRun = 0;
    for (const auto& form : RKMemMoveForms()) {
        if (!form.RunsOn(hw))
            continue;
        ++formsRun;
        for (size_t n : sizes) {
            for (long delta : deltas) {
                if (n > 4097 && (delta % 8 != 1 && delta != 64))
                    continue; // big sizes: a few deltas are enough
                size_t from = kGuard + 1000 + 5;
                size_t to = static_cast<size_t>(static_cast<long>(from) + delta);
                std::memcpy(buffer.data(), original.data(), n + from + 1100);
                std::memcpy(expect.data(), original.data(), n + from + 1100);
                RKMemMovePlain(expect.data() + to, expect.data() + from, n);
                ASSERT_EQ(form.function(buffer.data() + to, buffer.data() + from, n), buffer.data() + to);
                ASSERT_EQ(std::memcmp(buffer.data(), expect.data(), n + from + 1100), 0)
                    << form.name << " size " << n << " delta " << delta;
            }
        }
    }
    EXPECT_GE(formsRun, 4);
}

TEST(MemRoutines, EveryFillFormFillsExactlyTheRange)
{
    uint32_t hw = RKCpuDetectCapabilities();
    std::vector<size_t> sizes = BandSizes();
    size_t largest = sizes.back();
    std::vector<uint8_t> dst(largest + 2 * kGuard), expect(largest + 2 * kGuard);
    for (const auto& form : RKMemFillForms()) {
        if (!form.RunsOn(hw))
            continue;
        for (size_t n : sizes) {
            for (int value : {0x00, 0xA5, -1, 0x1FF}) {
                for (size_t doff : (n <= 4097 ? std::vector<size_t>{0, 1, 7, 8, 15} : std::vector<size_t>{0, 9})) {
                    std::memset(dst.data(), 0x3C, n + 2 * kGuard);
                    std::memset(expect.data(), 0x3C, n + 2 * kGuard);
                    RKMemSetPlain(expect.data() + kGuard + doff, value, n);
                    uint8_t* d = dst.data() + kGuard + doff;
                    ASSERT_EQ(form.function(d, value, n), d);
                    ASSERT_EQ(std::memcmp(dst.data(), expect.data(), n + 2 * kGuard), 0)
                        << form.name << " size " << n << " value " << value << " offset " << doff;
                }
            }
        }
    }
}

TEST(MemRoutines, FillDwordsRepeatsTheValueAndEndsWithItsLowByte)
{
    uint32_t hw = RKCpuDetect();
    std::vector<uint8_t> dst(5000 + 2 * kGuard), expect(5000 + 2 * kGuard);
    for (const auto& form : RKFillDwordsForms()) {
        if (!form.RunsOn(hw))
            continue;
        for (size_t n : {0, 1, 7, 8, 9, 15, 16, 24, 63, 64, 65, 120, 127, 4099}) {
            std::memset(dst.data(), 0, dst.size());
            std::memset(expect.data(), 0, expect.size());
            RKFillDwordsPlain(expect.data() + kGuard + 4, 0x11223344u, n);
            form.function(dst.data() + kGuard + 4, 0x11223344u, n);
            ASSERT_EQ(dst, expect) << form.name << " size " << n;
        }
    }
    uint8_t b[11] = {};
    RKFillDwordsPlain(b, 0x11223344u, 11);
    const uint8_t expected[11] = {0x44, 0x33, 0x22, 0x11, 0x44, 0x33, 0x22, 0x11, 0x44, 0x44, 0x44};
    EXPECT_EQ(std::memcmp(b, expected, 11), 0);
}

TEST(MemRoutines, LargestCacheIsKnown)
{
    size_t cache = RKCpuGetLargestCacheSize();
    EXPECT_GE(cache, size_t(256) * 1024);
    EXPECT_LE(cache, size_t(4) << 30);
}

} // namespace
