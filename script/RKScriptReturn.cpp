#include "script/RKScriptReturn.h"

#include "script/RKScriptExpression.h"
#include "script/RKScriptVisitor.h"

RKScriptReturn::RKScriptReturn(RKScriptExpression* value) : m_value(value)
{
    AddChildDepth(value);
}

RKScriptReturn::~RKScriptReturn()
{
    RKScriptDeleteNode(m_value);
}

void RKScriptReturn::Accept(RKScriptVisitor& visitor)
{
    visitor.VisitReturn(this);
}

void RKScriptReturn::Dump(int32_t level)
{
    RKScriptDebugLog(this, level, "Return - (value)\n");
    if (m_value)
        m_value->Dump(level + 1);
    else
        RKScriptDebugLog(this, level + 1, "No value\n");
}
