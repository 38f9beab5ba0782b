#pragma once
// One implementation of a dispatched routine: its name, the feature bits it
// needs (0 for the portable form) and its entry. Tests run every form the
// processor can run against the portable one; benchmarks time them side by side.
#include <cstdint>

template <class Function>
struct RKRoutineForm {
    const char* name;
    uint32_t features;
    Function function;

    bool RunsOn(uint32_t featureWord) const { return (featureWord & features) == features; }
};
