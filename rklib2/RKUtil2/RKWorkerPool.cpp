#include "rklib2/RKUtil2/RKWorkerPool.h"

#include <algorithm>

RKWorkerPool& RKWorkerPool::Instance()
{
    static RKWorkerPool pool;
    return pool;
}

RKWorkerPool::RKWorkerPool(std::function<int()> processorCount) : m_readProcessors(std::move(processorCount))
{
    for (Slot& slot : m_slots) {
        slot.free = &m_free;
        slot.started = slot.thread.Start([this, &slot] { Work(slot); }, RKSysThread::PriorityAboveNormal);
        slot.threadId.store(slot.thread.GetId());
    }
}

RKWorkerPool::~RKWorkerPool()
{
    // Wake every worker with its quit flag set and wait for it to end, so no
    // thread outlives the pool (a job still running is finished first).
    for (Slot& slot : m_slots) {
        slot.quit.store(true);
        slot.start.Set();
    }
    for (Slot& slot : m_slots)
        slot.thread.Join();
}

void RKWorkerPool::Work(Slot& slot)
{
    for (;;) {
        slot.start.Wait();
        if (slot.quit.load())
            return;
        RKJobFunction function = slot.function;
        if (!function)
            continue;
        slot.function = nullptr;
        function(slot.userData, slot.argument);
        if (slot.done)
            slot.done->Set();
        slot.busy.store(false);
        slot.free->Set();
    }
}

void RKWorkerPool::ReadProcessorCount()
{
    int n = m_readProcessors ? m_readProcessors() : 1;
    if (n >= 1)
        m_processorCount.store(std::min(n, kSlots));
}

bool RKWorkerPool::IsWorkerThread() const
{
    uint32_t self = RKSysGetCurrentThreadId();
    for (const Slot& slot : m_slots)
        if (slot.threadId.load() == self)
            return true;
    return false;
}

bool RKWorkerPool::Submit(RKJobFunction function, void* userData, int32_t argument, RKSysEvent* done)
{
    if (m_calls.load() == 100) {
        m_calls.store(0);
        ReadProcessorCount();
    } else {
        m_calls.fetch_add(1);
    }
    // A job never waits for its own pool (every slot is checked, whatever the
    // processor count).
    if (IsWorkerThread())
        return false;
    int count = m_processorCount.load();
    if (count <= 1 || !function)
        return false;
    if (std::none_of(m_slots, m_slots + count, [](const Slot& s) { return s.started; }))
        return false;
    for (;;) {
        for (int i = 0; i < count; ++i) {
            Slot& slot = m_slots[i];
            if (!slot.started || slot.busy.load())
                continue;
            slot.function = function;
            slot.userData = userData;
            slot.argument = argument;
            slot.done = done;
            slot.busy.store(true);
            slot.start.Set();
            return true;
        }
        m_free.Wait();
    }
}

int32_t RKParallelJob::Run(RKJobFunction function, void* userData, int32_t argument)
{
    return Run(RKWorkerPool::Instance(), function, userData, argument);
}

int32_t RKParallelJob::Run(RKWorkerPool& pool, RKJobFunction function, void* userData, int32_t argument)
{
    Wait();
    if (pool.Submit(function, userData, argument, &m_done)) {
        m_pending = true;
        return 1;
    }
    return function ? function(userData, argument) : 0;
}

void RKParallelJob::Wait()
{
    if (m_pending)
        m_done.Wait();
    m_pending = false;
}
