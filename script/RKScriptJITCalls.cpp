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
        callee = TakeForPlainCall(function, arguments, true);
        if (!callee)
            callee = CreateForCall(this, function, arguments, m_callCount, RKScriptValue::Undefined());
        // The new object's reference moves to the callee's this value.
        callee->m_this = std::move(created);
    } else if ((callee = TakeForPlainCall(function, arguments, false))) {
        // (Set up there, session facts included.)
    } else if (m_callThis.GetKind() != RKScriptKindObject || IsGlobalObjectValue(m_callThis)) {
        callee = CreateForCall(this, function, arguments, m_callCount, m_callThis);
    } else {
        // Only the global object is worth keeping for the next call (which
        // sets its own this value): another one moves to the callee.
        callee = CreateForCall(this, function, arguments, m_callCount, RKScriptValue::Undefined());
        callee->m_this = std::move(m_callThis);
    }
    // The facts of the session are this context's (the session is the same).
    if (callee->m_state == 0) {
        callee->m_plainGlobal = m_plainGlobal;
        callee->m_globalTable = m_globalTable;
        callee->m_plainBreakCheck = m_plainBreakCheck;
        callee->m_sessionFactsKnown = true;
    }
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
    callee->EndPlainCall();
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
