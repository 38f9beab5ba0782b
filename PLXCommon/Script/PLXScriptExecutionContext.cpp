#include "PLXCommon/Script/PLXScriptExecutionContext.h"

#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKUtil2/RKCachedCast.h"
#include "script/RKScriptStandardObjects.h"

PLXScriptExecutionContext::PLXScriptExecutionContext(RKScriptSession* session, RKScriptJITCode* code,
                                                     uint8_t restricted)
    : RKScriptJITExecutionContext(session, code), m_restricted(restricted)
{
}

PLXScriptExecutionContext::PLXScriptExecutionContext(RKScriptExecutionContext* parent, RKScriptJITCode* code,
                                                     bool ownsCode, uint8_t restricted)
    : RKScriptJITExecutionContext(parent, code, ownsCode), m_restricted(restricted)
{
}

PLXScriptExecutionContext::PLXScriptExecutionContext(RKScriptExecutionContext* parent,
                                                     RKScriptJITStandardFunctionInstance* function,
                                                     RKScriptValue* arguments, int32_t count,
                                                     const RKScriptValue& thisValue, uint8_t restricted)
    : RKScriptJITExecutionContext(parent, function, arguments, count, thisValue), m_restricted(restricted)
{
}

bool PLXScriptExecutionContext::IsRestrictedContext(RKScriptExecutionContext* context)
{
    auto* own = dynamic_cast<PLXScriptExecutionContext*>(context);
    return own && own->m_restricted;
}

void PLXScriptExecutionContext::Prepare()
{
    RKScriptJITExecutionContext::Prepare();
    if (!m_scopes.empty()) {
        auto* outermost = RKCachedCast<PLXScriptGlobalObject>(m_scopes.front());
        if (PLXScriptGlobalObject* parent = outermost ? outermost->GetParentScope() : nullptr) {
            m_scopes.reserve(m_scopes.size() + 1);
            parent->AddRef();
            m_scopes.insert(m_scopes.begin(), parent);
        }
    }
    if (m_expression) {
        RKApp* app = RKApp::GetCurrent();
        RKScriptStandardObjects* objects = app ? app->GetStandardObjectSet() : nullptr;
        if (RKScriptObject* strings = objects ? objects->GetStringConstructor() : nullptr)
            PushScope(strings);
    }
}
