#include "script/RKScriptConditionalOperator.h"

#include "script/RKScriptVisitor.h"

RKScriptConditionalOperator::RKScriptConditionalOperator(RKScriptExpression* condition, RKScriptExpression* ifTrue,
                                                         RKScriptExpression* ifFalse)
    : m_condition(condition), m_ifTrue(ifTrue), m_ifFalse(ifFalse)
{
    AddChildDepth(condition);
    AddChildDepth(ifTrue);
    AddChildDepth(ifFalse);
}

RKScriptConditionalOperator::~RKScriptConditionalOperator()
{
    RKScriptDeleteNode(m_condition);
    RKScriptDeleteNode(m_ifTrue);
    RKScriptDeleteNode(m_ifFalse);
}

void RKScriptConditionalOperator::Accept(RKScriptVisitor& visitor)
{
    visitor.VisitConditionalOperator(this);
}

void RKScriptConditionalOperator::Dump(int32_t level)
{
    RKScriptDebugLog(this, level, "ConditionalOperator - (condition, true value, false value)\n");
    if (m_condition)
        m_condition->Dump(level + 1);
    if (m_ifTrue)
        m_ifTrue->Dump(level + 1);
    if (m_ifFalse)
        m_ifFalse->Dump(level + 1);
}
