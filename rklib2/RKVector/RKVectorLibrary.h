#pragma once
// The vector library's module: its class table and the module getter that
// start-up registers fourth.
#include "rklib2/RKUtil2/IRKLibraryEntryPoint.h"

// The class table, ended by a null pair. Rows come with their classes.
const RKClassTableEntry* RKGetVectorLibraryClassTable();

// The first call makes the entry point over the table; every call answers
// it with one reference for the caller.
IRKLibraryEntryPoint* RKGetVectorLibraryEntryPoint();
