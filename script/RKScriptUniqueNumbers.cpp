#include "script/RKScriptUniqueNumbers.h"

#include <atomic>

void RKScriptReserveNumbers(RKScriptNumberRun& run)
{
    constexpr uint64_t kRun = 1u << 16;
    static std::atomic<uint64_t> reserved{1};
    run.next = reserved.fetch_add(kRun, std::memory_order_relaxed);
    run.end = run.next + kRun;
}
