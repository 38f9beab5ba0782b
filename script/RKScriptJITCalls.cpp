// Calls: arguments, calls of script functions in the same executor, the
// call records of suspended and failed calls.
#include "script/RKScriptJITExecutionContext.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <typeinfo>
#include <utility>

#include "script/RKScriptActivationObject.h"
#include "script/RKScriptFunctionDefinition.h"
#include "script/RKScriptGlobalObject.h"
#include "script/RKScriptJITCode.h"
#include "script/RKScriptJITStandardFunctionInstance.h"
#include "script/RKScriptNumberText.h"
#include "script/RKScriptObject.h"
#include "script/RKScriptObjectTable.h"
#include "script/RKScriptRuntimeException.h"
#include "script/RKScriptJITSession.h"
#include "script/RKScriptSession.h"
#include "script/RKScriptStackGuard.h"
#include "script/RKScriptStandardArrayInstance.h"
#include "script/RKScriptStandardArrayPrototype.h"
#include "script/RKScriptStandardObjectInstance.h"
#include "script/RKScriptStandardObjectPrototype.h"
#include "script/RKScriptStandardStringPrototype.h"
#include "script/RKScriptJITContextParts.h"

inline void RKScriptJITExecutionContext::TakeArguments()
{
    RKScriptValue& countSlot = Top();
    double n = countSlot.GetKind() == RKScriptKindNumber ? countSlot.GetNumber() : countSlot.ToNumber();
    Pop();
    if (!(n >= 0) || n > m_top)
        throw new RKScriptRuntimeException(RKScriptErrorInternal);
    // The arguments stay in their slots, above the top, until the call ends.
    int32_t count = static_cast<int32_t>(n);
    m_top -= count;
    m_callBase = m_top + 1;
    m_callCount = count;
}

inline void RKScriptJITExecutionContext::DropArguments()
{
    // As the values moved out of the slots left them.
    RKScriptValue* arguments = m_stack.data() + m_callBase;
    for (int32_t i = 0; i < m_callCount; ++i)
        if (arguments[i].GetKind() >= RKScriptKindString)
            arguments[i].SetUndefined();
    m_callCount = 0;
}

inline void RKScriptJITExecutionContext::PreparePlainCall(const Step& step)
{
    TakeArguments();
    RKScriptValue& slot = Top();
    if (step.name || slot.GetKind() == RKScriptKindString) {
        const RKString& callee = step.name ? *step.name : SlotName(slot);
        Found found = step.name ? QuickFind(step) : Found{nullptr, nullptr};
        if (!found.own)
            found = FindName(step.name ? &step : nullptr, callee);
        if (!found.scope)
            throw new RKScriptRuntimeException(RKScriptErrorUndefinedName, callee.GetText());
        const RKScriptValue* value = found.own ? found.own : found.scope->Get(callee);
        if (value->GetKind() != RKScriptKindObject)
            throw new RKScriptRuntimeException(RKScriptErrorNotAFunction);
        // The object a name calls is mostly the one of the last time.
        RKScriptObjectTable* table = RKScriptObjectTable::Current();
        if (table && step.calleeEpoch == table->GetEpoch() && step.calleeHandle == value->GetHandle()) {
            SetCallee(step.callee);
        } else {
            SetCallee(value->GetObjectChecked());
            if (table && step.name) {
                step.calleeEpoch = table->GetEpoch();
                step.calleeHandle = value->GetHandle();
                step.callee = m_callee;
            }
        }
        // The this value is often the one of the last call (the global object).
        RKScriptHandle handle = found.scope->PeekHandle();
        if (!handle || m_callThis.GetKind() != RKScriptKindObject || m_callThis.GetHandle() != handle)
            m_callThis.SetObject(found.scope);
    } else if (slot.GetKind() == RKScriptKindObject) {
        SetCallee(slot.GetObjectChecked());
        m_callThis = RKScriptValue::MakeObjectHandle(0);
    } else {
        throw new RKScriptRuntimeException(RKScriptErrorNotAFunction);
    }
    Pop();
    m_callPending = true;
}

void RKScriptJITExecutionContext::PrepareMemberCall(const Step& step)
{
    const RKString* name = step.name;
    TakeArguments();
    RKScriptValue& nameSlot = Top();
    Pop();
    RKString member;
    if (!name) {
        member = SlotName(nameSlot);
        name = &member;
    }
    RKScriptValue& objectSlot = Top();
    if (objectSlot.GetKind() == RKScriptKindString) {
        // A built-in string method takes the text itself: the wrapper it
        // would have been called on could not be seen.
        if (const RKScriptValue* method = RKScriptStandardStringPrototype::FindTextMethod(*name)) {
            SetCallee(method->GetObjectChecked());
            // The slot is popped: its text moves.
            m_callThis = std::move(objectSlot);
            m_callThis.SetAttributes(0);
            Pop();
            m_callPending = true;
            return;
        }
    }
    RKScriptObject* object = SlotObject(objectSlot);
    // The slot is popped below: its reference moves to the this value.
    m_callThis = std::move(objectSlot);
    m_callThis.SetAttributes(0);
    const RKScriptValue* value = step.name && IsPlainObject(object) ? PlainGet(step, object, *name) : nullptr;
    if (!value)
        value = object->Get(*name);
    if (value->GetKind() != RKScriptKindObject)
        throw new RKScriptRuntimeException(RKScriptErrorNotAFunction);
    SetCallee(value->GetObjectChecked());
    Pop();
    m_callPending = true;
}

inline bool RKScriptJITExecutionContext::FinishCall(int32_t status)
{
    if (status == RKScriptStatusSuspended) {
        m_status = RKScriptStatusSuspended;
        return false;
    }
    RKScriptValue& result = PushSlot();
    if (status == RKScriptStatusReturn)
        result.CopyFrom(m_returnValue);
    else
        result.SetUndefined();
    result.SetAttributes(0);
    // The this value stays for the next call, which mostly has the same one.
    m_callPending = false;
    SetCallee(nullptr);
    DropArguments();
    return true;
}

bool RKScriptJITExecutionContext::CallStep(const Step& step)
{
    bool member = step.code == RKJIT_CallMember || step.code == RKJIT_NewMember;
    bool construct = step.code == RKJIT_New || step.code == RKJIT_NewMember;
    if (!m_callPending) {
        if (member)
            PrepareMemberCall(step);
        else
            PreparePlainCall(step);
    }
    RKScriptObject* callee = m_callee;
    if (!callee)
        throw new RKScriptRuntimeException(RKScriptErrorNoObject);
    RKScriptValue* arguments = m_callCount ? m_stack.data() + m_callBase : nullptr;
    // A compiled function of this session, with no record of a call in the
    // way, is run without the function object's call protocol.
    if (m_positions.empty() && IsExactly<RKScriptJITStandardFunctionInstance>(callee) && m_session &&
        m_session->MakesPlainCallContexts())
        return DirectCall(static_cast<RKScriptJITStandardFunctionInstance*>(callee), arguments, construct);
    RKScriptStatus status;
    if (construct)
        callee->Construct(status, this, arguments, m_callCount, m_callThis);
    else
        callee->Call(status, this, arguments, m_callCount, m_callThis);
    return FinishCall(status.Get());
}

// As RKScriptStandardFunctionInstance's Call and Construct do it, with the
// call record made only when the callee's context must outlive this step: a
// suspended call resumes through it, and an error ends it with this context.
bool RKScriptJITExecutionContext::DirectCall(RKScriptJITStandardFunctionInstance* function,
                                             RKScriptValue* arguments, bool construct)
{
    RKScriptStackGuard::CheckQuick();
    RKScriptJITExecutionContext* callee;
    if (construct) {
        RKScriptValue created = function->MakeConstructed();
        callee = CreateForCall(this, function, arguments, m_callCount, RKScriptValue::Undefined());
        // The new object's reference moves to the callee's this value.
        callee->m_this = std::move(created);
    } else if (m_callThis.GetKind() != RKScriptKindObject || IsGlobalObjectValue(m_callThis)) {
        callee = CreateForCall(this, function, arguments, m_callCount, m_callThis);
    } else {
        // Only the global object is worth keeping for the next call (which
        // sets its own this value): another one moves to the callee.
        callee = CreateForCall(this, function, arguments, m_callCount, RKScriptValue::Undefined());
        callee->m_this = std::move(m_callThis);
    }
    // The facts of the session are this context's (the session is the same).
    callee->m_plainGlobal = m_plainGlobal;
    callee->m_globalTable = m_globalTable;
    callee->m_plainBreakCheck = m_plainBreakCheck;
    callee->m_sessionFactsKnown = true;
    int32_t result;
    try {
        // (Inside a run, Run's own start and end do nothing more.)
        result = RKScriptObjectTable::IsRunning() ? callee->RunWhileRunning()
                                                  : callee->RKScriptJITExecutionContext::Run();
    } catch (...) {
        KeepCallContext(callee);
        throw;
    }
    if (result == RKScriptStatusSuspended || result == RKScriptStatusError) {
        KeepCallContext(callee);
        if (result == RKScriptStatusError)
            throw new RKScriptRuntimeException(RKScriptErrorAlreadyReported);
        return FinishCall(RKScriptStatusSuspended);
    }
    try {
        if (construct) {
            const RKScriptValue& returned = callee->GetReturnValue();
            if (result == RKScriptStatusReturn && returned.GetKind() == RKScriptKindObject)
                SetReturnValue(returned);
            else
                m_returnValue = std::move(callee->m_this); // the callee ends here
            result = RKScriptStatusReturn;
        } else {
            // The callee's context ends here: its value can be moved.
            m_returnValue = std::move(callee->GetReturnValue());
        }
    } catch (...) {
        KeepCallContext(callee);
        throw;
    }
    callee->Discard();
    return FinishCall(result);
}

void RKScriptJITExecutionContext::KeepCallContext(RKScriptExecutionContext* callee)
{
    RKScriptStandardFunctionInstance::FunctionStatementPosition* record;
    try {
        record = new RKScriptStandardFunctionInstance::FunctionStatementPosition();
    } catch (...) {
        callee->Discard();
        throw;
    }
    record->context = callee;
    AddStatementPosition(record);
}
