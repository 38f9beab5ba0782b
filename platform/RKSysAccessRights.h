#pragma once
// The generic access rights shared by files and registry keys.
#include <cstdint>

constexpr uint32_t RK_GENERIC_READ = 0x80000000u;
constexpr uint32_t RK_GENERIC_WRITE = 0x40000000u;
