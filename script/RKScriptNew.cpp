#include "script/RKScriptNew.h"

#include "script/RKScriptExpressionList.h"
#include "script/RKScriptVisitor.h"

RKScriptNew::RKScriptNew(RKScriptExpression* constructor, RKScriptExpressionList* arguments)
    : m_constructor(constructor), m_arguments(arguments)
{
    AddChildDepth(constructor);
    AddChildDepth(arguments);
}

RKScriptNew::~RKScriptNew()
{
    RKScriptDeleteNode(m_constructor);
    RKScriptDeleteNode(m_arguments);
}

void RKScriptNew::Accept(RKScriptVisitor& visitor)
{
    visitor.VisitNew(this);
}

void RKScriptNew::Dump(int32_t level)
{
    RKScriptDebugLog(this, level, "New - (object, arguments)\n");
    if (m_constructor)
        m_constructor->Dump(level + 1);
    if (m_arguments)
        m_arguments->Dump(level + 1);
}
