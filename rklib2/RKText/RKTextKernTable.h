#pragma once
// One named kerning table: its name as given, its normalised key, which
// characters begin a pair (never cleared), and the pairs.
#include <cstdint>

#include "rklib2/RKText/RKTextKernPairMap.h"
#include "rklib2/RKUtil2/RKString.h"

struct RKTextKernTable {
    RKString name;
    RKString key;
    uint8_t firstCharacter[256] = {};
    RKTextKernPairMap pairs;
};
