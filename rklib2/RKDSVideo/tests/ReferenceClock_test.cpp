// The export stream's clock: advises released up to the horizon, Update's
// second ahead, Reset, cancelled advises, 64-bit times; and a fake pusher
// thread that waits on its advises as a renderer does.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/RKSysEvent.h"
#include "rklib2/RKDSVideo/RKAudioCaptureFilter.h"
#include "rklib2/RKDSVideo/RKReferenceClock.h"

namespace {

TEST(ReferenceClock, AdvisesUpToTheHorizon)
{
    auto* clock = new RKReferenceClock;
    RKSysEvent early(false), late(false), cancelled(false);
    uintptr_t c1 = 0, c2 = 0, c3 = 0;
    clock->SetTime(1000);
    EXPECT_EQ(clock->GetHorizon(), 1000u);
    // Due at or before the horizon: set inside AdviseTime.
    clock->AdviseTime(5000000, 5000000, &early, &c1);
    EXPECT_TRUE(early.IsSet());
    clock->AdviseTime(10000000, 5000000, &late, &c2);
    clock->AdviseTime(10000000, 5000000, &cancelled, &c3);
    EXPECT_NE(c2, c3);
    EXPECT_FALSE(late.IsSet());
    // The driver's Update of 500 lets samples through to 1,500 ms.
    clock->SetTime(500);
    clock->AllowUntil(500 + 1000);
    EXPECT_TRUE(late.IsSet());
    EXPECT_TRUE(cancelled.IsSet());
    // The same again releases nothing new.
    RKSysEvent next(false);
    uintptr_t c4 = 0;
    clock->AdviseTime(15000001, 0, &next, &c4);
    clock->AllowUntil(1500);
    EXPECT_FALSE(next.IsSet());
    // A cancelled advise never fires.
    clock->Unadvise(c4);
    clock->AllowUntil(5000);
    EXPECT_FALSE(next.IsSet());
    // Reset: pending ones dropped unsignalled, horizon 0, the time kept.
    RKSysEvent dropped(false);
    clock->AdviseTime(100000000, 0, &dropped, nullptr);
    EXPECT_EQ(clock->GetPendingCount(), 1u);
    clock->Reset();
    EXPECT_EQ(clock->GetPendingCount(), 0u);
    EXPECT_EQ(clock->GetHorizon(), 0u);
    EXPECT_EQ(clock->GetTimeMs(), 500u);
    clock->AllowUntil(20000);
    EXPECT_FALSE(dropped.IsSet());
    // Times past 429,497 ms do not wrap.
    clock->SetTime(500000);
    int64_t t = 0;
    clock->GetTime(&t);
    EXPECT_EQ(t, 5000000000LL);
    clock->Release();
}

TEST(ReferenceClock, FakePusherRunsOneSecondAheadOfTheFrameAskedFor)
{
    auto* clock = new RKReferenceClock;
    RKAudioCaptureFilter filter;
    filter.SetClock(clock);
    // A pusher renders a sample every 100 ms of stream time, each once its advise fires.
    std::atomic<int> pushed{0};
    std::atomic<bool> quit{false};
    std::thread pusher([&] {
        RKSysEvent due(false);
        for (int i = 0; i < 50 && !quit; ++i) {
            uintptr_t cookie = 0;
            clock->AdviseTime(0, int64_t(i) * 1000000, &due, &cookie);
            while (!due.Wait(5))
                if (quit) {
                    clock->Unadvise(cookie);
                    return;
                }
            ++pushed;
        }
    });
    auto waitFor = [&](int count) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (pushed < count && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Nothing more may come.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return pushed.load();
    };
    // Samples 0..10 (0 to 1,000 ms) pass for a frame at 0.
    clock->SetTime(0);
    clock->AllowUntil(1000);
    EXPECT_EQ(waitFor(11), 11);
    clock->SetTime(2000);
    clock->AllowUntil(3000);
    EXPECT_EQ(waitFor(31), 31);
    quit = true;
    pusher.join();
    filter.SetClock(nullptr);
    clock->Release();
}

// A renderer's recheck, racing the driver, never takes the horizon back.
TEST(ReferenceClock, ARecheckNeverTakesTheHorizonBack)
{
    auto* clock = new RKReferenceClock;
    std::atomic<bool> done{false}, started{false};
    std::thread renderer([&] {
        started = true;
        while (!done.load())
            clock->Recheck();
    });
    while (!started.load())
        std::this_thread::yield();
    uint32_t lowered = 0;
    for (uint32_t t = 1; t <= 400000; ++t) {
        clock->AllowUntil(t * 10);
        if (clock->GetHorizon() < t * 10)
            ++lowered;
    }
    done = true;
    renderer.join();
    EXPECT_EQ(lowered, 0u);
    EXPECT_EQ(clock->GetHorizon(), 4000000u);
    clock->Release();
}

} // namespace
