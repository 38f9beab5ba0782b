#include "rklib2/RKUtil2/RKRand.h"

#include <atomic>

namespace {

std::atomic<uint32_t> g_state{1};

}

void RKSRand(uint32_t seed)
{
    g_state.store(seed, std::memory_order_relaxed);
}

int32_t RKRand()
{
    uint32_t state = g_state.load(std::memory_order_relaxed);
    uint32_t next;
    do {
        next = state * 214013u + 2531011u;
    } while (!g_state.compare_exchange_weak(state, next, std::memory_order_relaxed));
    return static_cast<int32_t>((next >> 16) & 0x7FFF);
}

void RKRandFill(int32_t* values, int32_t count)
{
    if (!values || count <= 0)
        return;
    uint32_t state = g_state.load(std::memory_order_relaxed);
    uint32_t next;
    do {
        next = state;
        for (int32_t i = 0; i < count; ++i) {
            next = next * 214013u + 2531011u;
            values[i] = static_cast<int32_t>((next >> 16) & 0x7FFF);
        }
    } while (!g_state.compare_exchange_weak(state, next, std::memory_order_relaxed));
}
