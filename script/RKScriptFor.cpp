#include "script/RKScriptFor.h"

#include "script/RKScriptExpression.h"
#include "script/RKScriptExpressionList.h"
#include "script/RKScriptVisitor.h"

RKScriptFor::RKScriptFor(RKScriptExpression* initial, RKScriptExpression* increment, RKScriptExpression* condition,
                         RKScriptStatement* statement)
    : m_initial(initial), m_increment(increment), m_condition(condition), m_statement(statement)
{
    AddChildDepth(initial);
    AddChildDepth(increment);
    AddChildDepth(condition);
    AddChildDepth(statement);
}

RKScriptFor::RKScriptFor(RKScriptExpressionList* declarations, RKScriptExpression* increment,
                         RKScriptExpression* condition, RKScriptStatement* statement)
    : m_declarations(declarations), m_increment(increment), m_condition(condition), m_statement(statement)
{
    AddChildDepth(declarations);
    AddChildDepth(increment);
    AddChildDepth(condition);
    AddChildDepth(statement);
}

RKScriptFor::~RKScriptFor()
{
    RKScriptDeleteNode(m_initial);
    RKScriptDeleteNode(m_declarations);
    RKScriptDeleteNode(m_increment);
    RKScriptDeleteNode(m_condition);
    RKScriptDeleteNode(m_statement);
}

void RKScriptFor::Accept(RKScriptVisitor& visitor)
{
    visitor.VisitFor(this);
}

void RKScriptFor::Dump(int32_t level)
{
    RKScriptDebugLog(this, level, "RKScriptFor....  ( init, condition , iterator, statement)\n");
    RKScriptDumpChild(this, m_initial, level, "init");
    RKScriptDumpChild(this, m_condition, level, "condition");
    RKScriptDumpChild(this, m_increment, level, "iterator");
    RKScriptDumpChild(this, m_statement, level, "statement");
}
