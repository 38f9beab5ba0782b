#pragma once
// The generic access rights, the same for files and registry keys.
#include <cstdint>

enum : uint32_t {
    RK_GENERIC_ALL = 0x10000000u,
    RK_GENERIC_WRITE = 0x40000000u,
    RK_GENERIC_READ = 0x80000000u,
};
