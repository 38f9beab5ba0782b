#pragma once
// The bound of every wait of a real-window test, in milliseconds: the
// build's RK_XVFB_BOUND seconds (longer under the sanitizers), one minute
// when the test runs without it.
#include <cstdint>
#include <cstdlib>

inline uint32_t RKTestXvfbBoundMs()
{
    const char* text = std::getenv("RK_XVFB_BOUND");
    const long seconds = text ? std::strtol(text, nullptr, 10) : 0;
    return uint32_t(seconds > 0 ? seconds : 60) * 1000u;
}
