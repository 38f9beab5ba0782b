#include "script/RKScriptWhile.h"

#include "script/RKScriptExpression.h"
#include "script/RKScriptVisitor.h"

RKScriptWhile::RKScriptWhile(RKScriptExpression* condition, RKScriptStatement* statement)
    : m_condition(condition), m_statement(statement)
{
    AddChildDepth(condition);
    AddChildDepth(statement);
}

RKScriptWhile::~RKScriptWhile()
{
    RKScriptDeleteNode(m_condition);
    RKScriptDeleteNode(m_statement);
}

void RKScriptWhile::Accept(RKScriptVisitor& visitor)
{
    visitor.VisitWhile(this);
}

void RKScriptWhile::Dump(int32_t level)
{
    RKScriptDebugLog(this, level, "RKScriptWhile....  ( condition , statement)\n");
    if (m_condition)
        m_condition->Dump(level + 1);
    else
        RKScriptDebugLog(this, level + 1, "condition = NULL; \n");
    if (m_statement)
        m_statement->Dump(level + 1);
    else
        RKScriptDebugLog(this, level + 1, "statement = NULL; \n");
}
