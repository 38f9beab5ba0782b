#pragma once
// Runs one script function at once, outside any script thread (event
// handlers): a function that tries to wait gets error 1031 (1001 when it is
// not a script function); errors are reported and give undefined.
#include <cstdint>

class PLXScriptGlobalObject;
class RKScriptObject;
class RKScriptValue;

void PLXScriptCallFunction(RKScriptObject* function, RKScriptValue* arguments, int32_t count,
                           RKScriptObject* thisObject, PLXScriptGlobalObject* scope, RKScriptValue& result);
