#include "script/RKScriptFunctionDefinition.h"

#include "script/RKScriptIdentifier.h"
#include "script/RKScriptIdentifierList.h"
#include "script/RKScriptStatementBlock.h"
#include "script/RKScriptVisitor.h"

RKScriptFunctionDefinition::RKScriptFunctionDefinition(RKScriptIdentifier* name, RKScriptIdentifierList* parameters,
                                                       RKScriptStatement* body)
    : m_name(name), m_parameters(parameters), m_body(dynamic_cast<RKScriptStatementBlock*>(body))
{
    if (!m_body)
        delete body;
    AddChildDepth(name);
    AddChildDepth(parameters);
    AddChildDepth(m_body);
}

RKScriptFunctionDefinition::~RKScriptFunctionDefinition()
{
    RKScriptDeleteNode(m_name);
    RKScriptDeleteNode(m_parameters);
    RKScriptDeleteNode(m_body);
}

void RKScriptFunctionDefinition::Accept(RKScriptVisitor& visitor)
{
    visitor.VisitFunctionDefinition(this);
}

void RKScriptFunctionDefinition::Dump(int32_t level)
{
    RKScriptDebugLog(this, level, "FunctionDefinition - (name, params, code)\n");
    if (m_name)
        m_name->Dump(level + 1);
    if (m_parameters)
        m_parameters->Dump(level + 1);
    else
        RKScriptDebugLog(this, level + 1, "NULL\n");
    if (m_body)
        m_body->Dump(level + 1);
}

const char* RKScriptFunctionDefinition::GetName() const
{
    return m_name ? m_name->GetName() : nullptr;
}
