#pragma once
// The text library's module: its class table and module getter.
#include "rklib2/RKUtil2/IRKLibraryEntryPoint.h"

IRKLibraryEntryPoint* RKGetTextLibraryEntryPoint();
