#include "script/RKScriptCase.h"

#include "script/RKScriptExpression.h"
#include "script/RKScriptStatementBlock.h"
#include "script/RKScriptStatementList.h"
#include "script/RKScriptVisitor.h"

RKScriptCase::RKScriptCase(RKScriptExpression* expression, RKScriptStatementList* statements)
    : m_expression(expression), m_body(nullptr)
{
    // On failure the caller still owns the expression and the list.
    m_body = new RKScriptStatementBlock(statements, 1);
    AddChildDepth(expression);
    AddChildDepth(m_body);
}

RKScriptCase::~RKScriptCase()
{
    RKScriptDeleteNode(m_expression);
    RKScriptDeleteNode(m_body);
}

void RKScriptCase::Accept(RKScriptVisitor& visitor)
{
    visitor.VisitCase(this);
}

void RKScriptCase::Dump(int32_t)
{
}
