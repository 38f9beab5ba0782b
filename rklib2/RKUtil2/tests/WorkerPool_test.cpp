#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>
#include <vector>

#include "platform/RKSysThread.h"
#include "rklib2/RKUtil2/RKWorkerPool.h"

namespace {

struct Probe {
    std::atomic<int> calls{0};
    std::atomic<uint32_t> thread{0};
};

int32_t Record(void* data, int32_t argument)
{
    auto* p = static_cast<Probe*>(data);
    p->thread.store(RKSysGetCurrentThreadId());
    p->calls.fetch_add(1);
    return argument * 2;
}

// Holds the job until released, so tests can keep workers busy.
struct Gate {
    RKSysEvent open{true};
    std::atomic<int> entered{0};
    std::atomic<int> finished{0};
};

int32_t Hold(void* data, int32_t)
{
    auto* g = static_cast<Gate*>(data);
    g->entered.fetch_add(1);
    g->open.Wait();
    g->finished.fetch_add(1);
    return 0;
}

TEST(WorkerPool, OneProcessorRunsEveryJobInline)
{
    RKWorkerPool pool([] { return 1; });
    for (int i = 0; i < 250; ++i) {
        Probe probe;
        RKParallelJob job;
        EXPECT_EQ(job.Run(pool, Record, &probe, 21), 42) << "the function's own result";
        EXPECT_FALSE(job.IsPending());
        job.Wait(); // returns at once
        EXPECT_EQ(probe.thread.load(), RKSysGetCurrentThreadId());
    }
}

TEST(WorkerPool, TheFirstHundredSubmissionsRunInline)
{
    RKWorkerPool pool([] { return 4; });
    Probe probe;
    for (int i = 0; i < 100; ++i) {
        RKParallelJob job;
        EXPECT_EQ(job.Run(pool, Record, &probe, 1), 2) << i;
    }
    EXPECT_EQ(pool.GetProcessorCount(), 1);
    RKParallelJob job;
    EXPECT_EQ(job.Run(pool, Record, &probe, 1), 1) << "the 101st reads the processors and goes to a worker";
    job.Wait();
    EXPECT_EQ(pool.GetProcessorCount(), 4);
    EXPECT_NE(probe.thread.load(), RKSysGetCurrentThreadId());
    EXPECT_EQ(probe.calls.load(), 101);
}

TEST(WorkerPool, FifthJobWaitsForAFreeWorker)
{
    RKWorkerPool pool([] { return 8; });
    pool.ReadProcessorCount();
    EXPECT_EQ(pool.GetProcessorCount(), 4) << "at most four workers";
    Gate gate;
    RKParallelJob jobs[4];
    for (auto& j : jobs)
        ASSERT_EQ(j.Run(pool, Hold, &gate, 0), 1);
    while (gate.entered.load() < 4)
        std::this_thread::yield();

    std::atomic<bool> submitting{false}, fifthTaken{false};
    Probe probe;
    RKParallelJob fifth;
    std::thread submitter([&] {
        submitting.store(true);
        fifth.Run(pool, Record, &probe, 0);
        fifthTaken.store(true);
    });
    // Only once the submitter is at the pool does its not coming back tell.
    while (!submitting.load())
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(fifthTaken.load()) << "all four workers are busy";
    EXPECT_EQ(probe.calls.load(), 0);
    gate.open.Set();
    submitter.join();
    EXPECT_TRUE(fifthTaken.load());
    fifth.Wait();
    for (auto& j : jobs)
        j.Wait();
    EXPECT_EQ(gate.finished.load(), 4);
    EXPECT_EQ(probe.calls.load(), 1);
}

int32_t Nested(void* data, int32_t)
{
    auto* pool = static_cast<RKWorkerPool*>(data);
    Probe probe;
    RKParallelJob inner;
    int32_t r = inner.Run(*pool, Record, &probe, 5);
    // Inline on this worker: the result is the function's, on this thread.
    return (r == 10 && probe.thread.load() == RKSysGetCurrentThreadId()) ? 1 : -1;
}

struct NestedProbe {
    RKWorkerPool* pool;
    std::atomic<int32_t> result{0};
};

int32_t NestedOuter(void* data, int32_t)
{
    auto* n = static_cast<NestedProbe*>(data);
    n->result.store(Nested(n->pool, 0));
    return 0;
}

TEST(WorkerPool, AJobSubmittedFromAJobRunsInline)
{
    RKWorkerPool pool([] { return 4; });
    pool.ReadProcessorCount();
    NestedProbe n{&pool};
    RKParallelJob outer;
    ASSERT_EQ(outer.Run(pool, NestedOuter, &n, 0), 1);
    outer.Wait();
    EXPECT_EQ(n.result.load(), 1);
}

TEST(WorkerPool, RunningAgainFirstWaitsForThePreviousRun)
{
    RKWorkerPool pool([] { return 2; });
    pool.ReadProcessorCount();
    Gate gate;
    RKParallelJob job;
    ASSERT_EQ(job.Run(pool, Hold, &gate, 0), 1);
    std::atomic<bool> starting{false}, second{false};
    std::thread t([&] {
        starting.store(true);
        job.Run(pool, Hold, &gate, 0);
        second.store(true);
    });
    while (!starting.load())
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(second.load()) << "waits for the pending run";
    EXPECT_EQ(gate.entered.load(), 1);
    gate.open.Set();
    t.join();
    job.Wait();
    EXPECT_EQ(gate.finished.load(), 2);
}

TEST(WorkerPool, ManyJobsAllRunOnceAndThePoolJoinsAtTheEnd)
{
    {
        RKWorkerPool pool([] { return 4; });
        pool.ReadProcessorCount();
        std::vector<Probe> probes(200);
        std::vector<RKParallelJob> jobs(200);
        for (int i = 0; i < 200; ++i)
            jobs[i].Run(pool, Record, &probes[i], i);
        for (auto& j : jobs)
            j.Wait();
        std::set<uint32_t> threads;
        for (auto& p : probes) {
            EXPECT_EQ(p.calls.load(), 1);
            threads.insert(p.thread.load());
        }
        EXPECT_LE(threads.size(), 5u);
    } // the destructor joins the four workers; a hang here would fail the run
    SUCCEED();
}

} // namespace
