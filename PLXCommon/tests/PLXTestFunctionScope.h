#pragma once
// A global scope whose prototype is the global function table alone: the
// functions as a page's scripts find them, with no page (requests carry
// null codes).
#include "PLXCommon/Script/PLXGlobalFunctions.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "PLXCommon/Script/PLXScriptPrototypeObject.h"

class PLXTestFunctionScope : public PLXScriptGlobalObject {
public:
    PLXTestFunctionScope() { Initialise(); }
    ~PLXTestFunctionScope() override { ClearProperties(); }
    RKScriptObject* GetPrototype() override { return &m_prototype; }

private:
    PLXScriptPrototypeObject m_prototype{PLXGlobalFunctions::GetMethodTable()};
};
