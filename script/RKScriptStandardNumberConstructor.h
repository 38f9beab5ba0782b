#pragma once
// The Number constructor: converts (called) or wraps (with new) a number, and
// carries the numeric constants.
#include "script/RKScriptStandardConstructor.h"

class RKScriptStandardNumberConstructor : public RKScriptStandardConstructor {
public:
    RKScriptStandardNumberConstructor() = default;

    RKScriptStatus& Construct(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* arguments,
                              int32_t count, const RKScriptValue& thisValue) override;
    RKScriptStatus& Call(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* arguments,
                         int32_t count, const RKScriptValue& thisValue) override;
    void Initialise() override;
};
