#pragma once
// Base of the instances of the standard families: a plain script object,
// registered in the object table when constructed.
#include "script/RKScriptObject.h"

class RKScriptStandardInstance : public RKScriptObject {
public:
    RKScriptStandardInstance() : RKScriptObject(true) {}
};
