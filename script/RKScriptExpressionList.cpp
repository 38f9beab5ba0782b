#include "script/RKScriptExpressionList.h"

#include "script/RKScriptExpression.h"
#include "script/RKScriptVisitor.h"

RKScriptExpressionList::RKScriptExpressionList(RKScriptExpression* first)
{
    Append(first);
}

RKScriptExpressionList::~RKScriptExpressionList()
{
    for (int32_t i = 0; i < m_elements.GetSize(); ++i)
        RKScriptDeleteNode(m_elements.GetAt(i));
}

void RKScriptExpressionList::Accept(RKScriptVisitor& visitor)
{
    visitor.VisitExpressionList(this);
}

void RKScriptExpressionList::Dump(int32_t level)
{
    RKScriptDebugLog(this, level, "RKScriptExpressionList - entries: %d\n", m_elements.GetSize());
    for (int32_t i = 0; i < m_elements.GetSize(); ++i)
        if (RKScriptExpression* element = m_elements.GetAt(i))
            element->Dump(level + 1);
}

void RKScriptExpressionList::Append(RKScriptExpression* element)
{
    m_elements.Add(element);
    AddChildDepth(element);
}
