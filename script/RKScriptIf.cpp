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
    RKScriptDumpChild(this, m_condition, level, "condition");
    RKScriptDumpChild(this, m_statement, level, "statement");
    RKScriptDumpChild(this, m_elseStatement, level, "else_statement");
}
