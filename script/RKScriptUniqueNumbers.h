#pragma once
// Numbers unique across every thread of the process (stamps, epochs), taken
// without a shared write each time: a thread reserves a run of one shared
// count and hands its numbers out one by one.
#include <cstdint>

struct RKScriptNumberRun {
    uint64_t next = 0;
    uint64_t end = 0;
};

// Makes run the next unused run of the shared count.
void RKScriptReserveNumbers(RKScriptNumberRun& run);

[[gnu::always_inline]] inline uint64_t RKScriptNextNumber(RKScriptNumberRun& run)
{
    if (run.next == run.end) [[unlikely]]
        RKScriptReserveNumbers(run);
    return run.next++;
}
