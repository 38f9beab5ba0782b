#pragma once
// The Boolean constructor: converts (called) or wraps (with new) a boolean.
#include "script/RKScriptStandardConstructor.h"

class RKScriptStandardBooleanConstructor : public RKScriptStandardConstructor {
public:
    RKScriptStandardBooleanConstructor() = default;

    RKScriptStatus& Construct(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* arguments,
                              int32_t count, const RKScriptValue& thisValue) override;
    RKScriptStatus& Call(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* arguments,
                         int32_t count, const RKScriptValue& thisValue) override;
    void Initialise() override;
};
