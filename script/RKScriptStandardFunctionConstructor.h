#pragma once
// The Function constructor: builds a script function from a parameter list
// and a body given as texts; called as a function it does the same.
#include "script/RKScriptStandardConstructor.h"

class RKScriptStandardFunctionConstructor : public RKScriptStandardConstructor {
public:
    RKScriptStandardFunctionConstructor() = default;

    RKScriptStatus& Construct(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* arguments,
                              int32_t count, const RKScriptValue& thisValue) override;
    RKScriptStatus& Call(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* arguments,
                         int32_t count, const RKScriptValue& thisValue) override;
    void Initialise() override;

    // "function anonymous (<parameters>)\n{\n<body>\n}\n" with the arguments
    // converted to strings in place: all but the last are the parameters
    // (joined by ","), the last is the body.
    static RKString BuildSource(RKScriptValue* arguments, int32_t count);
};
