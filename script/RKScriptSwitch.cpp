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
    RKScriptDumpChild(this, m_discriminant, level, "condition");
    RKScriptDumpChild(this, m_cases, level, "caseBlock");
}
