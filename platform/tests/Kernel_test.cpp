#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <vector>

#include "platform/RKSysClock.h"
#include "platform/RKSysCriticalSection.h"
#include "platform/RKSysEnvironment.h"
#include "platform/RKSysError.h"
#include "platform/RKSysEvent.h"
#include "platform/RKSysLibrary.h"
#include "platform/RKSysStringTable.h"
#include "platform/RKSysThread.h"

TEST(Thread, IdsAreStablePerThreadAndDistinctAcrossThreads)
{
    uint32_t self = RKSysGetCurrentThreadId();
    EXPECT_NE(self, 0u);
    EXPECT_EQ(self, RKSysGetCurrentThreadId());

    constexpr int kThreads = 8;
    std::vector<std::unique_ptr<RKSysThread>> threads;
    std::vector<uint32_t> seen(kThreads);
    RKSysEvent go(true);
    for (int i = 0; i < kThreads; ++i) {
        threads.push_back(std::make_unique<RKSysThread>());
        ASSERT_TRUE(threads.back()->Start([&, i] {
            go.Wait();
            seen[i] = RKSysGetCurrentThreadId();
        }));
    }
    go.Set();
    std::set<uint32_t> ids;
    for (int i = 0; i < kThreads; ++i) {
        uint32_t reported = threads[i]->GetId();
        threads[i]->Join();
        EXPECT_EQ(reported, seen[i]);
        ids.insert(seen[i]);
    }
    ids.insert(self);
    EXPECT_EQ(ids.size(), static_cast<size_t>(kThreads + 1));
}

TEST(Event, ManualStaysSetAutoReleasesOneWaiter)
{
    RKSysEvent manual(true);
    EXPECT_FALSE(manual.Wait(10));
    manual.Set();
    EXPECT_TRUE(manual.Wait(0));
    EXPECT_TRUE(manual.Wait(0));
    manual.Reset();
    EXPECT_FALSE(manual.Wait(0));

    RKSysEvent automatic(false, true);
    EXPECT_TRUE(automatic.Wait(0));
    EXPECT_FALSE(automatic.Wait(0));

    // Two waiters, one Set: exactly one is released.
    std::atomic<int> released{0};
    RKSysThread a, b;
    a.Start([&] { if (automatic.Wait(300)) ++released; });
    b.Start([&] { if (automatic.Wait(300)) ++released; });
    RKSysSleep(50);
    automatic.Set();
    a.Join();
    b.Join();
    EXPECT_EQ(released.load(), 1);
}

TEST(Event, TimedWaitTakesAboutItsTime)
{
    RKSysEvent e(false);
    uint32_t start = RKSysTimeGetTime();
    EXPECT_FALSE(e.Wait(60));
    int32_t elapsed = static_cast<int32_t>(RKSysTimeGetTime() - start);
    EXPECT_GE(elapsed, 55);
}

TEST(CriticalSection, ReentersOnOwningThreadAndExcludesOthers)
{
    RKSysCriticalSection cs;
    cs.Enter();
    cs.Enter(); // must not deadlock
    std::atomic<bool> otherGot{true};
    RKSysThread t;
    t.Start([&] {
        otherGot = cs.TryEnter();
        if (otherGot)
            cs.Leave();
    });
    t.Join();
    EXPECT_FALSE(otherGot.load());
    cs.Leave();
    cs.Leave();

    long counter = 0;
    std::vector<std::unique_ptr<RKSysThread>> workers;
    for (int i = 0; i < 4; ++i) {
        workers.push_back(std::make_unique<RKSysThread>());
        workers.back()->Start([&] {
            for (int k = 0; k < 10000; ++k) {
                cs.Enter();
                ++counter;
                cs.Leave();
            }
        });
    }
    for (auto& w : workers)
        w->Join();
    EXPECT_EQ(counter, 40000);
}

TEST(Clock, WrapsAsA32BitCount)
{
    uint32_t now = RKSysTimeGetTime();
    // Put the wrap 20 ms ahead and watch the count pass it.
    RKSysSetClockOffset(0xFFFFFFFFu - now - 20u + 1u);
    uint32_t before = RKSysTimeGetTime();
    EXPECT_GT(before, 0xFFFFFF00u);
    RKSysSleep(60);
    uint32_t after = RKSysTimeGetTime();
    RKSysSetClockOffset(0);
    EXPECT_LT(after, 1000u);
    int32_t elapsed = static_cast<int32_t>(after - before);
    EXPECT_GE(elapsed, 55);
    EXPECT_LT(elapsed, 5000);
}

TEST(Clock, VirtualClockMovesOnlyWhenAdvanced)
{
    RKSysUseVirtualClock(true, 0xFFFFFFF0u);
    EXPECT_EQ(RKSysTimeGetTime(), 0xFFFFFFF0u);
    RKSysSleep(5);
    EXPECT_EQ(RKSysTimeGetTime(), 0xFFFFFFF0u);
    RKSysAdvanceVirtualClock(0x20);
    EXPECT_EQ(RKSysTimeGetTime(), 0x10u);
    RKSysUseVirtualClock(false);
}

TEST(Library, LoadsAndFindsExports)
{
    void* lib = RKSysLoadLibrary(RK_TEST_PLUGIN_PATH);
    ASSERT_NE(lib, nullptr) << RKSysGetLibraryError();
    auto answer = reinterpret_cast<int (*)()>(RKSysGetProcAddress(lib, "RKTestPluginAnswer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(RKSysGetProcAddress(lib, "NoSuchExport"), nullptr);
    EXPECT_FALSE(RKSysGetLibraryError().empty());
    RKSysFreeLibrary(lib);

    EXPECT_EQ(RKSysLoadLibrary("/nonexistent/lib.so"), nullptr);
    EXPECT_FALSE(RKSysGetLibraryError().empty());
    EXPECT_EQ(RKSysLoadLibrary(nullptr), nullptr);
}

TEST(Environment, SetGetRemoveAndCaseInsensitiveFallback)
{
    ASSERT_TRUE(RKSysSetEnvironmentVariable("RK_TEST_Mixed", "v1"));
    std::string v;
    ASSERT_TRUE(RKSysGetEnvironmentVariable("RK_TEST_Mixed", v));
    EXPECT_EQ(v, "v1");
    ASSERT_TRUE(RKSysGetEnvironmentVariable("rk_test_mixed", v));
    EXPECT_EQ(v, "v1");
    ASSERT_TRUE(RKSysSetEnvironmentVariable("RK_TEST_Mixed", nullptr));
    EXPECT_FALSE(RKSysGetEnvironmentVariable("RK_TEST_Mixed", v));
    EXPECT_FALSE(RKSysSetEnvironmentVariable("A=B", "x"));
    EXPECT_FALSE(RKSysGetEnvironmentVariable("", v));
}

TEST(Environment, ProcessorCountIsPositive)
{
    EXPECT_GE(RKSysGetProcessorCount(), 1);
}

TEST(Error, LastErrorIsPerThreadAndHasTexts)
{
    RKSysSetLastError(2);
    RKSysThread t;
    int other = -1;
    t.Start([&] { other = RKSysGetLastError(); });
    t.Join();
    EXPECT_EQ(other, 0);
    EXPECT_EQ(RKSysGetLastError(), 2);

    std::string text = "keep";
    ASSERT_TRUE(RKSysFormatErrorMessage(2, text));
    EXPECT_NE(text.find("No such file"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    text = "keep";
    EXPECT_FALSE(RKSysFormatErrorMessage(999999, text));
    EXPECT_EQ(text, "keep");
}

TEST(StringTable, LoadsByIdAndCutsToTheBuffer)
{
    static const RKSysStringEntry entries[] = {{7001, "Hello"}, {7002, "caf\xE9"}};
    RKSysRegisterStrings(RKSysGetProgramInstance(), entries, 2);
    char buf[256];
    EXPECT_EQ(RKSysLoadString(RKSysGetProgramInstance(), 7001, buf, sizeof buf), 5);
    EXPECT_STREQ(buf, "Hello");
    EXPECT_EQ(RKSysLoadString(RKSysGetProgramInstance(), 7001, buf, 4), 3);
    EXPECT_STREQ(buf, "Hel");
    EXPECT_EQ(RKSysLoadString(RKSysGetProgramInstance(), 7999, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(RKSysLoadString(nullptr, 7001, buf, sizeof buf), 0);

    char16_t wide[16];
    EXPECT_EQ(RKSysLoadStringW(RKSysGetProgramInstance(), 7002, wide, 16), 4);
    EXPECT_EQ(wide[3], u'\u00E9');
}
