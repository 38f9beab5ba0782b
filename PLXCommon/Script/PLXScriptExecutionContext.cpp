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

namespace {

// The kept context. Plain data, there for sessions ended after the thread's
// objects are gone (they then delete their contexts).
struct SpareContext {
    PLXScriptExecutionContext* context;
    bool opened;
    bool closed;
};
constinit thread_local SpareContext t_spare{};

// Deletes the kept context when the thread ends.
struct SpareContextEnd {
    ~SpareContextEnd()
    {
        t_spare.closed = true;
        PLXScriptExecutionContext* context = t_spare.context;
        t_spare.context = nullptr;
        delete context;
    }
};
thread_local SpareContextEnd t_spareEnd;

}

PLXScriptExecutionContext* PLXScriptExecutionContext::ForExpression(RKScriptSession* session, RKScriptJITCode* code,
                                                                    uint8_t restricted)
{
    PLXScriptExecutionContext* context = t_spare.context;
    if (context) {
        t_spare.context = nullptr;
        context->StartGlobalCode(session, code);
        context->m_restricted = restricted;
    } else {
        context = new PLXScriptExecutionContext(session, code, restricted);
    }
    context->m_expression = 1;
    return context;
}

bool PLXScriptExecutionContext::KeepForExpressions()
{
    if (t_spare.closed || t_spare.context || GetState() != 2 || !m_expression || !EndForSpare())
        return false;
    if (!t_spare.opened) {
        t_spare.opened = true;
        // Made now, so that it ends (and deletes what is kept) with the thread.
        (void)&t_spareEnd;
    }
    t_spare.context = this;
    return true;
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
