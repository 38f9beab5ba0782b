#include "PLXCommon/Script/PLXScriptSession.h"

#include <cstdio>

#include "PLXCommon/Script/PLXScriptExecutionContext.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "PLXCommon/Script/PLXScriptParser.h"
#include "script/RKScriptFunctionDefinition.h"
#include "script/RKScriptJITStandardFunctionInstance.h"
#include "platform/RKSysClock.h"
#include "platform/RKSysDisplayBackend.h"
#include "rklib2/RKUtil2/RKTrace.h"
#include "script/RKScriptRuntimeException.h"

namespace PLXScriptSessionDetail {

RKScriptObject* ThisOrScope(RKScriptObject* scriptObject, PLXScriptGlobalObject* scope)
{
    return scriptObject ? scriptObject : scope;
}

// Locks a scope and its parent for the life of an evaluation.
class ScopeLock {
public:
    ScopeLock(PLXScriptGlobalObject* scope, bool active) : m_scope(active ? scope : nullptr)
    {
        if (m_scope)
            m_scope->Lock(true);
    }
    ~ScopeLock()
    {
        if (m_scope)
            m_scope->Unlock(true);
    }
    ScopeLock(const ScopeLock&) = delete;
    ScopeLock& operator=(const ScopeLock&) = delete;

private:
    PLXScriptGlobalObject* m_scope;
};

} // namespace PLXScriptSessionDetail

PLXScriptSession::PLXScriptSession(PLXScriptParser* parser, PLXScriptGlobalObject* scope,
                                   RKScriptObject* scriptObject, uint8_t restricted)
    : RKScriptJITSession(parser ? parser->GetCode() : nullptr, scope,
                         PLXScriptSessionDetail::ThisOrScope(scriptObject, scope),
                         scope ? scope->GetScriptOutput() : nullptr),
      m_restricted(restricted), m_scope(scope)
{
    // Its calls run in its own contexts.
    m_plainCallContexts = false;
    if (parser)
        m_parserName = &parser->GetSourceName();
}

PLXScriptSession::PLXScriptSession(PLXScriptGlobalObject* scope, RKScriptObject* scriptObject)
    : RKScriptJITSession(nullptr, scope, PLXScriptSessionDetail::ThisOrScope(scriptObject, scope),
                         scope ? scope->GetScriptOutput() : nullptr),
      m_scope(scope)
{
    m_plainCallContexts = false;
}

PLXScriptSession::~PLXScriptSession()
{
    // The expression's context, finished, serves the next expression.
    if (m_context && m_context == m_expressionContext && m_expressionContext->KeepForExpressions())
        m_context = nullptr;
}

bool PLXScriptSession::Evaluate(RKScriptValue& result)
{
    PLXScriptGlobalObject* scope = m_scope;
    if (!scope || !m_compiledCode)
        return false;
    PLXScriptSessionDetail::ScopeLock lock(scope, m_restricted != 0);
    BeginSlice();
    ReplaceContext(nullptr);
    auto* context = PLXScriptExecutionContext::ForExpression(this, m_compiledCode, m_restricted);
    m_context = context;
    m_expressionContext = context;
    int32_t status;
    try {
        status = context->Run();
    } catch (RKScriptRuntimeException* error) {
        // A failure while the context was being prepared.
        try {
            ReportError(*error);
        } catch (...) {
            delete error;
            throw;
        }
        delete error;
        return false;
    }
    result.Assign(context->GetReturnValue());
    return status != RKScriptStatusError;
}

RKScriptExecutionContext* PLXScriptSession::CreateCodeContext(RKScriptJITCode* code)
{
    return new PLXScriptExecutionContext(this, code, 0);
}

RKScriptExecutionContext* PLXScriptSession::CreateFunctionCodeContext(RKScriptExecutionContext* caller,
                                                                      RKScriptStandardFunctionInstance* function,
                                                                      RKScriptValue* arguments, int32_t count,
                                                                      const RKScriptValue& thisValue)
{
    return new PLXScriptExecutionContext(caller, static_cast<RKScriptJITStandardFunctionInstance*>(function),
                                         arguments, count, thisValue, 0);
}

RKScriptExecutionContext* PLXScriptSession::CreateEvalCodeContext(RKScriptExecutionContext* caller,
                                                                  RKScriptJITCode* code, bool ownsCode)
{
    return new PLXScriptExecutionContext(caller, code, ownsCode, 0);
}

RKScriptExecutionContext* PLXScriptSession::UseCallContext()
{
    if (!m_context)
        m_context = new PLXScriptExecutionContext(this, nullptr, 0);
    return m_context;
}

bool PLXScriptSession::Execute()
{
    BeginSlice();
    return RKScriptJITSession::Execute();
}

void PLXScriptSession::BeginSlice()
{
    m_sliceStart = RKSysTimeGetTime();
}

int32_t PLXScriptSession::CheckBreak()
{
    if (BreakCountPasses())
        return 0;
    // The key state moves only as the display's events are read, and a
    // busy script gives the message loop no turn to read them.
    RKSysGetDisplayBackend().PumpEvents();
    const int32_t answer = CheckEscape();
    if (answer == 0 && !m_longRunReported && RKSysTimeGetTime() - m_sliceStart >= kLongRunMilliseconds)
        ReportLongRun();
    return answer;
}

void PLXScriptSession::ReportLongRun()
{
    m_longRunReported = true;
    RKString source = GetSourceName();
    if (source.GetLength() == 0 && m_context)
        source = m_context->GetSourceName();
    const char* name = source.GetLength() > 0 ? source.GetText() : "(unnamed)";
    std::fprintf(stderr, "script %s has run for 10 seconds without waiting\n", name);
    RKTRACE("script %s has run for 10 seconds without waiting\n", name);
}

void PLXScriptSession::NameAfterFunction(RKScriptObject* function)
{
    if (GetSourceName().GetLength() > 0)
        return;
    auto* instance = dynamic_cast<RKScriptStandardFunctionInstance*>(function);
    const char* name = instance && instance->GetDefinition() ? instance->GetDefinition()->GetName() : nullptr;
    if (name && *name) {
        RKString named("function ");
        named += name;
        SetSourceName(named);
    }
}
