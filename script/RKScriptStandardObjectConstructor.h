#pragma once
// The Object constructor: new Object(), Object(value).
#include "script/RKScriptStandardConstructor.h"

class RKScriptStandardObjectConstructor : public RKScriptStandardConstructor {
public:
    RKScriptStandardObjectConstructor() = default;

    RKScriptStatus& Construct(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* arguments,
                              int32_t count, const RKScriptValue& thisValue) override;
    RKScriptStatus& Call(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* arguments,
                         int32_t count, const RKScriptValue& thisValue) override;
    void Initialise() override;
};
