// The stubs that open a library on its first call, on a probe library built
// for the purpose (platform/tests/lazy/LazyProbe.c): the library stays
// closed until then, and every kind of argument and result passes through
// the first call (which goes through the resolver) and later ones alike.
#ifdef RK_LAZY_LIBRARIES
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/lazy/RKSysLazyLibrary.h"

extern "C" {
long rk_probe_sum8(int a, int b, int c, int d, int e, int f, int g, int h);
double rk_probe_mix(double a, float b, int c, double d, double e, double f, double g, double h, double i, double j,
                    long k);
int rk_probe_format(char* out, unsigned long size, const char* format, ...);
struct rk_probe_big {
    long v[6];
};
struct rk_probe_big rk_probe_make_big(long seed);
int rk_probe_threaded(int x);
__attribute__((visibility("hidden"))) extern RKSysLazyLibrary rk_lazy_probe_library;
}

namespace {

double Mix(double a, float b, int c, double d, double e, double f, double g, double h, double i, double j, long k)
{
    return a + 2 * b + 3 * c + 4 * d + 5 * e + 6 * f + 7 * g + 8 * h + 9 * i + 10 * j + 11 * k;
}

TEST(LazyLibrary, OpensOnTheFirstCallAndPassesEveryArgumentThrough)
{
    ASSERT_FALSE(RKSysLazyLibraryIsOpen(&rk_lazy_probe_library));
    EXPECT_EQ(dlopen("libRKLazyProbe.so", RTLD_LAZY | RTLD_NOLOAD), nullptr);

    // Many threads make the first call at once: each gets its own answer.
    std::atomic<bool> go{false};
    std::vector<int> answers(8, -1);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            while (!go.load())
                std::this_thread::yield();
            answers[size_t(t)] = rk_probe_threaded(t);
        });
    go = true;
    for (auto& th : threads)
        th.join();
    for (int t = 0; t < 8; ++t)
        EXPECT_EQ(answers[size_t(t)], t * 3 + 7) << t;
    EXPECT_TRUE(RKSysLazyLibraryIsOpen(&rk_lazy_probe_library));
    void* handle = dlopen("libRKLazyProbe.so", RTLD_LAZY | RTLD_NOLOAD);
    EXPECT_NE(handle, nullptr);
    if (handle)
        dlclose(handle);

    // Each function's first call and a second one.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(rk_probe_sum8(1, 2, 3, 4, 5, 6, 7, 8 + round), 87654321L + 10000000L * round);
        EXPECT_EQ(rk_probe_sum8(-1, 0, 0, 0, 0, 0, 0, -2), -1L - 20000000L);
        EXPECT_DOUBLE_EQ(rk_probe_mix(0.5, 1.25f, -3, 1e-3, 2.5, -7.0, 1e6, 0.125, 3.0, -0.5, 40L + round),
                         Mix(0.5, 1.25f, -3, 1e-3, 2.5, -7.0, 1e6, 0.125, 3.0, -0.5, 40L + round));
        char text[128];
        // Integers, a string and doubles: the variadic call's vector count
        // (%al) must survive the resolver.
        const int n = rk_probe_format(text, sizeof text, "%d %s %.3f %ld %.1f %c %g %g %g %g %g %g %g", 42, "pages",
                                      3.14159, 1234567890123L, -2.5, 'x', 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0 + round);
        char expected[128];
        std::snprintf(expected, sizeof expected, "%d %s %.3f %ld %.1f %c %g %g %g %g %g %g %g", 42, "pages", 3.14159,
                      1234567890123L, -2.5, 'x', 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0 + round);
        EXPECT_STREQ(text, expected);
        EXPECT_EQ(n, int(std::strlen(expected)));
        const rk_probe_big big = rk_probe_make_big(11 + round);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(big.v[i], (11 + round) * (i + 1)) << i;
    }

    // A variable: its address in the opened library, writable.
    int* level = static_cast<int*>(RKSysLazyDataAddress(&rk_lazy_probe_library, "rk_probe_level"));
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(*level, 7);
    *level = 9;
    EXPECT_EQ(rk_probe_threaded(1), 12);
    *level = 7;
}

} // namespace
#endif
