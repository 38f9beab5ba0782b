#pragma once
// The function object that wraps one native callback of a built-in object.
#include "script/RKScriptMethodTable.h"
#include "script/RKScriptObject.h"

class RKScriptBuiltInFunction : public RKScriptObject {
public:
    explicit RKScriptBuiltInFunction(RKScriptNativeMethod callback);

    int32_t GetObjectType() override;
    void DefaultValue(RKScriptValue& result, int32_t hint) override;
    RKScriptStatus& Call(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* arguments,
                         int32_t count, const RKScriptValue& thisValue) override;

    RKScriptNativeMethod GetCallback() const { return m_callback; }

private:
    RKScriptNativeMethod m_callback;
};
