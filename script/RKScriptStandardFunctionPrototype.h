#pragma once
// The Function prototype: the prototype of every standard constructor and of
// every script function object. Calling it does nothing; its toString turns a
// script function back into source text.
#include "script/RKScriptStandardPrototype.h"

class RKScriptStandardFunctionPrototype : public RKScriptStandardPrototype {
public:
    RKScriptStandardFunctionPrototype();

    int32_t GetObjectType() override;
    RKScriptStatus& Call(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* arguments,
                         int32_t count, const RKScriptValue& thisValue) override;
    void Initialise() override;
};
