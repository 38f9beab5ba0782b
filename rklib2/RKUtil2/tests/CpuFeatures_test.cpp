#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <unistd.h>

#include "rklib2/RKUtil2/RKAlignedAlloc.h"
#include "rklib2/RKUtil2/RKCpuDispatch.h"
#include "rklib2/RKUtil2/RKCpuFeatures.h"
#include "rklib2/RKUtil2/RKException.h"
#include "rklib2/RKUtil2/RKFloatRoutines.h"
#include "rklib2/RKUtil2/RKMatrix4x4.h"
#include "rklib2/RKUtil2/RKMatrixMath.h"
#include "rklib2/RKUtil2/RKMemRoutines.h"
#include "rklib2/RKUtil2/RKSanitizer.h"

namespace {

constexpr uint32_t kMMX = 1u << 23, kFXSR = 1u << 24, kSSE = 1u << 25, kSSE2 = 1u << 26;
constexpr uint32_t kExtMMX = 1u << 22, kExt3DNowExt = 1u << 30, kExt3DNow = 1u << 31;

struct WordCase {
    const char* what;
    uint32_t leaf1Edx, maxExt, extEdx;
    bool os;
    uint32_t expected;
};

TEST(CpuFeatures, FeatureWordFromProcessorAnswers)
{
    const WordCase cases[] = {
        {"nothing reported", 0, 0x80000008, 0, true, 0},
        {"x86-64 baseline", kMMX | kFXSR | kSSE | kSSE2, 0x80000008, 0, true, 0x1B},
        {"with AMD MMX extensions", kMMX | kFXSR | kSSE | kSSE2, 0x80000008, kExtMMX, true, 0x1F},
        {"no extended leaf leaves bits 2, 5, 6 clear", kMMX | kFXSR | kSSE | kSSE2, 0x80000000,
         kExtMMX | kExt3DNow | kExt3DNowExt, true, 0x1B},
        {"SSE without system support: bits 3, 4 clear, bit 0 set", kMMX | kFXSR | kSSE | kSSE2, 0x80000008, 0,
         false, 0x03},
        {"FXSR alone sets bit 0", kFXSR, 0x80000008, 0, true, 0x01},
        {"SSE2 reported without SSE is not usable", kMMX | kSSE2, 0x80000008, 0, true, 0x03},
        {"AMD extensions need MMX", kFXSR, 0x80000008, kExtMMX, true, 0x01},
        {"Athlon: MMX, 3DNow! and its extensions", kMMX, 0x80000001, kExtMMX | kExt3DNow | kExt3DNowExt, true,
         0x66},
        {"3DNow! extensions need 3DNow!", kMMX, 0x80000001, kExt3DNowExt, true, 0x02},
        {"highest extended leaf compared unsigned", kMMX, 0xFFFFFFFF, kExt3DNow, true, 0x22},
    };
    for (const WordCase& c : cases)
        EXPECT_EQ(RKCpuBuildFeatureWord(c.leaf1Edx, c.maxExt, c.extEdx, c.os), c.expected) << c.what;
}

TEST(CpuFeatures, ThisProcessorHasTheX8664Baseline)
{
    uint32_t word = RKCpuDetect();
    EXPECT_EQ(word & 0x1B, 0x1Bu) << "FXSR, MMX, SSE and SSE2 are part of x86-64";
    EXPECT_EQ(word & ~0x7Fu, 0u);
    EXPECT_TRUE(RKCpuOSSupportsSSE());
    // The compiler's own detection as the oracle for the extension.
    EXPECT_EQ(RKCpuDetectExtensions() & ~RK_CPU_EXT_AVX2, 0u);
    EXPECT_EQ((RKCpuDetectExtensions() & RK_CPU_EXT_AVX2) != 0, __builtin_cpu_supports("avx2") != 0);
    EXPECT_EQ(RKCpuDetectCapabilities(), word | RKCpuDetectExtensions());
    if (!std::getenv("RK_CPU_FEATURES")) {
        EXPECT_EQ(RKCpuGetFeatures(), word);
        EXPECT_EQ(RKCpuGetExtensions(), RKCpuDetectExtensions());
    }
}

TEST(CpuFeatures, SingleBitQueriesAndSetClearLeaveTheTableAlone)
{
    uint32_t saved = RKCpuGetFeatures();
    uint32_t extensions = RKCpuGetExtensions();
    RKCpuDispatchTable before = RKCpuGetDispatchTable();

    RKCpuClearFeatures(RK_CPU_ALL_FEATURES);
    EXPECT_EQ(RKCpuGetFeatures(), 0u);
    RKCpuSetFeatures(RK_CPU_SSE | RK_CPU_3DNOW_EXT);
    EXPECT_EQ(RKCpuGetFeatures(), RK_CPU_SSE | RK_CPU_3DNOW_EXT);
    EXPECT_EQ(RKCpuHasFXSR(), 0);
    EXPECT_EQ(RKCpuHasMMX(), 0);
    EXPECT_EQ(RKCpuHasMMXExt(), 0);
    EXPECT_EQ(RKCpuHasSSE(), 1);
    EXPECT_EQ(RKCpuHasSSE2(), 0);
    EXPECT_EQ(RKCpuHas3DNow(), 0);
    EXPECT_EQ(RKCpuHas3DNowExt(), 1);
    EXPECT_EQ(RKCpuGetDispatchTable().copy, before.copy);
    EXPECT_EQ(RKCpuGetDispatchTable().sqrt, before.sqrt);

    EXPECT_EQ(RKCpuGetExtensions(), extensions) << "the extensions are not part of the word";

    RKCpuClearFeatures(RK_CPU_ALL_FEATURES);
    RKCpuSetFeatures(saved);
    EXPECT_EQ(RKCpuGetFeatures(), saved);
}

TEST(CpuFeatures, FeatureMaskText)
{
    struct {
        const char* text;
        bool ok;
        uint32_t mask;
    } cases[] = {
        {"0x1f", true, 0x1F}, {"0X07", true, 7}, {"3", true, 3}, {" 0 ", true, 0}, {"0xFFFFFFFF", true, 0xFFFFFFFF},
        {"", false, 0},       {"0x", false, 0},  {"1f", false, 0}, {"-1", false, 0}, {"0x100000000", false, 0},
        {"7 8", false, 0},
    };
    for (const auto& c : cases) {
        uint32_t mask = 0xDEAD;
        EXPECT_EQ(RKCpuParseFeatureMask(c.text, mask), c.ok) << c.text;
        EXPECT_EQ(mask, c.ok ? c.mask : 0xDEADu) << c.text;
    }
    uint32_t mask = 0;
    EXPECT_FALSE(RKCpuParseFeatureMask(nullptr, mask));
}

TEST(CpuDispatch, RoutinesChosenByFeatureWord)
{
    struct {
        const char* what;
        uint32_t word;
        RKCopyRoutine copy;
        void (*sqrt)(float*);
        void (*recipSqrt)(float*);
        RKSinCosRoutine sinCos;
    } cases[] = {
        {"nothing", 0, RKMemCopyPlain, RKSqrtX87, RKRecipSqrtEstimate, RKSinCosX87},
        {"MMX", 0x03, RKMemCopyPlain, RKSqrtX87, RKRecipSqrtEstimate, RKSinCosX87},
        {"MMX with AMD extensions", 0x07, RKFastCopy, RKSqrtX87, RKRecipSqrtEstimate, RKSinCosX87},
        {"3DNow! processor", 0x66, RKFastCopy, RKSqrt3DNowEntry, RKRecipSqrtEstimate, RKSinCos3DNowEntry},
        {"SSE without SSE2", 0x0F, RKFastCopySSE, RKSqrtSSE, RKRecipSqrtSSE, RKSinCosX87},
        {"SSE2 takes the guarded library copy", 0x1F, RKMemCopySSE2, RKSqrtSSE, RKRecipSqrtSSE, RKSinCosX87},
        {"SSE wins over 3DNow!", 0x7F, RKMemCopySSE2, RKSqrtSSE, RKRecipSqrtSSE, RKSinCosX87},
        {"AVX2 widens the guard's copy", 0x11F, RKMemCopyAVX2, RKSqrtSSE, RKRecipSqrtSSE, RKSinCosX87},
        {"AVX2 without SSE2 is never used", 0x10F, RKFastCopySSE, RKSqrtSSE, RKRecipSqrtSSE, RKSinCosX87},
    };
    for (const auto& c : cases) {
        RKCpuDispatchTable t = RKCpuSelectRoutines(c.word);
        EXPECT_EQ(t.copy, c.copy) << c.what;
        EXPECT_EQ(t.sqrt, c.sqrt) << c.what;
        EXPECT_EQ(t.recipSqrt, c.recipSqrt) << c.what;
        EXPECT_EQ(t.sinCos, c.sinCos) << c.what;
        EXPECT_EQ(t.move, &RKMemMovePlain) << c.what;
        EXPECT_EQ(t.fill, &RKMemSetPlain) << c.what;
        EXPECT_EQ(t.floatAdd, &RKFloatArrayAddPlain) << c.what;
        EXPECT_EQ(t.doubleAdd, &RKDoubleArrayAddPlain) << c.what;
    }
}

TEST(CpuDispatch, InstalledTableMatchesTheWord)
{
    RKCpuDispatchTable expected = RKCpuSelectRoutines(RKCpuGetFeatures() | RKCpuGetExtensions());
    const RKCpuDispatchTable& t = RKCpuGetDispatchTable();
    EXPECT_EQ(t.copy, expected.copy);
    EXPECT_EQ(t.sqrt, expected.sqrt);
    EXPECT_EQ(t.recipSqrt, expected.recipSqrt);
    EXPECT_EQ(t.sinCos, expected.sinCos);
}

// Every entry point against the plain form on the same data, with odd sizes
// and unaligned ends, in whatever selection the (possibly narrowed) word made.
void ExpectEntryPointsMatchThePlainForms()
{
    SCOPED_TRACE(testing::Message() << "feature word 0x" << std::hex << RKCpuGetFeatures() << ", extensions 0x"
                                    << RKCpuGetExtensions());
    // Source and destination in one block, so the destination's place in its
    // page relative to the source is the one asked for.
    const size_t region = 320 * 1024;
    std::vector<uint8_t> storage(2 * region + 4096), expect(region);
    uint8_t* base = storage.data() + (4096 - reinterpret_cast<uintptr_t>(storage.data()) % 4096) % 4096;
    for (size_t i = 0; i < 2 * region; ++i)
        base[i] = static_cast<uint8_t>(i * 131 + (i >> 9));
    const size_t sizes[] = {0, 1, 3, 7, 15, 16, 17, 31, 33, 63, 64, 65, 127, 129, 255, 2047, 2049, 4095, 4097,
                            32768, 32769, 65536, 65537, 201727, 201728};
    for (size_t n : sizes) {
        for (size_t so : {0, 3}) {
            for (size_t ahead : {0, 5, 16, 40, 100, 4093}) {
                const uint8_t* s = base + 64 + so;
                uint8_t* d = base + region + 64 + so + ahead;
                std::memcpy(expect.data(), d - 64, n + 128);
                std::memcpy(expect.data() + 64, s, n);
                ASSERT_EQ(RKMemCopy(d, s, n), d);
                ASSERT_EQ(std::memcmp(d - 64, expect.data(), n + 128), 0) << "copy " << n << " " << so << "/" << ahead;

                std::memcpy(expect.data(), d - 64, n + 128);
                std::memset(expect.data() + 64, 0xC3, n);
                ASSERT_EQ(RKMemSet(d, 0x1C3, n), d);
                ASSERT_EQ(std::memcmp(d - 64, expect.data(), n + 128), 0) << "fill " << n << " " << so << "/" << ahead;
            }
            // An overlapping move either way.
            for (long shift : {-17L, 9L}) {
                uint8_t* from = base + 4096 + so;
                uint8_t* to = from + shift;
                std::memcpy(expect.data(), base, n + 8192);
                std::memmove(expect.data() + (to - base), expect.data() + (from - base), n);
                ASSERT_EQ(RKMemMove(to, from, n), to);
                ASSERT_EQ(std::memcmp(base, expect.data(), n + 8192), 0) << "move " << n << " by " << shift;
            }
        }
    }

    for (uint32_t count : {0u, 1u, 3u, 5u, 1001u}) {
        std::vector<float> f(count + 2), plainF;
        std::vector<double> g(count + 2), plainG;
        for (uint32_t i = 0; i < f.size(); ++i) {
            f[i] = 1.0f / float(i + 3);
            g[i] = 1.0 / double(i + 7);
        }
        plainF = f;
        plainG = g;
        RKFloatArrayAdd(f.data() + 1, 0.1f, count);
        RKFloatArrayAddPlain(plainF.data() + 1, 0.1f, count);
        EXPECT_EQ(f, plainF) << count;
        RKDoubleArrayAdd(g.data() + 1, -0.3, count);
        RKDoubleArrayAddPlain(plainG.data() + 1, -0.3, count);
        EXPECT_EQ(g, plainG) << count;
    }
    for (float x = -20.0f; x < 20.0f; x += 0.73f) {
        float s, c, ps, pc;
        RKSinCos(&s, &c, &x);
        RKSinCosX87(&ps, &pc, &x);
        ASSERT_NEAR(s, ps, 1e-6) << x;
        ASSERT_NEAR(c, pc, 1e-6) << x;
        float v = std::fabs(x) * 37.0f + 1e-3f, pv = v, r = v;
        RKSqrt(&v);
        RKSqrtX87(&pv);
        ASSERT_NEAR(v, pv, pv * 1e-6f) << x;
        RKRecipSqrt(&r);
        ASSERT_NEAR(r, 1.0 / std::sqrt(double(std::fabs(x) * 37.0f + 1e-3f)), r * 0.002) << x;
    }

    // The matrix routines chosen from the same word.
    RKMatrix4x4 a, b;
    for (int i = 0; i < 16; ++i) {
        a[i] = float(i % 5) - 1.5f;
        b[i] = float((i * 7) % 11) * 0.25f;
    }
    a.SetFlags(RK_MATRIX_LINEAR_3D);
    b.SetFlags(RK_MATRIX_LINEAR_XY);
    float product[16];
    RKMatrix4MultiplyX87(product, b.GetElements(), a.GetElements()); // a x b
    RKMatrix4x4 p = a;
    p.PreMultiply(b);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(p[i], product[i], 1e-5f * (1 + std::fabs(product[i]))) << i;
    float x = 3.5f, y = -2.25f, px = x, py = y;
    a.TransformPoint(x, y);
    RKMatrix4TransformPointX87(a.GetElements(), &px, &py);
    EXPECT_NEAR(x, px, 1e-5f);
    EXPECT_NEAR(y, py, 1e-5f);

    void* block = RKAlignedAlloc(33);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
    RKAlignedFree(block);
}

// RK_CPU_FEATURES narrows the word of a whole run: each narrowing runs in a
// child run of this test program, which checks the word, the table installed
// from it, and every entry point against its plain form.
TEST(CpuDispatch, EveryNarrowingMatchesThePlainForms)
{
    if (const char* expect = std::getenv("RK_TEST_EXPECT_FEATURES")) {
        uint32_t mask = 0;
        ASSERT_TRUE(RKCpuParseFeatureMask(expect, mask));
        EXPECT_EQ(RKCpuGetFeatures(), RKCpuDetect() & mask);
        EXPECT_EQ(RKCpuGetExtensions(), RKCpuDetectExtensions() & mask);
        RKCpuDispatchTable t = RKCpuSelectRoutines(RKCpuDetectCapabilities() & mask);
        EXPECT_EQ(RKCpuGetDispatchTable().copy, t.copy);
        EXPECT_EQ(RKCpuGetDispatchTable().sqrt, t.sqrt);
        EXPECT_EQ(RKCpuGetDispatchTable().recipSqrt, t.recipSqrt);
        EXPECT_EQ(RKCpuGetDispatchTable().sinCos, t.sinCos);
        ExpectEntryPointsMatchThePlainForms();
        return;
    }
    ExpectEntryPointsMatchThePlainForms();

    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    ASSERT_GT(n, 0);
    exe[n] = 0;
    // Plain, MMX, MMX with AMD extensions, SSE, SSE2 without AVX2.
    for (const char* mask : {"0", "0x03", "0x07", "0x0F", "0x1F"}) {
        std::string cmd = std::string("RK_CPU_FEATURES=") + mask + " RK_TEST_EXPECT_FEATURES=" + mask + " '" + exe +
                          "' --gtest_filter=CpuDispatch.EveryNarrowingMatchesThePlainForms > /dev/null 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << "RK_CPU_FEATURES=" << mask;
    }
}

TEST(CpuDispatch, EntryPointsKeepTheirContracts)
{
    char a[100], b[100];
    for (int i = 0; i < 100; ++i)
        a[i] = static_cast<char>(i);
    EXPECT_EQ(RKMemCopy(b, a, 100), b);
    EXPECT_EQ(std::memcmp(a, b, 100), 0);
    EXPECT_EQ(RKMemMove(a + 10, a, 50), a + 10); // overlapping, forward
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(a[10 + i], static_cast<char>(i));
    EXPECT_EQ(RKMemSet(b, 0x1A7, 7), b);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(static_cast<unsigned char>(b[i]), 0xA7);
    EXPECT_EQ(b[7], 7);

    float f[3] = {1, 2, 3};
    RKFloatArrayAdd(f, 0.5f, 0);
    EXPECT_EQ(f[0], 1.0f);
    RKFloatArrayAdd(f, 0.5f, 3);
    EXPECT_EQ(f[2], 3.5f);
    double d[2] = {1, 2};
    RKDoubleArrayAdd(d, -1, 2);
    EXPECT_EQ(d[1], 1.0);

    float angle = 0.5f, s, c;
    RKSinCos(&s, &c, &angle);
    EXPECT_NEAR(s, std::sin(0.5), 1e-6);
    EXPECT_NEAR(c, std::cos(0.5), 1e-6);
    float v = 2.25f;
    RKSqrt(&v);
    EXPECT_EQ(v, 1.5f);
    v = 4.0f;
    RKRecipSqrt(&v);
    EXPECT_NEAR(v, 0.5f, 0.5f * 0.002f);
}

TEST(AlignedAlloc, EveryFormGives16ByteBlocks)
{
    for (const RKAlignedAllocForm& form : RKAlignedAllocForms()) {
        if (!form.RunsOn(RKCpuDetect()))
            continue;
        for (size_t size : {size_t(0), size_t(1), size_t(3), size_t(16), size_t(100), size_t(4097), size_t(1) << 20}) {
            void* p = form.allocate(size);
            ASSERT_NE(p, nullptr) << form.name;
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u) << form.name << " " << size;
            std::memset(p, 0x5A, size);
            form.free(p);
        }
        form.free(nullptr);
    }
    void* p = RKAlignedAlloc(24);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
    RKAlignedFree(p);
    RKAlignedFree(nullptr);
}


TEST(AlignedAlloc, ExhaustionRaisesNewFail)
{
#if RK_ASAN
    GTEST_SKIP() << "the sanitizer's allocator ends the run on impossible sizes";
#endif
    size_t huge = size_t(1) << 62;
    try {
        RKAlignedAlloc(huge);
        FAIL() << "no exception";
    } catch (const RKNewFailException& e) {
        EXPECT_EQ(e.GetSize(), huge);
    }
}

} // namespace
