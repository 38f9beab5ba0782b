#include "script/RKScriptVar.h"

#include "script/RKScriptExpressionList.h"
#include "script/RKScriptVisitor.h"

RKScriptVar::RKScriptVar(RKScriptExpressionList* declarations) : m_declarations(declarations)
{
    AddChildDepth(declarations);
}

RKScriptVar::~RKScriptVar()
{
    RKScriptDeleteNode(m_declarations);
}

void RKScriptVar::Accept(RKScriptVisitor& visitor)
{
    visitor.VisitVar(this);
}

void RKScriptVar::Dump(int32_t level)
{
    RKScriptDebugLog(this, level, "Var\n");
    if (m_declarations)
        m_declarations->Dump(level + 1);
}
