#include "PLXCommon/Actions/PLXVariableChangedTrigger.h"

#include <cstring>

#include "PLXCommon/Actions/PLXActionHost.h"
#include "PLXCommon/Actions/PLXActionList.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Files/PLXString.h"
#include "PLXCommon/Objects/PLXRecursiveObjectContainer.h"
#include "PLXCommon/Publication/PLXPageInstance.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"

PLXVariableChangedTrigger::~PLXVariableChangedTrigger()
{
    if (m_scope)
        m_scope->RemoveVariableListener(m_name, this);
}

void PLXVariableChangedTrigger::Read(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode(), 4);
    PLXString::Read(file, m_name);
}

bool PLXVariableChangedTrigger::Equals(PLXTrigger* other)
{
    auto* o = dynamic_cast<PLXVariableChangedTrigger*>(other);
    return o && o->m_name.GetLength() == m_name.GetLength() &&
           std::memcmp(o->m_name.GetText(), m_name.GetText(), size_t(m_name.GetLength())) == 0;
}

void PLXVariableChangedTrigger::Activate(PLXActionList* actions, PLXActionHost* host)
{
    // The instance's own answer: a master page below and a page in a
    // further view are instances without a scope of their own.
    PLXRecursiveObjectContainer* shown = host ? host->GetPageInstance() : nullptr;
    auto* instance = dynamic_cast<PLXPageInstance*>(shown);
    ActivateInScope(actions, instance ? instance->GetScriptGlobalObject() : dynamic_cast<PLXScriptGlobalObject*>(shown));
}

void PLXVariableChangedTrigger::ActivateInScope(PLXActionList* actions, PLXScriptGlobalObject* scope)
{
    if (m_scope)
        m_scope->RemoveVariableListener(m_name, this);
    m_actions = actions;
    m_scope = scope;
    if (m_scope)
        m_scope->AddVariableListener(m_name, this);
}

void PLXVariableChangedTrigger::Deactivate(PLXActionList*, PLXActionHost*)
{
    if (m_scope)
        m_scope->RemoveVariableListener(m_name, this);
    m_scope = nullptr;
    m_actions = nullptr;
}

void PLXVariableChangedTrigger::VariableChanged(const RKString&, const RKScriptValue&)
{
    if (m_actions)
        m_actions->Run(nullptr);
}
