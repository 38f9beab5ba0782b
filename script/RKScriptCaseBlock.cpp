#include "script/RKScriptCaseBlock.h"

#include "script/RKScriptCase.h"
#include "script/RKScriptVisitor.h"

RKScriptCaseBlock::RKScriptCaseBlock(RKScriptCase* first)
{
    Append(first);
}

RKScriptCaseBlock::~RKScriptCaseBlock()
{
    for (RKScriptCase* element : m_cases)
        RKScriptDeleteNode(element);
}

void RKScriptCaseBlock::Accept(RKScriptVisitor& visitor)
{
    visitor.VisitCaseBlock(this);
}

void RKScriptCaseBlock::Dump(int32_t)
{
}

void RKScriptCaseBlock::Append(RKScriptCase* element)
{
    m_cases.push_back(element);
    AddChildDepth(element);
}
