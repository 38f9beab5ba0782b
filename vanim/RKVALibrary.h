#pragma once
// The vector-animation module: its class table of thirteen classes and the
// module getter that start-up registers tenth.
#include "rklib2/RKUtil2/IRKLibraryEntryPoint.h"

const RKClassTableEntry* RKGetVALibraryClassTable();
IRKLibraryEntryPoint* RKGetVALibraryEntryPoint();
