#include "script/RKScriptIdentifierList.h"

#include "script/RKScriptIdentifier.h"
#include "script/RKScriptVisitor.h"

RKScriptIdentifierList::RKScriptIdentifierList(RKScriptIdentifier* first)
{
    Append(first);
}

RKScriptIdentifierList::~RKScriptIdentifierList()
{
    for (int32_t i = 0; i < m_elements.GetSize(); ++i)
        RKScriptDeleteNode(m_elements.GetAt(i));
}

void RKScriptIdentifierList::Accept(RKScriptVisitor& visitor)
{
    visitor.VisitIdentifierList(this);
}

void RKScriptIdentifierList::Dump(int32_t level)
{
    RKScriptDebugLog(this, level, "RKScriptIdentifierList, entries= %d\n", m_elements.GetSize());
    for (int32_t i = 0; i < m_elements.GetSize(); ++i)
        if (RKScriptIdentifier* element = m_elements.GetAt(i))
            element->Dump(level + 1);
}

void RKScriptIdentifierList::Append(RKScriptIdentifier* element)
{
    m_elements.Add(element);
    AddChildDepth(element);
}
