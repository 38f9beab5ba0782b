#include "PLXCommon/Script/PLXScriptIdentifierListExtractor.h"

#include "PLXCommon/Script/PLXScriptParser.h"
#include "script/RKScriptIdentifier.h"
#include "script/RKScriptStatementList.h"

PLXScriptIdentifierListExtractor::PLXScriptIdentifierListExtractor(PLXScriptParser& parser)
{
    if (RKScriptStatementList* statements = parser.GetStatementList())
        statements->Accept(*this);
}

PLXScriptIdentifierListExtractor::~PLXScriptIdentifierListExtractor()
{
    m_identifiers.clear();
}

void PLXScriptIdentifierListExtractor::VisitIdentifier(RKScriptIdentifier* node)
{
    m_identifiers.push_back(node->GetNameString());
    RKScriptVisitor::VisitIdentifier(node);
}

void PLXScriptIdentifierListExtractor::VisitFunctionCall(RKScriptFunctionCall* node)
{
    m_hasCalls = 1;
    RKScriptVisitor::VisitFunctionCall(node);
}

void PLXScriptIdentifierListExtractor::VisitMemberSelection(RKScriptMemberSelection* node)
{
    m_hasCalls = 1;
    RKScriptVisitor::VisitMemberSelection(node);
}
