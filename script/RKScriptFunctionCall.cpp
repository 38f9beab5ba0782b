#include "script/RKScriptFunctionCall.h"

#include "script/RKScriptExpressionList.h"
#include "script/RKScriptVisitor.h"

RKScriptFunctionCall::RKScriptFunctionCall(RKScriptExpression* callee, RKScriptExpressionList* arguments)
    : m_callee(callee), m_arguments(arguments)
{
    AddChildDepth(callee);
    AddChildDepth(arguments);
}

RKScriptFunctionCall::~RKScriptFunctionCall()
{
    RKScriptDeleteNode(m_callee);
    RKScriptDeleteNode(m_arguments);
}

void RKScriptFunctionCall::Accept(RKScriptVisitor& visitor)
{
    visitor.VisitFunctionCall(this);
}

void RKScriptFunctionCall::Dump(int32_t level)
{
    RKScriptDebugLog(this, level, "FunctionCall - (name, params)\n");
    if (m_callee)
        m_callee->Dump(level + 1);
    if (m_arguments)
        m_arguments->Dump(level + 1);
}
