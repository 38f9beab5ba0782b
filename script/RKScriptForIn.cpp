#include "script/RKScriptForIn.h"

#include "script/RKScriptExpression.h"
#include "script/RKScriptVisitor.h"

RKScriptForIn::RKScriptForIn(RKScriptExpression* variable, RKScriptExpression* object, RKScriptStatement* statement,
                             uint8_t declared)
    : m_variable(variable), m_object(object), m_statement(statement), m_declared(declared)
{
    AddChildDepth(variable);
    AddChildDepth(object);
    AddChildDepth(statement);
}

RKScriptForIn::~RKScriptForIn()
{
    RKScriptDeleteNode(m_variable);
    RKScriptDeleteNode(m_object);
    RKScriptDeleteNode(m_statement);
}

void RKScriptForIn::Accept(RKScriptVisitor& visitor)
{
    visitor.VisitForIn(this);
}

void RKScriptForIn::Dump(int32_t level)
{
    RKScriptDebugLog(this, level, "ForIn - (variable, expression, statement)\n");
    if (m_variable)
        m_variable->Dump(level + 1);
    if (m_object)
        m_object->Dump(level + 1);
    if (m_statement)
        m_statement->Dump(level + 1);
}
