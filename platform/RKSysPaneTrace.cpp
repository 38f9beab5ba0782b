#include "platform/RKSysPaneTrace.h"

#include <cstdio>
#include <mutex>

#include "platform/RKSysEnvironment.h"

namespace RKSysPaneTraceImpl {
std::mutex g_lock;
bool g_read = false;
std::FILE* g_file = nullptr;

void OpenLocked(const std::string& path)
{
    if (g_file)
        std::fclose(g_file);
    g_file = path.empty() ? nullptr : std::fopen(path.c_str(), "ab");
}

void ReadSettingLocked()
{
    if (g_read)
        return;
    g_read = true;
    std::string path;
    if (RKSysGetEnvironmentVariable("RK_TRACE", path) && path != "0" && path != "1")
        OpenLocked(path);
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
}

bool RKSysPaneTrace::IsOn()
{
    std::lock_guard<std::mutex> guard(RKSysPaneTraceImpl::g_lock);
    RKSysPaneTraceImpl::ReadSettingLocked();
    return RKSysPaneTraceImpl::g_file != nullptr;
}
