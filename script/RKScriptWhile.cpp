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
    RKScriptDumpChild(this, m_condition, level, "condition");
    RKScriptDumpChild(this, m_statement, level, "statement");
}
