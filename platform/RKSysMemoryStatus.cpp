#include "platform/RKSysMemoryStatus.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/sysinfo.h>
#include <time.h>
#include <unistd.h>

namespace {

std::atomic<RKSysMemorySource*> g_source{nullptr};
std::atomic<uint64_t> g_cachedFigure{0};
std::atomic<int64_t> g_cachedAt{-1};

int64_t MonotonicMs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

} // namespace

uint64_t RKSysParseMemAvailable(const char* text)
{
    if (!text)
        return 0;
    const char* p = std::strstr(text, "MemAvailable:");
    // The key must start a line.
    while (p && p != text && p[-1] != '\n')
        p = std::strstr(p + 1, "MemAvailable:");
    if (!p)
        return 0;
    p += std::strlen("MemAvailable:");
    char* end = nullptr;
    unsigned long long value = std::strtoull(p, &end, 10);
    if (end == p)
        return 0;
    while (*end == ' ' || *end == '\t')
        ++end;
    uint64_t unit = 1;
    if (std::strncmp(end, "kB", 2) == 0)
        unit = 1024;
    if (value > UINT64_MAX / unit)
        return UINT64_MAX;
    return uint64_t(value) * unit;
}

uint64_t RKSysReadAvailableMemory()
{
    int fd = open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        char text[8192];
        size_t used = 0;
        ssize_t got;
        while (used < sizeof text - 1 && (got = read(fd, text + used, sizeof text - 1 - used)) > 0)
            used += size_t(got);
        close(fd);
        text[used] = 0;
        if (uint64_t figure = RKSysParseMemAvailable(text))
            return figure;
    }
    struct sysinfo info;
    if (sysinfo(&info) != 0)
        return 0;
    uint64_t unit = info.mem_unit ? info.mem_unit : 1;
    return (uint64_t(info.freeram) + uint64_t(info.bufferram)) * unit;
}

uint64_t RKSysGetAvailableMemory()
{
    if (RKSysMemorySource* source = g_source.load(std::memory_order_acquire))
        return source->GetAvailableMemory();
    int64_t now = MonotonicMs();
    int64_t at = g_cachedAt.load(std::memory_order_acquire);
    if (at >= 0 && now - at < 50)
        return g_cachedFigure.load(std::memory_order_relaxed);
    uint64_t figure = RKSysReadAvailableMemory();
    g_cachedFigure.store(figure, std::memory_order_relaxed);
    g_cachedAt.store(now, std::memory_order_release);
    return figure;
}

void RKSysSetMemorySource(RKSysMemorySource* source)
{
    g_source.store(source, std::memory_order_release);
}
