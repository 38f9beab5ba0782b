#include "platform/RKSysPaneTrace.h"

#include <atomic>
#include <cstdio>
#include <mutex>

#include "platform/RKSysEnvironment.h"

namespace RKSysPaneTraceImpl {
std::mutex g_lock;
bool g_read = false;
std::FILE* g_file = nullptr;
// Whether there is a file, once the setting is read: asked by every script
// session as it starts, without the lock.
std::atomic<bool> g_known{false};
std::atomic<bool> g_on{false};

void OpenLocked(const std::string& path)
{
    if (g_file)
        std::fclose(g_file);
    g_file = path.empty() ? nullptr : std::fopen(path.c_str(), "ab");
    g_on.store(g_file != nullptr, std::memory_order_relaxed);
}

void ReadSettingLocked()
{
    if (g_read)
        return;
    g_read = true;
    std::string path;
    if (RKSysGetEnvironmentVariable("RK_TRACE", path) && path != "0" && path != "1")
        OpenLocked(path);
    g_known.store(true, std::memory_order_release);
}
} // namespace RKSysPaneTraceImpl

void RKSysPaneTrace::Write(const char* pane, const char* text)
{
    std::lock_guard<std::mutex> guard(RKSysPaneTraceImpl::g_lock);
    RKSysPaneTraceImpl::ReadSettingLocked();
    if (!RKSysPaneTraceImpl::g_file || !text)
        return;
    if (pane && *pane)
        std::fprintf(RKSysPaneTraceImpl::g_file, "%s: %s", pane, text);
    else
        std::fputs(text, RKSysPaneTraceImpl::g_file);
    std::fflush(RKSysPaneTraceImpl::g_file);
}

void RKSysPaneTrace::SetFile(const std::string& path)
{
    std::lock_guard<std::mutex> guard(RKSysPaneTraceImpl::g_lock);
    RKSysPaneTraceImpl::g_read = true;
    RKSysPaneTraceImpl::OpenLocked(path);
    RKSysPaneTraceImpl::g_known.store(true, std::memory_order_release);
}

bool RKSysPaneTrace::IsOn()
{
    if (RKSysPaneTraceImpl::g_known.load(std::memory_order_acquire))
        return RKSysPaneTraceImpl::g_on.load(std::memory_order_relaxed);
    std::lock_guard<std::mutex> guard(RKSysPaneTraceImpl::g_lock);
    RKSysPaneTraceImpl::ReadSettingLocked();
    return RKSysPaneTraceImpl::g_file != nullptr;
}
