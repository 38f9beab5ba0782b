#include "script/RKScriptSwitch.h"

#include "script/RKScriptCaseBlock.h"
#include "script/RKScriptExpression.h"
#include "script/RKScriptVisitor.h"

RKScriptSwitch::RKScriptSwitch(RKScriptExpression* discriminant, RKScriptCaseBlock* cases)
    : m_discriminant(discriminant), m_cases(cases)
{
    AddChildDepth(discriminant);
    AddChildDepth(cases);
}

RKScriptSwitch::~RKScriptSwitch()
{
    RKScriptDeleteNode(m_discriminant);
    RKScriptDeleteNode(m_cases);
}

void RKScriptSwitch::Accept(RKScriptVisitor& visitor)
{
    visitor.VisitSwitch(this);
}

void RKScriptSwitch::Dump(int32_t level)
{
    RKScriptDebugLog(this, level, "switch - (condition, caseBlock)\n");
    if (m_discriminant)
        m_discriminant->Dump(level + 1);
    else
        RKScriptDebugLog(this, level + 1, "condition = NULL; \n");
    if (m_cases)
        m_cases->Dump(level + 1);
    else
        RKScriptDebugLog(this, level + 1, "caseBlock = NULL; \n");
}
