#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "platform/RKSysMemoryStatus.h"

namespace {

struct FixedMemory : RKSysMemorySource {
    uint64_t figure = 0;
    uint64_t GetAvailableMemory() override { return figure; }
};

} // namespace

TEST(MemoryStatus, ParsesTheAvailableLine)
{
    struct Case {
        const char* text;
        uint64_t bytes;
    } cases[] = {
        {"MemTotal:       16314172 kB\nMemFree:         1000 kB\nMemAvailable:   8123456 kB\n", 8123456ull * 1024},
        {"MemAvailable: 7 kB\n", 7 * 1024},
        {"MemAvailable: 512\n", 512},
        {"MemTotal: 5 kB\n", 0},
        {"XMemAvailable: 5 kB\n", 0},
        {"MemAvailable: kB\n", 0},
        {"", 0},
        {"MemAvailable: 99999999999999999999 kB\n", UINT64_MAX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RKSysParseMemAvailable(c.text), c.bytes) << c.text;
}

TEST(MemoryStatus, TheMachineFigureAgreesWithProc)
{
    // awk reads the same line independently; the figure moves a little
    // between the two readings.
    FILE* p = popen("awk '/^MemAvailable:/ {print $2 * 1024}' /proc/meminfo", "r");
    ASSERT_NE(p, nullptr);
    double expected = 0;
    ASSERT_EQ(fscanf(p, "%lf", &expected), 1);
    pclose(p);
    double got = double(RKSysReadAvailableMemory());
    EXPECT_NEAR(got, expected, 256.0 * 1024 * 1024);
    EXPECT_GT(RKSysGetAvailableMemory(), 0u);
}

TEST(MemoryStatus, ATestSourceTakesThePlaceOfTheMachine)
{
    FixedMemory fixed;
    fixed.figure = 5ull << 40;
    RKSysSetMemorySource(&fixed);
    EXPECT_EQ(RKSysGetAvailableMemory(), 5ull << 40);
    fixed.figure = 123;
    EXPECT_EQ(RKSysGetAvailableMemory(), 123u);
    RKSysSetMemorySource(nullptr);
    EXPECT_NE(RKSysGetAvailableMemory(), 123u);
}
