#pragma once
// Turns the authoring tool's expression notation into script syntax: a
// single "=" outside double quotes is an equality test ("a = 1" becomes
// "a == 1"; "==", ">=", "!=", "+=", "===" and the like stay), and line breaks
// outside quotes become spaces.
#include "rklib2/RKUtil2/RKString.h"

void PLXScriptPrepareExpressionSource(const char* source, RKString& result);
