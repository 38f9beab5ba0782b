#include "script/RKScriptVisitor.h"

#include <vector>

#include "script/RKScriptTree.h"

namespace {
void Visit(RKScriptTreeElement* element, RKScriptVisitor& visitor)
{
    if (element)
        element->Accept(visitor);
}
}

void RKScriptVisitor::VisitExpressionList(RKScriptExpressionList* node)
{
    for (int32_t i = 0; i < node->GetCount(); ++i)
        Visit(node->GetAt(i), *this);
}

void RKScriptVisitor::VisitIdentifierList(RKScriptIdentifierList* node)
{
    for (int32_t i = 0; i < node->GetCount(); ++i)
        Visit(node->GetAt(i), *this);
}

void RKScriptVisitor::VisitStatementList(RKScriptStatementList* node)
{
    for (int32_t i = 0; i < node->GetCount(); ++i)
        Visit(node->GetAt(i), *this);
}

void RKScriptVisitor::VisitFunctionDefinition(RKScriptFunctionDefinition* node)
{
    Visit(node->GetNameIdentifier(), *this);
    Visit(node->GetParameters(), *this);
    Visit(node->GetBody(), *this);
}

void RKScriptVisitor::VisitBreak(RKScriptBreak*)
{
}

void RKScriptVisitor::VisitContinue(RKScriptContinue*)
{
}

void RKScriptVisitor::VisitEmptyStatement(RKScriptEmptyStatement*)
{
}

void RKScriptVisitor::VisitFor(RKScriptFor* node)
{
    Visit(node->GetInitial(), *this);
    Visit(node->GetDeclarations(), *this);
    Visit(node->GetCondition(), *this);
    Visit(node->GetIncrement(), *this);
    Visit(node->GetStatement(), *this);
}

void RKScriptVisitor::VisitForIn(RKScriptForIn* node)
{
    Visit(node->GetVariable(), *this);
    Visit(node->GetObject(), *this);
    Visit(node->GetStatement(), *this);
}

void RKScriptVisitor::VisitIf(RKScriptIf* node)
{
    Visit(node->GetCondition(), *this);
    Visit(node->GetStatement(), *this);
    Visit(node->GetElseStatement(), *this);
}

void RKScriptVisitor::VisitReturn(RKScriptReturn* node)
{
    Visit(node->GetValue(), *this);
}

void RKScriptVisitor::VisitStatementBlock(RKScriptStatementBlock* node)
{
    Visit(node->GetStatementList(), *this);
}

void RKScriptVisitor::VisitVar(RKScriptVar* node)
{
    Visit(node->GetDeclarations(), *this);
}

void RKScriptVisitor::VisitWhile(RKScriptWhile* node)
{
    Visit(node->GetCondition(), *this);
    Visit(node->GetStatement(), *this);
}

void RKScriptVisitor::VisitWith(RKScriptWith* node)
{
    Visit(node->GetObject(), *this);
    Visit(node->GetStatement(), *this);
}

void RKScriptVisitor::VisitSwitch(RKScriptSwitch* node)
{
    Visit(node->GetDiscriminant(), *this);
    Visit(node->GetCaseBlock(), *this);
}

void RKScriptVisitor::VisitCaseBlock(RKScriptCaseBlock* node)
{
    for (int32_t i = 0; i < node->GetCount(); ++i)
        Visit(node->GetAt(i), *this);
}

void RKScriptVisitor::VisitCase(RKScriptCase* node)
{
    Visit(node->GetExpression(), *this);
    Visit(node->GetBody(), *this);
}

void RKScriptVisitor::VisitConditionalOperator(RKScriptConditionalOperator* node)
{
    Visit(node->GetCondition(), *this);
    Visit(node->GetTrueValue(), *this);
    Visit(node->GetFalseValue(), *this);
}

void RKScriptVisitor::VisitConstant(RKScriptConstant*)
{
}

void RKScriptVisitor::VisitFunctionCall(RKScriptFunctionCall* node)
{
    Visit(node->GetCallee(), *this);
    Visit(node->GetArguments(), *this);
}

void RKScriptVisitor::VisitIdentifier(RKScriptIdentifier*)
{
}

void RKScriptVisitor::VisitMemberSelection(RKScriptMemberSelection* node)
{
    Visit(node->GetObject(), *this);
    Visit(node->GetMember(), *this);
}

void RKScriptVisitor::VisitNew(RKScriptNew* node)
{
    Visit(node->GetConstructor(), *this);
    Visit(node->GetArguments(), *this);
}

void RKScriptVisitor::VisitOperator(RKScriptOperator* node)
{
    // A chain's operands in source order, without recursion down its links.
    std::vector<RKScriptOperator*> links;
    for (RKScriptOperator* link = node; link; link = RKScriptOperator::AsChainLink(link->GetFirst()))
        links.push_back(link);
    Visit(links.back()->GetFirst(), *this);
    for (size_t i = links.size(); i-- > 0;)
        Visit(links[i]->GetSecond(), *this);
}

void RKScriptVisitor::VisitThis(RKScriptThis*)
{
}
