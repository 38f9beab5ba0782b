#include "script/RKScriptConstant.h"

#include "script/RKScriptVisitor.h"

void RKScriptConstant::Accept(RKScriptVisitor& visitor)
{
    visitor.VisitConstant(this);
}

void RKScriptConstant::Dump(int32_t level)
{
    RKString text;
    m_value.ToString(text);
    RKScriptDebugLog(this, level, "Constant - value = %s\n", text.GetText());
}

RKScriptStatus& RKScriptConstant::Evaluate(RKScriptStatus& status, RKScriptValue& result, RKScriptExecutionContext*)
{
    result.Assign(m_value);
    status.Set(RKScriptStatusNormal);
    return status;
}
