#pragma once
// The Object prototype: the end of every prototype chain.
#include "script/RKScriptStandardPrototype.h"

class RKScriptStandardObjectPrototype : public RKScriptStandardPrototype {
public:
    RKScriptStandardObjectPrototype();

    RKScriptObject* GetPrototype() override;
    void Initialise() override;
};
