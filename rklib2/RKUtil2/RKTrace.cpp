#include "rklib2/RKUtil2/RKTrace.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include "platform/RKSysDebug.h"
#include "platform/RKSysEnvironment.h"
#include "rklib2/RKUtil2/RKCriticalSection.h"

namespace {

// Named while the trace lock exists: null before static initialisation made
// it and after static destruction removed it, so late prints write nothing.
RKCriticalSection* g_traceLock = nullptr;

struct TraceLockHolder {
    RKCriticalSection lock;
    TraceLockHolder()
    {
        g_traceLock = &lock;
#if RKTRACE_ENABLED
        // Debug builds trace unless the environment turns it off.
        std::string value;
        if (!RKSysGetEnvironmentVariable("RK_TRACE", value))
            RKSysSetTracing(true);
#endif
    }
    ~TraceLockHolder() { g_traceLock = nullptr; }
};
TraceLockHolder g_traceLockHolder;

std::mutex g_captureLock;
std::shared_ptr<RKTraceCapture> g_capture;
std::atomic<bool> g_hasCapture{false};

std::shared_ptr<RKTraceCapture> GetCapture()
{
    if (!g_hasCapture.load(std::memory_order_acquire))
        return nullptr;
    std::lock_guard<std::mutex> lock(g_captureLock);
    return g_capture;
}

// Directory of this library's sources, taken from this file's own path:
// "<root>/rklib2/RKUtil2/RKTrace.cpp" gives "<root>/".
size_t RootLength()
{
    static const size_t length = [] {
        const char* self = __FILE__;
        const char* mark = std::strstr(self, "rklib2/RKUtil2/RKTrace.cpp");
        return mark ? static_cast<size_t>(mark - self) : size_t(0);
    }();
    return length;
}

void WriteLocked(const char* text)
{
    RKCriticalSection* lock = g_traceLock;
    if (!lock)
        return;
    RKCriticalSectionLock hold(*lock);
    RKSysOutputDebugString(text);
}

}

const char* RKTraceSourceFile(const char* path)
{
    if (!path)
        return "";
    size_t root = RootLength();
    if (root > 0 && std::strncmp(path, __FILE__, root) == 0)
        return path + root;
    return path;
}

void RKTrace(const char*, ...)
{
}

void RKTraceSite(const char* file, int line, const char* format, ...)
{
    auto capture = GetCapture();
    if (!RKTRACE_ENABLED && !capture)
        return;
    try {
        char buffer[1024];
        int n = std::snprintf(buffer, sizeof buffer, "%s(%d): ", RKTraceSourceFile(file), line);
        if (n < 0)
            return;
        size_t used = static_cast<size_t>(n) < sizeof buffer ? static_cast<size_t>(n) : sizeof buffer - 1;
        va_list args;
        va_start(args, format);
        std::vsnprintf(buffer + used, sizeof buffer - used, format, args);
        va_end(args);
        if (capture)
            (*capture)(buffer);
        if (RKTRACE_ENABLED)
            WriteLocked(buffer);
    } catch (...) {
    }
}

void RKDebugPrint(const char* format, ...)
{
    try {
        char buffer[1024];
        va_list args;
        va_start(args, format);
        int n = std::vsnprintf(buffer, sizeof buffer, format, args);
        va_end(args);
        if (n < 0)
            return;
        WriteLocked(buffer);
    } catch (...) {
    }
}

void RKDebugOutput(const char* text)
{
    try {
        WriteLocked(text);
    } catch (...) {
    }
}

void RKSetTraceCapture(RKTraceCapture capture)
{
    std::lock_guard<std::mutex> lock(g_captureLock);
    if (capture) {
        g_capture = std::make_shared<RKTraceCapture>(std::move(capture));
        g_hasCapture.store(true, std::memory_order_release);
    } else {
        g_capture.reset();
        g_hasCapture.store(false, std::memory_order_release);
    }
}
