#pragma once
// The drawing module: its class table and the module getter that start-up
// registers third.
#include "rklib2/RKUtil2/IRKLibraryEntryPoint.h"

const RKClassTableEntry* RKGetDrawLibraryClassTable();
IRKLibraryEntryPoint* RKGetDrawLibraryEntryPoint();
