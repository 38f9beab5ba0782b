#pragma once
// A small pool of worker threads (four slots) for slices of image work that
// can run side by side. Submitting answers false when the pool cannot take the
// slice (one usable processor, a call from one of its own workers); callers
// then run it themselves (RKParallelJob does).
#include <atomic>
#include <cstdint>
#include <functional>

#include "platform/RKSysEnvironment.h"
#include "platform/RKSysEvent.h"
#include "platform/RKSysThread.h"

// A job: user data and an argument; the result is used only when the job runs
// on the caller's thread.
using RKJobFunction = int32_t (*)(void* userData, int32_t argument);

class RKWorkerPool {
public:
    static constexpr int kSlots = 4;

    // The process's pool, made on first use and closed at exit (its workers
    // are joined then).
    static RKWorkerPool& Instance();

    // The usable-processor reader is a parameter for tests.
    explicit RKWorkerPool(std::function<int()> processorCount = RKSysGetProcessorCount);
    ~RKWorkerPool();
    RKWorkerPool(const RKWorkerPool&) = delete;
    RKWorkerPool& operator=(const RKWorkerPool&) = delete;

    // Every hundredth call re-reads the usable processors (so the count is 1
    // for the first hundred). True when a worker took the job; when all usable
    // workers are busy, waits for one to become free.
    bool Submit(RKJobFunction function, void* userData, int32_t argument, RKSysEvent* done);

    // The number of usable processors (1 to 4) taken from the reader now.
    void ReadProcessorCount();
    int GetProcessorCount() const { return m_processorCount.load(); }
    // Whether the calling thread is one of the pool's workers.
    bool IsWorkerThread() const;

private:
    struct Slot {
        RKJobFunction function = nullptr;
        void* userData = nullptr;
        int32_t argument = 0;
        RKSysThread thread;
        std::atomic<uint32_t> threadId{0};
        RKSysEvent start{false};
        RKSysEvent* done = nullptr;
        RKSysEvent* free = nullptr;
        std::atomic<bool> busy{false};
        std::atomic<bool> quit{false};
        bool started = false;
    };

    void Work(Slot& slot);

    std::function<int()> m_readProcessors;
    std::atomic<int> m_processorCount{1};
    std::atomic<int> m_calls{0};
    RKSysEvent m_free{false};
    Slot m_slots[kSlots];
};

// One slice of work: Run hands it to the pool, or runs it at once when the
// pool cannot take it; Wait waits for a handed-over run to end.
class RKParallelJob {
public:
    RKParallelJob() = default;
    ~RKParallelJob() { Wait(); }
    RKParallelJob(const RKParallelJob&) = delete;
    RKParallelJob& operator=(const RKParallelJob&) = delete;

    // First waits for this job's previous run. True (1) when the pool took the
    // job; otherwise the function's own result.
    int32_t Run(RKJobFunction function, void* userData, int32_t argument);
    // The same on a pool other than the process's.
    int32_t Run(RKWorkerPool& pool, RKJobFunction function, void* userData, int32_t argument);
    void Wait();
    bool IsPending() const { return m_pending; }

private:
    RKSysEvent m_done{false};
    bool m_pending = false;
};
