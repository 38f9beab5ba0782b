#pragma once
// The function object of one method of a class prototype. It refuses to run
// during a restricted evaluation unless the method is marked safe for it.
#include <cstdint>

#include "rklib2/RKUtil2/RKString.h"
#include "script/RKScriptBuiltInFunction.h"

class PLXScriptBuiltInFunction : public RKScriptBuiltInFunction {
public:
    PLXScriptBuiltInFunction(RKScriptNativeMethod callback, uint8_t expressionSafe, const RKString& name);

    RKScriptStatus& Call(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* arguments,
                         int32_t count, const RKScriptValue& thisValue) override;

    uint8_t GetExpressionSafe() const { return m_expressionSafe; }
    const RKString& GetName() const { return m_name; }

private:
    uint8_t m_expressionSafe;
    RKString m_name;
};
