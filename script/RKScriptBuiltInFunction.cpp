#include "script/RKScriptBuiltInFunction.h"

RKScriptBuiltInFunction::RKScriptBuiltInFunction(RKScriptNativeMethod callback)
    : RKScriptObject(true), m_callback(callback)
{
}

int32_t RKScriptBuiltInFunction::GetObjectType()
{
    return 2053;
}

void RKScriptBuiltInFunction::DefaultValue(RKScriptValue& result, int32_t)
{
    result.SetString("[Function built-in]", -1);
}

RKScriptStatus& RKScriptBuiltInFunction::Call(RKScriptStatus& status, RKScriptExecutionContext* context,
                                              RKScriptValue* arguments, int32_t count,
                                              const RKScriptValue& thisValue)
{
    return m_callback(status, context, arguments, count, thisValue);
}
