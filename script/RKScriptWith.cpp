#include "script/RKScriptWith.h"

#include "script/RKScriptExpression.h"
#include "script/RKScriptVisitor.h"

RKScriptWith::RKScriptWith(RKScriptExpression* object, RKScriptStatement* statement)
    : m_object(object), m_statement(statement)
{
    AddChildDepth(object);
    AddChildDepth(statement);
}

RKScriptWith::~RKScriptWith()
{
    RKScriptDeleteNode(m_object);
    RKScriptDeleteNode(m_statement);
}

void RKScriptWith::Accept(RKScriptVisitor& visitor)
{
    visitor.VisitWith(this);
}

void RKScriptWith::Dump(int32_t level)
{
    RKScriptDebugLog(this, level, "RKScriptWith - (object, statement)\n");
    if (m_object)
        m_object->Dump(level + 1);
    if (m_statement)
        m_statement->Dump(level + 1);
}
