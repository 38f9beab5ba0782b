#include "script/RKScriptIf.h"

#include "script/RKScriptExpression.h"
#include "script/RKScriptVisitor.h"

RKScriptIf::RKScriptIf(RKScriptExpression* condition, RKScriptStatement* statement, RKScriptStatement* elseStatement)
    : m_condition(condition), m_statement(statement), m_elseStatement(elseStatement)
{
    AddChildDepth(condition);
    AddChildDepth(statement);
    AddChildDepth(elseStatement);
}

RKScriptIf::~RKScriptIf()
{
    RKScriptDeleteNode(m_condition);
    RKScriptDeleteNode(m_statement);
    RKScriptDeleteNode(m_elseStatement);
}

void RKScriptIf::Accept(RKScriptVisitor& visitor)
{
    visitor.VisitIf(this);
}

void RKScriptIf::Dump(int32_t level)
{
    RKScriptDebugLog(this, level, "If - (condition, statement, else_statement)\n");
    if (m_condition)
        m_condition->Dump(level + 1);
    else
        RKScriptDebugLog(this, level + 1, "condition = NULL; \n");
    if (m_statement)
        m_statement->Dump(level + 1);
    else
        RKScriptDebugLog(this, level + 1, "statement = NULL; \n");
    if (m_elseStatement)
        m_elseStatement->Dump(level + 1);
    else
        RKScriptDebugLog(this, level + 1, "else_statement = NULL; \n");
}
