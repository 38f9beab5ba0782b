#include "PLXCommon/Script/PLXScriptThread.h"

#include "PLXCommon/Script/PLXScriptExecutionContext.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "PLXCommon/Script/PLXVariableChangeBatch.h"
#include "platform/RKSysClock.h"
#include "script/RKScriptRuntimeException.h"

namespace PLXScriptThreadDetail {
constexpr uint32_t kNever = 0xFFFFFFFFu;
}

PLXScriptThread::PLXScriptThread(PLXScriptParser* parser, PLXScriptGlobalObject* scope, RKScriptObject* scriptObject)
    : PLXScriptSession(parser, scope, scriptObject, 0), m_scope(scope)
{
}

PLXScriptThread::PLXScriptThread(PLXScriptGlobalObject* scope, RKScriptObject* scriptObject)
    : PLXScriptSession(scope, scriptObject), m_scope(scope)
{
}

PLXScriptThread::~PLXScriptThread()
{
    SetUpdating(false, 0);
    // The contexts go before the arguments they point at.
    ReplaceContext(nullptr);
    m_arguments.clear();
    if (m_pendingFunction) {
        m_pendingFunction->Release();
        m_pendingFunction = nullptr;
    }
    TellCompletion();
}

void PLXScriptThread::SetCompletionCallback(PLXActionNotifyCallback* callback)
{
    if (callback)
        callback->AddRef();
    if (m_completion)
        m_completion->Release();
    m_completion = callback;
}

void PLXScriptThread::TellCompletion()
{
    if (PLXActionNotifyCallback* callback = m_completion) {
        m_completion = nullptr;
        callback->Notify(PLXActionNotifyCallback::kCompleted);
        callback->Release();
    }
}

void PLXScriptThread::Report(const RKScriptRuntimeException& error)
{
    try {
        ReportError(error);
    } catch (RKException* e) {
        delete e;
    } catch (...) {
    }
}

bool PLXScriptThread::StartCall(RKScriptObject* function, RKScriptValue* arguments, int32_t count)
{
    if (!function)
        return true;
    NameAfterFunction(function);
    ReplaceContext(nullptr);
    auto* context = new PLXScriptExecutionContext(this, nullptr, 0);
    m_context = context;
    if (PLXScriptGlobalObject* parent = m_scope ? m_scope->GetParentScope() : nullptr)
        context->PushScope(parent);
    // The engine keeps pointing at the arguments until the call completes.
    m_arguments.clear();
    for (int32_t i = 0; i < count; ++i)
        m_arguments.push_back(arguments[i]);
    function->AddRef();
    if (m_pendingFunction)
        m_pendingFunction->Release();
    m_pendingFunction = function;
    PLXVariableChangeBatch batch(m_scope);
    const int32_t status = CallPending();
    if (status != RKScriptStatusSuspended) {
        m_finished = true;
        return true;
    }
    NoteSuspension();
    if (m_waiting)
        SetUpdating(false, 0);
    else
        SetUpdating(true, int32_t(GetWaitTime()));
    return false;
}

void PLXScriptThread::NoteSuspension()
{
    m_suspendedAt = RKSysTimeGetTime();
    m_pendingWait = GetWaitTime();
}

int32_t PLXScriptThread::CallPending()
{
    BeginSlice();
    RKScriptValue thisValue(GetThisObject() ? GetThisObject() : static_cast<RKScriptObject*>(m_scope));
    RKScriptStatus status;
    try {
        SetWaitTime(0);
        m_pendingFunction->Call(status, m_context, m_arguments.data(), int32_t(m_arguments.size()), thisValue);
    } catch (RKScriptRuntimeException* error) {
        Report(*error);
        delete error;
        return RKScriptStatusError;
    } catch (RKException* error) {
        delete error;
        Report(RKScriptRuntimeException(RKScriptErrorInternal));
        return RKScriptStatusError;
    } catch (...) {
        Report(RKScriptRuntimeException(RKScriptErrorInternal));
        return RKScriptStatusError;
    }
    return status.Get();
}

bool PLXScriptThread::UpdateScheduled(uint32_t time, uint32_t& next)
{
    using PLXScriptThreadDetail::kNever;
    if (m_finished) {
        next = kNever;
        return true;
    }
    if (m_pendingFunction && !m_waiting) {
        // A function's wait is kept here, as the scope schedules its
        // threads for the next pass whatever they wait for.
        const uint32_t elapsed = RKSysTimeGetTime() - m_suspendedAt;
        if (elapsed < m_pendingWait) {
            next = time + (m_pendingWait - elapsed);
            if (next == kNever)
                next = kNever - 1;
            return true;
        }
    }
    bool suspended;
    {
        PLXVariableChangeBatch batch(m_scope);
        if (m_pendingFunction) {
            suspended = CallPending() == RKScriptStatusSuspended;
        } else {
            bool finished = true;
            try {
                finished = Execute();
            } catch (RKException* error) {
                delete error;
                Report(RKScriptRuntimeException(RKScriptErrorInternal));
            } catch (...) {
                Report(RKScriptRuntimeException(RKScriptErrorInternal));
            }
            suspended = !finished;
        }
    }
    if (suspended) {
        if (m_pendingFunction)
            NoteSuspension();
        if (m_waiting) {
            next = kNever;
        } else {
            // A script's own wait counts from its suspension; the engine
            // answers "not yet" until then.
            const uint32_t wait = m_pendingFunction ? GetWaitTime() : GetRemainingWait();
            next = time + wait;
            if (next == kNever)
                next = kNever - 1;
        }
        return true;
    }
    m_finished = true;
    next = kNever;
    TellCompletion();
    return true;
}

void PLXScriptThread::ActionFinished()
{
    m_waiting = false;
    if (!m_finished)
        SetUpdating(true, 0);
}

void PLXScriptThread::End()
{
    m_finished = true;
    SetUpdating(false, 0);
    TellCompletion();
}

void PLXScriptThread::Notify(int32_t)
{
    ActionFinished();
}
