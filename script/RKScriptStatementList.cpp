#include "script/RKScriptStatementList.h"

#include "script/RKScriptStatement.h"
#include "script/RKScriptVisitor.h"

RKScriptStatementList::RKScriptStatementList(RKScriptStatement* first)
{
    Append(first);
}

RKScriptStatementList::~RKScriptStatementList()
{
    for (int32_t i = 0; i < m_elements.GetSize(); ++i)
        RKScriptDeleteNode(m_elements.GetAt(i));
}

void RKScriptStatementList::Accept(RKScriptVisitor& visitor)
{
    visitor.VisitStatementList(this);
}

void RKScriptStatementList::Dump(int32_t level)
{
    RKScriptDebugLog(this, level, "StatementList, entries= %d\n", m_elements.GetSize());
    for (int32_t i = 0; i < m_elements.GetSize(); ++i)
        if (RKScriptStatement* element = m_elements.GetAt(i))
            element->Dump(level + 1);
}

void RKScriptStatementList::Append(RKScriptStatement* element)
{
    m_elements.Add(element);
    AddChildDepth(element);
}

void RKScriptStatementList::Truncate(int32_t count)
{
    if (count < 0)
        count = 0;
    if (count >= m_elements.GetSize())
        return;
    RKScriptGrowingArray<RKScriptStatement*> kept;
    for (int32_t i = 0; i < count; ++i)
        kept.Add(m_elements.GetAt(i));
    for (int32_t i = count; i < m_elements.GetSize(); ++i)
        RKScriptDeleteNode(m_elements.GetAt(i));
    m_elements = kept;
}
