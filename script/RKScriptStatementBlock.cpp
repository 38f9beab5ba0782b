#include "script/RKScriptStatementBlock.h"

#include "script/RKScriptStatementList.h"
#include "script/RKScriptVisitor.h"

RKScriptStatementBlock::RKScriptStatementBlock(RKScriptStatementList* list, int32_t ownsList)
    : m_list(list), m_ownsList(ownsList)
{
    AddChildDepth(list);
}

RKScriptStatementBlock::~RKScriptStatementBlock()
{
    if (m_ownsList)
        RKScriptDeleteNode(m_list);
}

void RKScriptStatementBlock::Accept(RKScriptVisitor& visitor)
{
    visitor.VisitStatementBlock(this);
}

void RKScriptStatementBlock::Dump(int32_t level)
{
    RKScriptDebugLog(this, level, "StatementBlock (statement list)\n");
    if (m_list)
        m_list->Dump(level + 1);
    else
        RKScriptDebugLog(this, level + 1, "NULL\n");
}
