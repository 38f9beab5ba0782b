#include "platform/RKSysThread.h"

#include "platform/RKSysClock.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <pthread.h>

#include <cerrno>

#include "platform/RKSysEvent.h"

namespace {
thread_local uint32_t t_threadId = 0;

// A forked child's only thread is a new kernel thread with an id of its own:
// the id cached from the parent thread must go.
[[maybe_unused]] const int g_forkHook = pthread_atfork(nullptr, nullptr, [] { t_threadId = 0; });
}

uint32_t RKSysGetCurrentThreadId()
{
    if (t_threadId == 0)
        t_threadId = static_cast<uint32_t>(::syscall(SYS_gettid));
    return t_threadId;
}

void RKSysSleep(uint32_t milliseconds)
{
    if (RKSysVirtualSleep(milliseconds))
        return;
    if (milliseconds == 0) {
        sched_yield();
        return;
    }
    timespec ts{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) == -1 && errno == EINTR) {
    }
}

RKSysThread::~RKSysThread()
{
    // A thread may own (and so destroy) its own RKSysThread: it cannot wait
    // for itself, and a joinable std::thread must not be destroyed.
    if (m_thread.joinable() && m_thread.get_id() == std::this_thread::get_id())
        m_thread.detach();
    else
        Join();
}

bool RKSysThread::Start(std::function<void()> body, Priority priority)
{
    if (m_thread.joinable())
        return false;
    RKSysEvent started(true);
    try {
        m_thread = std::thread([this, &started, priority, body = std::move(body)]() mutable {
            m_id.store(RKSysGetCurrentThreadId());
            if (priority == PriorityAboveNormal) {
                // Best effort: raising priority needs rights we may not have.
                setpriority(PRIO_PROCESS, static_cast<id_t>(RKSysGetCurrentThreadId()), -5);
            }
            started.Set();
            body();
        });
    } catch (...) {
        return false;
    }
    started.Wait();
    return true;
}

void RKSysThread::Join()
{
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}
