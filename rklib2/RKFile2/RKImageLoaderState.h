#pragma once
// The image loader's process-wide state: its hooks and its two flags.
// Loads run one at a time; a cancel may come from another thread.
#include <atomic>
#include <cstdint>

#include "rklib2/RKFile2/RKImageLoader.h"

struct RKImageLoaderState {
    static inline std::atomic<RKImageLoadStartHook> start{nullptr};
    static inline std::atomic<RKImageProgressProc> progress{nullptr};
    static inline std::atomic<RKImageLoadEndHook> end{nullptr};
    static inline std::atomic<uint8_t> inProgress{0};
    static inline std::atomic<uint8_t> cancel{0};
};
