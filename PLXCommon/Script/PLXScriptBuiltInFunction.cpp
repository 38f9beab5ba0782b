#include "PLXCommon/Script/PLXScriptBuiltInFunction.h"

#include "PLXCommon/Script/PLXScriptExecutionContext.h"
#include "script/RKScriptRuntimeException.h"

PLXScriptBuiltInFunction::PLXScriptBuiltInFunction(RKScriptNativeMethod callback, uint8_t expressionSafe,
                                                   const RKString& name)
    : RKScriptBuiltInFunction(callback), m_expressionSafe(expressionSafe), m_name(name)
{
}

RKScriptStatus& PLXScriptBuiltInFunction::Call(RKScriptStatus& status, RKScriptExecutionContext* context,
                                               RKScriptValue* arguments, int32_t count,
                                               const RKScriptValue& thisValue)
{
    if (!m_expressionSafe && PLXScriptExecutionContext::IsRestrictedContext(context))
        throw new RKScriptRuntimeException(RKScriptErrorMethodNotAllowed, m_name.GetText());
    return RKScriptBuiltInFunction::Call(status, context, arguments, count, thisValue);
}
