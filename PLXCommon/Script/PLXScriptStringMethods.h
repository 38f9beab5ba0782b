#pragma once
// The text functions publications call on String ("left", "mid", "right",
// "toupper", "tolower", "length", "contains", "word", "format", "bool",
// "integer", "number", "string", "random"), and by bare name in text
// expressions. Characters are bytes; positions count from 1. Fewer
// arguments than a function needs give undefined.
#include "PLXCommon/Script/PLXScriptMethodEntry.h"

class RKScriptObject;

class PLXScriptStringMethods {
public:
    static const PLXScriptMethodEntry MethodTable[];
    // Stores a new function object for every row on the object (the
    // standard String constructor), replacing those of an earlier start.
    static void InstallOn(RKScriptObject* object);
};
