#pragma once
// How much memory the machine can still give: the figure the resource
// budget is computed from. The machine's own answer comes from
// /proc/meminfo (MemAvailable), or sysinfo when that cannot be read; a
// test puts a source of its own in its place.
#include <cstdint>

class RKSysMemorySource {
public:
    virtual ~RKSysMemorySource() = default;
    // Bytes of memory available now.
    virtual uint64_t GetAvailableMemory() = 0;
};

// The machine's figure. Reading /proc costs a few microseconds, and callers
// ask before every allocation, so one reading serves for 50 ms.
uint64_t RKSysGetAvailableMemory();
// The figure straight from the system, without the 50 ms reuse: the
// MemAvailable line of the text, in bytes, or 0 when the text has none.
uint64_t RKSysParseMemAvailable(const char* meminfo);
uint64_t RKSysReadAvailableMemory();
// Replaces the machine's figure (null puts the machine back); not owned.
// Safe from any thread, but the source must outlive its use.
void RKSysSetMemorySource(RKSysMemorySource* source);
