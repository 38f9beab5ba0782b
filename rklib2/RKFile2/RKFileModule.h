#pragma once
// The file module: the class table through which the file classes are made
// by class id, and its module getter, which the player registers with its
// application object.
#include <cstdint>

#include "rklib2/RKUtil2/IRKLibraryEntryPoint.h"

// The first call makes the module's entry point, every later call adds a
// reference to the same one; each answers it with that reference.
IRKLibraryEntryPoint* RKFileModuleGetter();

// Pairs in the file module's class table.
int32_t RKFileModuleClassCount();
