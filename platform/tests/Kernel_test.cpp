#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "platform/RKSysClock.h"
#include "platform/RKSysCriticalSection.h"
#include "platform/RKSysDebug.h"
#include "platform/RKSysEnvironment.h"
#include "platform/RKSysError.h"
#include "platform/RKSysEvent.h"
#include "platform/RKSysGlobalMemory.h"
#include "platform/RKSysInstructionProbe.h"
#include "platform/RKSysLibrary.h"
#include "platform/RKSysStringTable.h"
#include "platform/RKSysThread.h"
#include "platform/tests/FilesTestSupport.h"
#include "testsupport/RKTestTempDir.h"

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

TEST(Thread, MayBeDestroyedByItsOwnBody)
{
    RKSysEvent go(true), done(true);
    auto* thread = new RKSysThread;
    ASSERT_TRUE(thread->Start([&] {
        go.Wait();
        delete thread; // must neither wait for itself nor end the process
        done.Set();
    }));
    go.Set();
    EXPECT_TRUE(done.Wait(5000));
}

TEST(Thread, ForkedChildHasAnIdOfItsOwn)
{
    const uint32_t parent = RKSysGetCurrentThreadId();
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        uint32_t id = RKSysGetCurrentThreadId();
        _exit(id != parent && id == static_cast<uint32_t>(getpid()) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(RKSysGetCurrentThreadId(), parent);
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

// A starter learns at once that its thread waits (no polling sleep), and
// without a waiter the patience runs out.
TEST(Event, WaitForWaiterAnswersAsSoonAsAThreadWaits)
{
    RKSysEvent e(false);
    uint32_t start = RKSysTimeGetTime();
    EXPECT_FALSE(e.WaitForWaiter(40));
    EXPECT_GE(static_cast<int32_t>(RKSysTimeGetTime() - start), 35);
    for (uint32_t delay : {0u, 30u}) {
        SCOPED_TRACE(delay);
        RKSysThread t;
        start = RKSysTimeGetTime();
        t.Start([&] {
            if (delay)
                RKSysSleep(delay);
            e.Wait();
        });
        EXPECT_TRUE(e.WaitForWaiter(20000));
        EXPECT_LT(static_cast<int32_t>(RKSysTimeGetTime() - start), 10000);
        EXPECT_TRUE(e.HasWaiterOtherThan(0));
        e.Set();
        t.Join();
    }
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

TEST(EventWait, TimeOutsRunOnTheVirtualClock)
{
    RKSysUseVirtualClock(true, 1000);
    RKSysEvent e(false);
    const auto realStart = std::chrono::steady_clock::now();
    EXPECT_FALSE(e.Wait(250));
    EXPECT_EQ(RKSysGetTickCount64(), 1250u) << "the waiting thread moved the clock to its deadline";
    EXPECT_FALSE(e.Wait(0));
    EXPECT_EQ(RKSysGetTickCount64(), 1250u) << "a poll moves nothing";
    e.Set();
    EXPECT_TRUE(e.Wait(5000));
    EXPECT_EQ(RKSysGetTickCount64(), 1250u) << "a signalled event is no time-out";
    EXPECT_FALSE(e.IsSet()) << "an automatic event resets on its wait";
    EXPECT_FALSE(e.Wait(60000));
    EXPECT_EQ(RKSysGetTickCount64(), 61250u);
    EXPECT_LT(std::chrono::steady_clock::now() - realStart, std::chrono::seconds(30)) << "virtual minutes are not sat out";
    // Another thread's signal still releases a waiter.
    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        e.Set();
    });
    EXPECT_TRUE(e.Wait(RK_SYS_INFINITE));
    setter.join();
    RKSysUseVirtualClock(false);
    // On the real clock a time-out is real time.
    const auto before = std::chrono::steady_clock::now();
    EXPECT_FALSE(e.Wait(30));
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(30));
}

TEST(Library, LoadsAndFindsExports)
{
    const std::string plugin = RKTestInBuild(RK_TEST_PLUGIN_IN_BUILD);
    void* lib = RKSysLoadLibrary(plugin.c_str());
    ASSERT_NE(lib, nullptr) << RKSysGetLibraryError();
    auto answer = reinterpret_cast<int (*)()>(RKSysGetProcAddress(lib, "RKTestPluginAnswer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(RKSysGetProcAddress(lib, "NoSuchExport"), nullptr);
    EXPECT_FALSE(RKSysGetLibraryError().empty());
    RKSysFreeLibrary(lib);

    // A bare name is found beside the program whatever its case, and not in
    // the current directory.
    void* beside = RKSysLoadLibrary("rktestplugin.SO");
    ASSERT_NE(beside, nullptr) << RKSysGetLibraryError();
    EXPECT_NE(RKSysGetProcAddress(beside, "RKTestPluginAnswer"), nullptr);
    RKSysFreeLibrary(beside);
    {
        RKTestTempDir dir;
        dir.Write("CwdOnly.so", ReadWhole(plugin));
        ScopedCwd keep;
        ASSERT_EQ(chdir(dir.Path().c_str()), 0);
        EXPECT_EQ(RKSysLoadLibrary("CwdOnly.so"), nullptr);
        void* explicitly = RKSysLoadLibrary(".\\cwdonly.so");
        EXPECT_NE(explicitly, nullptr) << RKSysGetLibraryError();
        RKSysFreeLibrary(explicitly);
    }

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

TEST(Environment, AnExactNameWinsOverAnEarlierOneThatDiffersInCase)
{
    // setenv appends, so the folded name comes first in the environment.
    ASSERT_TRUE(RKSysSetEnvironmentVariable("rk_test_order", "folded"));
    ASSERT_TRUE(RKSysSetEnvironmentVariable("RK_TEST_ORDER", "exact"));
    struct Case {
        const char* name;
        const char* value;
    } const cases[] = {{"RK_TEST_ORDER", "exact"}, {"rk_test_order", "folded"}, {"Rk_Test_Order", "folded"},
                       {"RK_TEST_ORDE", nullptr}, {"RK_TEST_ORDERS", nullptr}};
    for (const Case& c : cases) {
        std::string v = "unchanged";
        EXPECT_EQ(RKSysGetEnvironmentVariable(c.name, v), c.value != nullptr) << c.name;
        EXPECT_EQ(v, c.value ? c.value : "unchanged") << c.name;
    }
    auto listed = RKSysGetEnvironmentVariablesStartingWith("Rk_TeSt_OrD");
    EXPECT_EQ(listed, (std::vector<std::pair<std::string, std::string>>{{"rk_test_order", "folded"},
                                                                        {"RK_TEST_ORDER", "exact"}}));
    EXPECT_TRUE(RKSysGetEnvironmentVariablesStartingWith("RK_TEST_ORDERS").empty());
    ASSERT_TRUE(RKSysSetEnvironmentVariable("rk_test_order", nullptr));
    ASSERT_TRUE(RKSysSetEnvironmentVariable("RK_TEST_ORDER", nullptr));
    EXPECT_TRUE(RKSysGetEnvironmentVariablesStartingWith("RK_TEST_ORDER").empty());
}

TEST(Environment, ProcessorCountFollowsTheAffinityMask)
{
    EXPECT_GE(RKSysGetProcessorCount(), 1);
    // In a child narrowed to one processor the count is 1.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(0, sizeof set, &set) != 0)
            _exit(2);
        int first = 0;
        while (first < CPU_SETSIZE && !CPU_ISSET(first, &set))
            ++first;
        CPU_ZERO(&set);
        CPU_SET(first, &set);
        if (sched_setaffinity(0, sizeof set, &set) != 0)
            _exit(3);
        _exit(RKSysGetProcessorCount() == 1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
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

TEST(StringTable, LanguageFromTheEnvironmentWithFallbacks)
{
    static const RKSysStringEntry english[] = {{7101, "Uninstall"}, {7102, "File not found"}};
    static const RKSysStringEntry italian[] = {{7101, "Disinstalla"}};
    static const RKSysStringEntry brazil[] = {{7101, "Desinstalar"}};
    static const RKSysStringEntry neutral[] = {{7103, "only neutral"}};
    RKSysInstance module = RKSysGetProgramInstance();
    RKSysRegisterStrings(module, english, 2, RK_LANG_ENGLISH);
    RKSysRegisterStrings(module, italian, 1, RK_LANG_ITALIAN);
    RKSysRegisterStrings(module, brazil, 1, RK_LANG_PORTUGUESE_BRAZIL);
    RKSysRegisterStrings(module, neutral, 1);

    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        uint16_t language;
        const char* text;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, RK_LANG_ENGLISH, "Uninstall"},
        {nullptr, nullptr, "it_IT.UTF-8", RK_LANG_ITALIAN, "Disinstalla"},
        {nullptr, nullptr, "pt_BR.UTF-8", RK_LANG_PORTUGUESE_BRAZIL, "Desinstalar"},
        {nullptr, nullptr, "pt_PT.UTF-8", RK_LANG_ENGLISH, "Uninstall"},
        {nullptr, "it_CH", "pt_BR", RK_LANG_ITALIAN, "Disinstalla"},
        {"pt_BR", "it_IT", "en_US", RK_LANG_PORTUGUESE_BRAZIL, "Desinstalar"},
        {"", "", "it", RK_LANG_ITALIAN, "Disinstalla"},
        {"C", nullptr, "it_IT", RK_LANG_ENGLISH, "Uninstall"},
    };
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::string saved[3];
    bool had[3];
    for (int i = 0; i < 3; ++i) {
        const char* v = getenv(names[i]);
        had[i] = v != nullptr;
        saved[i] = v ? v : "";
    }
    char buf[64];
    for (const Case& c : cases) {
        const char* values[] = {c.lcAll, c.lcMessages, c.lang};
        for (int i = 0; i < 3; ++i) {
            if (values[i])
                setenv(names[i], values[i], 1);
            else
                unsetenv(names[i]);
        }
        EXPECT_EQ(RKSysGetUserLanguage(), c.language);
        RKSysLoadString(module, 7101, buf, sizeof buf);
        EXPECT_STREQ(buf, c.text);
        // Missing in the language: English, then the neutral table.
        RKSysLoadString(module, 7102, buf, sizeof buf);
        EXPECT_STREQ(buf, "File not found");
        RKSysLoadString(module, 7103, buf, sizeof buf);
        EXPECT_STREQ(buf, "only neutral");
    }
    RKSysSetUserLanguage(RK_LANG_ITALIAN);
    RKSysLoadString(module, 7101, buf, sizeof buf);
    EXPECT_STREQ(buf, "Disinstalla");
    RKSysSetUserLanguage(0);
    for (int i = 0; i < 3; ++i) {
        if (had[i])
            setenv(names[i], saved[i].c_str(), 1);
        else
            unsetenv(names[i]);
    }
}

TEST(Debug, OutputGoesToStandardErrorOnlyWhileTracing)
{
    RKTestTempDir dir;
    const std::string path = dir / "stderr.txt";
    int capture = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(capture, 0);
    int saved = dup(2);
    ASSERT_GE(saved, 0);
    ASSERT_EQ(dup2(capture, 2), 2);
    const bool was = RKSysIsTracing();
    RKSysSetTracing(false);
    RKSysOutputDebugString("hidden\n");
    RKSysSetTracing(true);
    RKSysOutputDebugString("shown\n");
    RKSysOutputDebugString(nullptr);
    RKSysSetTracing(was);
    dup2(saved, 2);
    close(saved);
    close(capture);
    EXPECT_EQ(ReadWhole(path), "shown\n");
}

TEST(GlobalMemory, FixedBlocksAreTheirOwnHandles)
{
    RKSysHGLOBAL block = RKSysGlobalAlloc(RK_GPTR, 100);
    ASSERT_NE(block, nullptr);
    auto* bytes = static_cast<unsigned char*>(RKSysGlobalLock(block));
    EXPECT_EQ(static_cast<void*>(bytes), block);
    EXPECT_EQ(RKSysGlobalSize(block), 100u);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(bytes[i], 0) << i;
    std::memset(bytes, 0xAB, 100); // the whole size is usable
    EXPECT_EQ(RKSysGlobalHandle(bytes), block);
    EXPECT_FALSE(RKSysGlobalUnlock(block));
    EXPECT_EQ(RKSysGetLastError(), 0);
    EXPECT_EQ(RKSysGlobalFree(block), nullptr);

    RKSysHGLOBAL empty = RKSysGlobalAlloc(RK_GMEM_FIXED | RK_GMEM_DDESHARE, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(RKSysGlobalSize(empty), 0u);
    EXPECT_EQ(RKSysGlobalFree(empty), nullptr);
}

TEST(GlobalMemory, MovableBlocksCountTheirLocks)
{
    RKSysHGLOBAL block = RKSysGlobalAlloc(RK_GHND, 16);
    ASSERT_NE(block, nullptr);
    void* address = RKSysGlobalLock(block);
    ASSERT_NE(address, nullptr);
    EXPECT_NE(address, block);
    EXPECT_EQ(RKSysGlobalLock(block), address);
    EXPECT_EQ(RKSysGlobalHandle(address), block);
    EXPECT_EQ(RKSysGlobalHandle(static_cast<char*>(address) + 1), nullptr);
    EXPECT_EQ(RKSysGlobalHandle(block), nullptr); // a handle is no address
    EXPECT_TRUE(RKSysGlobalUnlock(block));
    EXPECT_FALSE(RKSysGlobalUnlock(block));
    EXPECT_EQ(RKSysGetLastError(), 0);
    EXPECT_FALSE(RKSysGlobalUnlock(block)); // not locked any more
    EXPECT_NE(RKSysGlobalLock(block), nullptr);
    EXPECT_EQ(RKSysGlobalFree(block), nullptr); // freeing a locked block is allowed
}

TEST(GlobalMemory, BadHandlesAndFlagsFailWithoutHarm)
{
    RKSysHGLOBAL block = RKSysGlobalAlloc(RK_GMEM_MOVEABLE, 8);
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(RKSysGlobalFree(block), nullptr);
    int local = 0;
    for (RKSysHGLOBAL bad : {block, static_cast<RKSysHGLOBAL>(&local), static_cast<RKSysHGLOBAL>(nullptr)}) {
        RKSysSetLastError(0);
        EXPECT_EQ(RKSysGlobalFree(bad), bad);
        EXPECT_EQ(RKSysGetLastError(), EINVAL);
        EXPECT_EQ(RKSysGlobalLock(bad), nullptr);
        EXPECT_FALSE(RKSysGlobalUnlock(bad));
        EXPECT_EQ(RKSysGetLastError(), EINVAL);
        EXPECT_EQ(RKSysGlobalSize(bad), 0u);
    }
    EXPECT_EQ(RKSysGlobalAlloc(0x0100 /* discardable: not kept here */, 8), nullptr);
    EXPECT_EQ(RKSysGetLastError(), EINVAL);
}

// Blocks of every size class (heap, medium and big kept pages) come back
// zeroed when asked even when the last block of that size was written all
// over, and blocks alive together never share bytes, also with more of
// them given back than are kept.
TEST(GlobalMemory, BlocksTakenAgainAreZeroedAndApart)
{
    const size_t sizes[] = {100, 32 * 1024 - 1, 32 * 1024, 48 * 1024 + 40, 256 * 1024 - 17, 256 * 1024, 300 * 1024};
    for (size_t size : sizes) {
        for (int round = 0; round < 3; ++round) {
            std::vector<RKSysHGLOBAL> live;
            for (int i = 0; i < 20; ++i) {
                RKSysHGLOBAL h = RKSysGlobalAlloc(RK_GHND, size);
                ASSERT_NE(h, nullptr) << size;
                auto* p = static_cast<unsigned char*>(RKSysGlobalLock(h));
                ASSERT_NE(p, nullptr);
                ASSERT_EQ(RKSysGlobalSize(h), size);
                for (size_t k = 0; k < size; k += 997)
                    ASSERT_EQ(p[k], 0) << size << " at " << k;
                ASSERT_EQ(p[size - 1], 0) << size;
                std::memset(p, 0xA0 + i, size);
                live.push_back(h);
            }
            for (int i = 0; i < 20; ++i) {
                auto* p = static_cast<unsigned char*>(RKSysGlobalLock(live[size_t(i)]));
                ASSERT_TRUE(p[0] == 0xA0 + i && p[size - 1] == 0xA0 + i) << size;
            }
            for (RKSysHGLOBAL h : live)
                ASSERT_EQ(RKSysGlobalFree(h), nullptr);
        }
    }
}

TEST(GlobalMemory, ThreadsAllocateAndFreeAtOnce)
{
    constexpr int kThreads = 4, kBlocks = 500;
    std::atomic<int> failures{0};
    std::vector<std::unique_ptr<RKSysThread>> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.push_back(std::make_unique<RKSysThread>());
        threads.back()->Start([t, &failures] {
            std::vector<RKSysHGLOBAL> mine;
            for (int i = 0; i < kBlocks; ++i) {
                RKSysHGLOBAL h = RKSysGlobalAlloc(i % 2 ? RK_GHND : RK_GPTR, 32);
                auto* p = static_cast<unsigned char*>(RKSysGlobalLock(h));
                if (!p) {
                    ++failures;
                    continue;
                }
                std::memset(p, t + 1, 32);
                RKSysGlobalUnlock(h);
                mine.push_back(h);
            }
            for (RKSysHGLOBAL h : mine) {
                auto* p = static_cast<unsigned char*>(RKSysGlobalLock(h));
                if (!p || p[0] != t + 1 || p[31] != t + 1 || RKSysGlobalHandle(p) != h)
                    ++failures;
                if (RKSysGlobalFree(h) != nullptr)
                    ++failures;
            }
        });
    }
    for (auto& thread : threads)
        thread->Join();
    EXPECT_EQ(failures.load(), 0);
}

namespace {
int g_probeSteps = 0;
void ProbeThatRuns() { ++g_probeSteps; }
void ProbeThatFaults()
{
    ++g_probeSteps;
    __asm__ volatile("ud2");
    ++g_probeSteps;
}
void CountingHandler(int) { ++g_probeSteps; }
} // namespace

TEST(InstructionProbe, ToldWhetherTheProbeRanAndLeavesTheHandlerAsItWas)
{
    struct sigaction mine = {}, before = {};
    mine.sa_handler = CountingHandler;
    sigemptyset(&mine.sa_mask);
    ASSERT_EQ(sigaction(SIGILL, &mine, &before), 0);
    g_probeSteps = 0;
    EXPECT_TRUE(RKSysProbeInstructions(ProbeThatRuns));
    EXPECT_EQ(g_probeSteps, 1);
    g_probeSteps = 0;
    EXPECT_FALSE(RKSysProbeInstructions(ProbeThatFaults));
    EXPECT_EQ(g_probeSteps, 1); // cut short at the fault
    struct sigaction now = {};
    sigaction(SIGILL, nullptr, &now);
    EXPECT_EQ(now.sa_handler, CountingHandler);
    sigaction(SIGILL, &before, nullptr);
}
