#include "script/RKScriptSession.h"

#include <memory>

#include "platform/RKSysClock.h"
#include "platform/RKSysKeyState.h"
#include "script/IRKScriptOutput.h"
#include "script/RKScriptExecutionContext.h"
#include "script/RKScriptGlobalObject.h"
#include "script/RKScriptObject.h"
#include "script/RKScriptRuntimeException.h"
#include "script/RKScriptStackGuard.h"
#include "script/RKScriptStandardFunctionInstance.h"

RKScriptSession::RKScriptSession() = default;

RKScriptSession::RKScriptSession(RKScriptStatementList* code, RKScriptGlobalObject* global,
                                 RKScriptObject* thisObject, IRKScriptOutput* output)
    : m_code(code), m_global(global), m_thisObject(thisObject), m_output(output)
{
}

RKScriptSession::~RKScriptSession()
{
    delete m_context;
}

bool RKScriptSession::Execute()
{
    return ExecuteSteps();
}

void RKScriptSession::CheckStopInNativeLoop(RKScriptExecutionContext* context)
{
    RKScriptSession* session = t_running ? t_running : context ? context->GetSession() : nullptr;
    const int32_t answer = session ? session->CheckBreak() : CheckEscape();
    if (answer == 1)
        throw new RKScriptRuntimeException(RKScriptErrorStopped);
}

bool RKScriptSession::ExecuteSteps()
{
    struct Running {
        RKScriptSession* before;
        explicit Running(RKScriptSession* session) : before(t_running)
        {
            if (!t_running)
                t_running = session;
        }
        ~Running() { t_running = before; }
    } running(this);
    if (m_state == 0)
        Start();
    m_state = 1;
    if (m_waiting) {
        if (RKSysTimeGetTime() - m_waitStart < m_waitDuration)
            return false;
        m_waiting = false;
    }
    m_waitDuration = 0;
    if (m_context) {
        int32_t status;
        try {
            status = m_context->Run();
        } catch (RKScriptRuntimeException* error) {
            // A failure while the context was being prepared: script errors
            // never leave Execute.
            try {
                ReportError(*error);
            } catch (...) {
                delete error;
                throw;
            }
            delete error;
            status = RKScriptStatusError;
        }
        if (status == RKScriptStatusSuspended) {
            m_waitStart = RKSysTimeGetTime();
            m_waiting = true;
            return false;
        }
    }
    OnFinished();
    m_state = 2;
    return true;
}

uint32_t RKScriptSession::GetRemainingWait() const
{
    if (!m_waiting)
        return 0;
    uint32_t passed = RKSysTimeGetTime() - m_waitStart;
    return passed < m_waitDuration ? m_waitDuration - passed : 0;
}

void RKScriptSession::ReportError(const RKScriptRuntimeException& error)
{
    int32_t number = error.GetNumber();
    if (number == RKScriptErrorAlreadyReported || number == RKScriptErrorStopped)
        return;
    if (!m_output)
        return;
    RKString line;
    error.FormatReport(line);
    m_output->Write("Errors", line.GetText());
}

int32_t RKScriptSession::CheckBreak()
{
    return BreakCountPasses() ? 0 : CheckEscape();
}

int32_t RKScriptSession::CheckEscape()
{
    s_breakCounter = 0;
    return RKSysIsKeyDown(RKSYS_VK_ESCAPE) ? 2 : 0;
}

void RKScriptSession::ResetBreakCounter()
{
    s_breakCounter = 0;
}

RKScriptExecutionContext* RKScriptSession::CreateContext(RKScriptStatementList* statements)
{
    return new RKScriptExecutionContext(this, statements, GlobalCode);
}

RKScriptExecutionContext* RKScriptSession::CreateFunctionContext(RKScriptExecutionContext* caller,
                                                                 RKScriptStandardFunctionInstance* function,
                                                                 RKScriptValue* arguments, int32_t count,
                                                                 const RKScriptValue& thisValue)
{
    return new RKScriptExecutionContext(caller, function, arguments, count, thisValue, FunctionCode);
}

RKScriptExecutionContext* RKScriptSession::CreateEvalContext(RKScriptExecutionContext* caller,
                                                             RKScriptStatementList* statements)
{
    return new RKScriptExecutionContext(caller, statements, EvalCode);
}

void RKScriptSession::ReplaceContext(RKScriptExecutionContext* context)
{
    RKScriptExecutionContext* old = m_context;
    m_context = context;
    delete old;
}

void RKScriptSession::Start()
{
    ReplaceContext(nullptr);
    if (m_code)
        m_context = CreateContext(m_code);
}

void RKScriptSession::OnFinished()
{
}

void RKScriptSession::InvokeFunction(RKScriptObject* function, RKScriptValue* arguments, int32_t count,
                                     RKScriptObject* thisObject, RKScriptGlobalObject* global, RKScriptValue* result)
{
    // Conversions call here from native code (an array holding itself
    // joins itself through its toString): a recursion no script call
    // counts, held by the stack's limit.
    RKScriptStackGuard::Check();
    // Declared before the session, so the session (and the contexts that
    // scope the global object) ends first.
    std::unique_ptr<RKScriptGlobalObject> temporaryGlobal;
    if (!global) {
        temporaryGlobal.reset(new RKScriptGlobalObject());
        global = temporaryGlobal.get();
    }
    RKScriptSession session(nullptr, global, thisObject, nullptr);
    session.m_context = session.CreateContext(nullptr);
    RKScriptValue thisValue(thisObject);
    RKScriptStatus status;
    function->Call(status, session.m_context, arguments, count, thisValue);
    if (result) {
        if (status.Is(RKScriptStatusReturn))
            result->Assign(session.m_context->GetReturnValue());
        else
            result->SetUndefined();
    }
}
