#pragma once
// The Array constructor: new Array(), new Array(length), new Array(a, b, ...);
// called as a function it does the same.
#include "script/RKScriptStandardConstructor.h"

class RKScriptStandardArrayConstructor : public RKScriptStandardConstructor {
public:
    RKScriptStandardArrayConstructor() = default;

    RKScriptStatus& Construct(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* arguments,
                              int32_t count, const RKScriptValue& thisValue) override;
    RKScriptStatus& Call(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* arguments,
                         int32_t count, const RKScriptValue& thisValue) override;
    void Initialise() override;
};
