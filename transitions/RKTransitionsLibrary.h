#pragma once
// The transitions module: its class table and the module getter that
// start-up registers seventh.
#include "rklib2/RKUtil2/IRKLibraryEntryPoint.h"

const RKClassTableEntry* RKGetTransitionsLibraryClassTable();
IRKLibraryEntryPoint* RKGetTransitionsLibraryEntryPoint();
