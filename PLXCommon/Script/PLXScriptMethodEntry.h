#pragma once
// One row of a script class's static method table. A table ends with a row
// whose fields are all zero.
#include <cstdint>

#include "script/RKScriptMethodTable.h"

struct PLXScriptMethodEntry {
    // Script-visible name, case-sensitive; null ends the table.
    const char* name;
    RKScriptNativeMethod callback;
    // 1: may be called while a text expression is evaluated.
    uint8_t expressionSafe;
    // The documented operation's number; aliases share it, 0 or -1 for none.
    int32_t methodNumber;
};
