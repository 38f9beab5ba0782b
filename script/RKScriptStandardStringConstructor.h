#pragma once
// The String constructor: converts (called) or wraps (with new) a string;
// fromCharCode builds a text from byte codes.
#include "script/RKScriptStandardConstructor.h"

class RKScriptStandardStringConstructor : public RKScriptStandardConstructor {
public:
    RKScriptStandardStringConstructor();

    RKScriptStatus& Construct(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* arguments,
                              int32_t count, const RKScriptValue& thisValue) override;
    RKScriptStatus& Call(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* arguments,
                         int32_t count, const RKScriptValue& thisValue) override;
    void Initialise() override;
};
