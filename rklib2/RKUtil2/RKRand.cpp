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

namespace {

// The state count steps on: each step is x * a + c, so count of them are
// x * A + C, with A and C built by squaring the one-step map.
uint32_t Jump(uint32_t state, uint32_t count)
{
    uint32_t a = 214013u, c = 2531011u; // one step, then two, four...
    uint32_t totalA = 1u, totalC = 0u;
    while (count) {
        if (count & 1u) {
            totalA *= a;
            totalC = totalC * a + c;
        }
        c = c * a + c;
        a *= a;
        count >>= 1;
    }
    return state * totalA + totalC;
}

} // namespace

uint32_t RKRandSkip(int32_t count)
{
    uint32_t state = g_state.load(std::memory_order_relaxed);
    if (count <= 0)
        return state;
    while (!g_state.compare_exchange_weak(state, Jump(state, uint32_t(count)), std::memory_order_relaxed)) {
    }
    return state;
}

void RKRandFillFrom(uint32_t& state, int32_t* values, int32_t count)
{
    if (!values || count <= 0)
        return;
    uint32_t next = state;
    for (int32_t i = 0; i < count; ++i) {
        next = next * 214013u + 2531011u;
        values[i] = static_cast<int32_t>((next >> 16) & 0x7FFF);
    }
    state = next;
}
