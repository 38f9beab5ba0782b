// Walking the syntax tree: every statement node executes itself and every
// expression node evaluates itself against an execution context. All run
// state lives in the context's resume records, so a node that meets a
// suspension (status 5) below it returns 5 at once and, run again, continues
// where it stopped; the tree itself never changes, and several contexts may
// run it at once.
//
// The operator, constant and expression-statement forms live with their
// classes; this file holds the walking forms of the other node classes.
#include "script/RKScriptActivationObject.h"
#include "script/RKScriptBreak.h"
#include "script/RKScriptCase.h"
#include "script/RKScriptCaseBlock.h"
#include "script/RKScriptConditionalOperator.h"
#include "script/RKScriptContinue.h"
#include "script/RKScriptEmptyStatement.h"
#include "script/RKScriptExecutionContext.h"
#include "script/RKScriptExpression.h"
#include "script/RKScriptExpressionList.h"
#include "script/RKScriptFor.h"
#include "script/RKScriptForIn.h"
#include "script/RKScriptFunctionCall.h"
#include "script/RKScriptFunctionDefinition.h"
#include "script/RKScriptIdentifier.h"
#include "script/RKScriptIf.h"
#include "script/RKScriptMemberSelection.h"
#include "script/RKScriptNew.h"
#include "script/RKScriptObject.h"
#include "script/RKScriptOperator.h"
#include "script/RKScriptReturn.h"
#include "script/RKScriptRuntimeException.h"
#include "script/RKScriptSession.h"
#include "script/RKScriptStandardFunctionInstance.h"
#include "script/RKScriptStatementBlock.h"
#include "script/RKScriptStatementList.h"
#include "script/RKScriptSwitch.h"
#include "script/RKScriptThis.h"
#include "script/RKScriptValue.h"
#include "script/RKScriptVar.h"
#include "script/RKScriptWhile.h"
#include "script/RKScriptWith.h"

namespace {

using Record = RKScriptExecutionContext::IntegerStatementPosition;

RKScriptStatus& Done(RKScriptStatus& status, int32_t code)
{
    status.Set(code);
    return status;
}

// True when the evaluation just made was suspended: the record keeps the
// phase to resume at.
template <class Position>
bool SuspendedAt(const RKScriptStatus& status, Position* record, int32_t phase)
{
    if (!status.Is(RKScriptStatusSuspended))
        return false;
    record->index = phase;
    return true;
}

// Pops the node's record and completes with the code.
RKScriptStatus& Finish(RKScriptStatus& status, RKScriptExecutionContext* context, const RKScriptStatement* node,
                       int32_t code)
{
    context->PopStatementPosition(node);
    return Done(status, code);
}

// The break check of loops: true when the loop must suspend; a request to
// stop raises run-time error 1002.
bool MustSuspend(RKScriptExecutionContext* context)
{
    RKScriptSession* session = context->GetSession();
    const int32_t answer = session ? session->CheckBreak() : 0;
    if (answer == 1)
        throw new RKScriptRuntimeException(RKScriptErrorStopped);
    return answer == 2;
}

// Keeps the context's return value as the completion value when it is not
// undefined.
void SaveCompletion(Record* record, RKScriptExecutionContext* context)
{
    if (!context->GetReturnValue().IsUndefined())
        record->value.Assign(context->GetReturnValue());
}

void RestoreCompletion(Record* record, RKScriptExecutionContext* context)
{
    context->SetReturnValue(record->value);
}

// Evaluates an expression and dereferences its value; a run-time error whose
// position is still unknown gets the position of the stamping node.
RKScriptStatus& EvaluateStamped(RKScriptStatus& status, RKScriptValue& value, RKScriptExpression* expression,
                                RKScriptExecutionContext* context, const RKScriptTreeElement* stamp)
{
    try {
        expression->Evaluate(status, value, context);
        if (!status.Is(RKScriptStatusSuspended))
            value.Dereference(context);
    } catch (RKScriptRuntimeException* error) {
        if (stamp && error->GetPosition().IsUnknown())
            error->SetPosition(stamp->GetPosition());
        throw;
    }
    return status;
}

RKScriptStatus& EvaluateValue(RKScriptStatus& status, RKScriptValue& value, RKScriptExpression* expression,
                              RKScriptExecutionContext* context)
{
    return EvaluateStamped(status, value, expression, context, nullptr);
}

// A condition: evaluated, dereferenced, converted to a boolean.
RKScriptStatus& EvaluateCondition(RKScriptStatus& status, bool& result, RKScriptExpression* condition,
                                  RKScriptExecutionContext* context, const RKScriptTreeElement* stamp)
{
    RKScriptValue value;
    EvaluateStamped(status, value, condition, context, stamp);
    if (status.Is(RKScriptStatusSuspended))
        return status;
    value.ConvertToBoolean();
    result = value.GetBoolean();
    return status;
}

// Evaluates the arguments of a call or construction into the record's array,
// from the first one not yet done. Answers false when one suspends (the
// phase then names it).
template <class CallRecord>
bool EvaluateArguments(RKScriptStatus& status, CallRecord* record, RKScriptExpressionList* list,
                       RKScriptExecutionContext* context)
{
    const int32_t count = list ? list->GetCount() : 0;
    if (!record->arguments && count > 0) {
        record->arguments = new RKScriptValue[count];
        record->count = count;
    }
    int32_t first = record->index >= 3 ? record->index - 3 : 0;
    for (int32_t i = first; i < count; ++i) {
        EvaluateValue(status, record->arguments[i], list->GetAt(i), context);
        if (SuspendedAt(status, record, 3 + i))
            return false;
    }
    return true;
}

}

// ---- Statements ------------------------------------------------------------

RKScriptStatus& RKScriptStatementBlock::Execute(RKScriptStatus& status, RKScriptExecutionContext* context)
{
    if (!m_list) {
        context->SetReturnValue(RKScriptValue::Undefined());
        return Done(status, RKScriptStatusNormal);
    }
    Record* record = context->GetIntegerPosition(this);
    if (record->index < 0)
        record->index = 0;
    const int32_t count = m_list->GetCount();
    while (record->index < count) {
        RKScriptStatus inner;
        RKScriptStatement* statement = m_list->GetAt(record->index);
        try {
            statement->Execute(inner, context);
        } catch (RKScriptRuntimeException* error) {
            // Every error names a line: the statement's when nothing nearer did.
            if (error->GetPosition().IsUnknown())
                error->SetPosition(statement->GetPosition());
            throw;
        }
        if (inner.Is(RKScriptStatusSuspended))
            return Done(status, RKScriptStatusSuspended);
        SaveCompletion(record, context);
        if (!inner.Is(RKScriptStatusNormal)) {
            // A return keeps the value the return statement set.
            if (!inner.Is(RKScriptStatusReturn))
                RestoreCompletion(record, context);
            return Finish(status, context, this, inner.Get());
        }
        ++record->index;
    }
    RestoreCompletion(record, context);
    return Finish(status, context, this, RKScriptStatusNormal);
}

void RKScriptStatementBlock::Declare(RKScriptExecutionContext* context)
{
    if (!m_list)
        return;
    for (int32_t i = 0; i < m_list->GetCount(); ++i)
        m_list->GetAt(i)->Declare(context);
}

RKScriptStatus& RKScriptEmptyStatement::Execute(RKScriptStatus& status, RKScriptExecutionContext*)
{
    return Done(status, RKScriptStatusNormal);
}

RKScriptStatus& RKScriptBreak::Execute(RKScriptStatus& status, RKScriptExecutionContext*)
{
    return Done(status, RKScriptStatusBreak);
}

RKScriptStatus& RKScriptContinue::Execute(RKScriptStatus& status, RKScriptExecutionContext*)
{
    return Done(status, RKScriptStatusContinue);
}

RKScriptStatus& RKScriptReturn::Execute(RKScriptStatus& status, RKScriptExecutionContext* context)
{
    if (!m_value) {
        context->SetReturnValue(RKScriptValue::Undefined());
        return Done(status, RKScriptStatusReturn);
    }
    RKScriptValue value;
    EvaluateValue(status, value, m_value, context);
    if (status.Is(RKScriptStatusSuspended))
        return status;
    context->SetReturnValue(value);
    return Done(status, RKScriptStatusReturn);
}

// A var declaration that hoisting did not reach (one inside a switch case)
// is declared when it runs, on the code's variable object, as the compiled
// path declares it; otherwise "var x;" there would read an undefined name.
static void DeclareIfUnresolved(RKScriptExecutionContext* context, RKScriptExpression* declaration)
{
    RKScriptIdentifier* identifier = dynamic_cast<RKScriptIdentifier*>(declaration);
    if (!identifier) {
        auto* assignment = dynamic_cast<RKScriptOperator*>(declaration);
        if (assignment && assignment->GetCode() == 23)
            identifier = dynamic_cast<RKScriptIdentifier*>(assignment->GetFirst());
    }
    if (!identifier)
        return;
    for (int32_t i = 0; i < context->GetScopeCount(); ++i)
        if (context->GetScope(i)->HasProperty(identifier->GetNameString()))
            return;
    RKScriptObject* variables = context->GetActivationObject();
    if (!variables && context->GetScopeCount() > 0)
        variables = context->GetScope(context->GetScopeCount() - 1);
    if (variables)
        variables->Put(identifier->GetNameString(), RKScriptValue::Undefined());
}

RKScriptStatus& RKScriptVar::Execute(RKScriptStatus& status, RKScriptExecutionContext* context)
{
    Record* record = context->GetIntegerPosition(this);
    if (record->index < 0)
        record->index = 0;
    const int32_t count = m_declarations ? m_declarations->GetCount() : 0;
    while (record->index < count) {
        RKScriptStatus inner;
        RKScriptExpression* declaration = m_declarations->GetAt(record->index);
        DeclareIfUnresolved(context, declaration);
        declaration->Execute(inner, context);
        if (inner.Is(RKScriptStatusSuspended))
            return Done(status, RKScriptStatusSuspended);
        ++record->index;
    }
    return Finish(status, context, this, RKScriptStatusNormal);
}

void RKScriptVar::Declare(RKScriptExecutionContext* context)
{
    context->DeclareVariables(m_declarations);
}

RKScriptStatus& RKScriptIf::Execute(RKScriptStatus& status, RKScriptExecutionContext* context)
{
    // Phases: -1 condition not done, 2 the statement chosen, 3 the else part.
    Record* record = context->GetIntegerPosition(this);
    if (record->index != 2 && record->index != 3) {
        bool condition = false;
        EvaluateCondition(status, condition, m_condition, context, this);
        if (status.Is(RKScriptStatusSuspended))
            return status;
        record->index = condition ? 2 : 3;
    }
    RKScriptStatement* chosen = record->index == 2 ? m_statement : m_elseStatement;
    if (!chosen)
        return Finish(status, context, this, RKScriptStatusNormal);
    RKScriptStatus inner;
    chosen->Execute(inner, context);
    if (inner.Is(RKScriptStatusSuspended))
        return Done(status, RKScriptStatusSuspended);
    return Finish(status, context, this, inner.Get());
}

void RKScriptIf::Declare(RKScriptExecutionContext* context)
{
    if (m_statement)
        m_statement->Declare(context);
    if (m_elseStatement)
        m_elseStatement->Declare(context);
}

RKScriptStatus& RKScriptWhile::Execute(RKScriptStatus& status, RKScriptExecutionContext* context)
{
    // Phases: -1 or 0 an iteration starts, 1 in the condition, 2 in the statement.
    Record* record = context->GetIntegerPosition(this);
    for (;;) {
        if (record->index <= 0 && MustSuspend(context)) {
            record->index = 0;
            return Done(status, RKScriptStatusSuspended);
        }
        if (record->index != 2) {
            bool condition = false;
            EvaluateCondition(status, condition, m_condition, context, nullptr);
            if (SuspendedAt(status, record, 1))
                return status;
            if (!condition)
                break;
        }
        record->index = 2;
        RKScriptStatus inner;
        if (m_statement)
            m_statement->Execute(inner, context);
        if (inner.Is(RKScriptStatusSuspended))
            return Done(status, RKScriptStatusSuspended);
        record->index = 0;
        SaveCompletion(record, context);
        if (inner.Is(RKScriptStatusBreak))
            break;
        if (inner.Is(RKScriptStatusReturn))
            return Finish(status, context, this, RKScriptStatusReturn);
    }
    RestoreCompletion(record, context);
    return Finish(status, context, this, RKScriptStatusNormal);
}

void RKScriptWhile::Declare(RKScriptExecutionContext* context)
{
    if (m_statement)
        m_statement->Declare(context);
}

RKScriptStatus& RKScriptFor::Execute(RKScriptStatus& status, RKScriptExecutionContext* context)
{
    // Phases: -1 not started, 4 + k in the initialisation (declaration k),
    // 0 an iteration starts, 1 in the condition, 3 in the statement, 2 in
    // the increment.
    Record* record = context->GetIntegerPosition(this);
    if (record->index == -1 || record->index >= 4) {
        if (m_declarations) {
            int32_t first = record->index >= 4 ? record->index - 4 : 0;
            for (int32_t i = first; i < m_declarations->GetCount(); ++i) {
                RKScriptStatus inner;
                m_declarations->GetAt(i)->Execute(inner, context);
                if (!inner.Is(RKScriptStatusNormal)) {
                    record->index = 4 + i;
                    return Done(status, RKScriptStatusSuspended);
                }
            }
        } else if (m_initial) {
            RKScriptValue value;
            EvaluateValue(status, value, m_initial, context);
            if (SuspendedAt(status, record, 4))
                return status;
        }
        record->index = 0;
    }
    for (;;) {
        if (record->index == 0 && MustSuspend(context)) {
            record->index = 1;
            return Done(status, RKScriptStatusSuspended);
        }
        if (record->index == 0 || record->index == 1) {
            if (m_condition) {
                bool condition = false;
                EvaluateCondition(status, condition, m_condition, context, nullptr);
                if (SuspendedAt(status, record, 1))
                    return status;
                if (!condition)
                    break;
            }
            record->index = 3;
        }
        if (record->index == 3) {
            RKScriptStatus inner;
            if (m_statement)
                m_statement->Execute(inner, context);
            if (inner.Is(RKScriptStatusSuspended))
                return Done(status, RKScriptStatusSuspended);
            SaveCompletion(record, context);
            if (inner.Is(RKScriptStatusBreak))
                break;
            if (inner.Is(RKScriptStatusReturn))
                return Finish(status, context, this, RKScriptStatusReturn);
            record->index = 2;
        }
        if (m_increment) {
            RKScriptValue value;
            EvaluateValue(status, value, m_increment, context);
            if (SuspendedAt(status, record, 2))
                return status;
        }
        record->index = 0;
    }
    RestoreCompletion(record, context);
    return Finish(status, context, this, RKScriptStatusNormal);
}

void RKScriptFor::Declare(RKScriptExecutionContext* context)
{
    if (m_declarations)
        context->DeclareVariables(m_declarations);
    if (m_statement)
        m_statement->Declare(context);
}

RKScriptForIn::ForInStatementPosition::~ForInStatementPosition()
{
    if (enumerator && objectValue.GetObject() == object && object)
        object->DeletePropertyEnumerator(enumerator);
}

RKScriptStatementPosition* RKScriptForIn::CreateStatementPosition()
{
    return new ForInStatementPosition(this);
}

RKScriptStatus& RKScriptForIn::Execute(RKScriptStatus& status, RKScriptExecutionContext* context)
{
    // Phases: -1 or 1 the declaration, 0 or 2 the object, then 0 a new
    // name, 3 in the statement.
    auto* record = dynamic_cast<ForInStatementPosition*>(context->GetStatementPosition(this));
    if (!record)
        throw new RKScriptRuntimeException(RKScriptErrorForInRecord, this);
    RKScriptExpression* variable = m_variable;
    if (m_declared) {
        if (auto* assignment = dynamic_cast<RKScriptOperator*>(m_variable))
            if (assignment->GetCode() == 23)
                variable = assignment->GetFirst();
    }
    if (record->index == -1 || record->index == 1) {
        if (m_declared) {
            RKScriptValue ignored;
            m_variable->Evaluate(status, ignored, context);
            if (SuspendedAt(status, record, 1))
                return status;
        }
        record->index = 0;
    }
    if (!record->object) {
        RKScriptValue value;
        EvaluateValue(status, value, m_object, context);
        if (SuspendedAt(status, record, 2))
            return status;
        value.ConvertToObject();
        RKScriptObject* object = value.GetObjectChecked();
        // The record holds the object while the loop walks its properties.
        record->objectValue.Assign(value);
        record->object = object;
        record->enumerator = object->CreatePropertyEnumerator();
        record->index = 0;
    }
    for (;;) {
        if (record->index != 3) {
            if (!record->enumerator)
                break;
            const RKString* next = record->object->NextProperty(record->enumerator);
            if (!next)
                break;
            const RKString name(*next);
            if (record->object->Get(name)->GetAttributes() & RKScriptAttributeDontEnum)
                continue;
            RKScriptValue target;
            RKScriptStatus inner;
            variable->Evaluate(inner, target, context);
            // Naming the loop variable cannot wait half-way.
            if (inner.Is(RKScriptStatusSuspended))
                throw new RKScriptRuntimeException(RKScriptErrorCannotSuspend, this);
            target.PutReference(context, RKScriptValue(name.GetText(), name.GetLength()));
            record->index = 0;
            if (MustSuspend(context)) {
                record->index = 3;
                return Done(status, RKScriptStatusSuspended);
            }
        }
        record->index = 3;
        RKScriptStatus inner;
        if (m_statement)
            m_statement->Execute(inner, context);
        if (inner.Is(RKScriptStatusSuspended))
            return Done(status, RKScriptStatusSuspended);
        record->index = 0;
        if (!context->GetReturnValue().IsUndefined())
            record->value.Assign(context->GetReturnValue());
        if (inner.Is(RKScriptStatusBreak))
            break;
        if (inner.Is(RKScriptStatusReturn))
            return Finish(status, context, this, RKScriptStatusReturn);
    }
    context->SetReturnValue(record->value);
    return Finish(status, context, this, RKScriptStatusNormal);
}

void RKScriptForIn::Declare(RKScriptExecutionContext* context)
{
    if (m_declared)
        context->DeclareVariable(m_variable);
    if (m_statement)
        m_statement->Declare(context);
}

RKScriptWith::WithStatementPosition::~WithStatementPosition()
{
    if (context && object && context->GetInnermostScope() == object)
        context->PopScope();
}

void RKScriptWith::WithStatementPosition::Push(RKScriptExecutionContext* scopeContext, RKScriptObject* scope)
{
    scopeContext->PushScope(scope);
    context = scopeContext;
    object = scope;
}

RKScriptStatementPosition* RKScriptWith::CreateStatementPosition()
{
    return new WithStatementPosition(this);
}

RKScriptStatus& RKScriptWith::Execute(RKScriptStatus& status, RKScriptExecutionContext* context)
{
    // Phases: -1 or 1 the object, 2 in the statement (the object pushed).
    auto* record = dynamic_cast<WithStatementPosition*>(context->GetStatementPosition(this));
    if (!record)
        throw new RKScriptRuntimeException(RKScriptErrorWithRecord, this);
    if (record->index != 2) {
        RKScriptValue value;
        EvaluateValue(status, value, m_object, context);
        if (SuspendedAt(status, record, 1))
            return status;
        value.ConvertToObject();
        record->Push(context, value.GetObjectChecked());
        record->index = 2;
    }
    RKScriptStatus inner;
    if (m_statement)
        m_statement->Execute(inner, context);
    if (inner.Is(RKScriptStatusSuspended))
        return Done(status, RKScriptStatusSuspended);
    return Finish(status, context, this, inner.Get());
}

void RKScriptWith::Declare(RKScriptExecutionContext* context)
{
    if (m_statement)
        m_statement->Declare(context);
}

RKScriptStatus& RKScriptSwitch::Execute(RKScriptStatus& status, RKScriptExecutionContext* context)
{
    // The index names the chosen case once the choice is made, so a case
    // that suspends goes on where it stopped.
    Record* record = context->GetIntegerPosition(this);
    const int32_t count = m_cases ? m_cases->GetCount() : 0;
    if (record->index < 0) {
        RKScriptValue discriminant;
        EvaluateStamped(status, discriminant, m_discriminant, context, this);
        if (status.Is(RKScriptStatusSuspended))
            return status;
        int32_t chosen = -1;
        for (int32_t i = 0; i < count && chosen < 0; ++i) {
            RKScriptCase* element = m_cases->GetAt(i);
            if (element->IsDefault()) {
                chosen = i;
                break;
            }
            RKScriptValue label;
            EvaluateValue(status, label, element->GetExpression(), context);
            if (status.Is(RKScriptStatusSuspended))
                return status;
            if (label.StrictEquals(discriminant))
                chosen = i;
        }
        if (chosen < 0)
            return Finish(status, context, this, RKScriptStatusNormal);
        record->index = chosen;
    }
    RKScriptStatus inner;
    if (RKScriptStatementBlock* body = m_cases->GetAt(record->index)->GetBody())
        body->Execute(inner, context);
    if (inner.Is(RKScriptStatusSuspended))
        return Done(status, RKScriptStatusSuspended);
    return Finish(status, context, this, inner.Is(RKScriptStatusBreak) ? RKScriptStatusNormal : inner.Get());
}

// ---- Expressions -----------------------------------------------------------

RKScriptStatus& RKScriptIdentifier::Evaluate(RKScriptStatus& status, RKScriptValue& result,
                                             RKScriptExecutionContext* context)
{
    for (int32_t i = 0; i < context->GetScopeCount(); ++i) {
        RKScriptObject* scope = context->GetScope(i);
        if (scope->HasProperty(m_name)) {
            result.SetReference(scope->GetHandle(), m_name.GetText());
            return Done(status, RKScriptStatusNormal);
        }
    }
    // Unresolved: reading it is an error, assigning makes a global variable.
    result.SetReference(0, m_name.GetText());
    return Done(status, RKScriptStatusNormal);
}

RKScriptStatus& RKScriptThis::Evaluate(RKScriptStatus& status, RKScriptValue& result,
                                       RKScriptExecutionContext* context)
{
    result.Assign(context->GetThis());
    return Done(status, RKScriptStatusNormal);
}

RKScriptStatus& RKScriptMemberSelection::Evaluate(RKScriptStatus& status, RKScriptValue& result,
                                                  RKScriptExecutionContext* context)
{
    // Phases: -1 or 1 the object, 2 the member (the object in the record).
    Record* record = context->GetIntegerPosition(this);
    RKScriptValue object;
    if (record->index == 2) {
        object.Assign(record->value);
    } else {
        EvaluateValue(status, object, m_object, context);
        if (SuspendedAt(status, record, 1))
            return status;
    }
    if (IsBracketForm()) {
        record->value.Assign(object);
        record->index = 2;
        RKScriptValue member;
        EvaluateValue(status, member, m_member, context);
        if (status.Is(RKScriptStatusSuspended))
            return status;
        object.ConvertToObject();
        member.ConvertToString();
        result.SetReference(object.GetHandle(), member.GetStringBuffer());
    } else {
        object.ConvertToObject();
        auto* identifier = dynamic_cast<RKScriptIdentifier*>(m_member);
        result.SetReference(object.GetHandle(), identifier ? identifier->GetName() : "");
    }
    return Finish(status, context, this, RKScriptStatusNormal);
}

RKScriptStatus& RKScriptConditionalOperator::Evaluate(RKScriptStatus& status, RKScriptValue& result,
                                                      RKScriptExecutionContext* context)
{
    // Phases: -1 or 1 the condition, 2 the true value, 3 the false value.
    Record* record = context->GetIntegerPosition(this);
    if (record->index != 2 && record->index != 3) {
        bool condition = false;
        EvaluateCondition(status, condition, m_condition, context, nullptr);
        if (SuspendedAt(status, record, 1))
            return status;
        record->index = condition ? 2 : 3;
    }
    EvaluateValue(status, result, record->index == 2 ? m_ifTrue : m_ifFalse, context);
    if (status.Is(RKScriptStatusSuspended))
        return status;
    return Finish(status, context, this, RKScriptStatusNormal);
}

RKScriptStatus& RKScriptFunctionDefinition::Evaluate(RKScriptStatus& status, RKScriptValue& result,
                                                     RKScriptExecutionContext*)
{
    // Each evaluation makes a new function object.
    result.SetObject(new RKScriptStandardFunctionInstance(this));
    return Done(status, RKScriptStatusNormal);
}

RKScriptStatementPosition* RKScriptFunctionCall::CreateStatementPosition()
{
    return new FunctionCallStatementPosition(this);
}

RKScriptStatus& RKScriptFunctionCall::Evaluate(RKScriptStatus& status, RKScriptValue& result,
                                               RKScriptExecutionContext* context)
{
    // Phases: -1 or 1 the callee, 0 or 3 + k the arguments from k, 2 the call.
    auto* record = dynamic_cast<FunctionCallStatementPosition*>(context->GetStatementPosition(this));
    if (!record)
        throw new RKScriptRuntimeException(RKScriptErrorCallRecord, this);
    if (record->index == -1 || record->index == 1) {
        m_callee->Evaluate(status, record->callee, context);
        if (SuspendedAt(status, record, 1))
            return status;
        record->index = 0;
    }
    if (record->index != 2) {
        if (!EvaluateArguments(status, record, m_arguments, context))
            return Done(status, RKScriptStatusSuspended);
        RKScriptValue callee(record->callee);
        callee.Dereference(context);
        if (!callee.IsObject())
            throw new RKScriptRuntimeException(RKScriptErrorNotAFunction, this);
        record->function = callee.GetObjectChecked();
        // The this value: the base of the callee's reference, unless it is
        // an activation object (a local function); otherwise no object.
        RKScriptObject* base = record->callee.IsReference() ? record->callee.GetReferenceObject() : nullptr;
        if (base && (base->GetObjectType() & 0xf) != RKScriptFamilyActivation)
            record->thisValue.SetObject(base);
        else
            record->thisValue.SetObjectHandle(0);
        // From here on the record holds the function itself, which keeps it
        // alive while it runs and is called again on a resumption.
        record->callee.Assign(callee);
        record->index = 2;
    }
    RKScriptObject* function = record->callee.GetObjectChecked();
    record->function = function;
    RKScriptStatus called;
    context->ClearReturnValue();
    function->Call(called, context, record->arguments, record->count, record->thisValue);
    if (called.Is(RKScriptStatusSuspended))
        return Done(status, RKScriptStatusSuspended);
    if (called.Is(RKScriptStatusReturn))
        result.Assign(context->GetReturnValue());
    else
        result.SetUndefined();
    return Finish(status, context, this, RKScriptStatusNormal);
}

RKScriptStatementPosition* RKScriptNew::CreateStatementPosition()
{
    return new NewStatementPosition(this);
}

RKScriptStatus& RKScriptNew::Evaluate(RKScriptStatus& status, RKScriptValue& result, RKScriptExecutionContext* context)
{
    // Phases as for a call.
    auto* record = dynamic_cast<NewStatementPosition*>(context->GetStatementPosition(this));
    if (!record)
        throw new RKScriptRuntimeException(RKScriptErrorNewRecord, this);
    if (record->index == -1 || record->index == 1) {
        EvaluateValue(status, record->constructor, m_constructor, context);
        if (SuspendedAt(status, record, 1))
            return status;
        record->index = 0;
    }
    if (record->index != 2) {
        if (!EvaluateArguments(status, record, m_arguments, context))
            return Done(status, RKScriptStatusSuspended);
        if (!record->constructor.IsObject())
            throw new RKScriptRuntimeException(RKScriptErrorNewNotObject, this);
        record->object = record->constructor.GetObjectChecked();
        record->index = 2;
    }
    RKScriptObject* constructor = record->constructor.GetObjectChecked();
    RKScriptStatus constructed;
    context->ClearReturnValue();
    constructor->Construct(constructed, context, record->arguments, record->count, record->second);
    if (constructed.Is(RKScriptStatusSuspended))
        return Done(status, RKScriptStatusSuspended);
    if (!context->GetReturnValue().IsObject())
        throw new RKScriptRuntimeException(RKScriptErrorNewResultNotObject, this);
    if (constructed.Is(RKScriptStatusReturn))
        result.Assign(context->GetReturnValue());
    else
        result.SetUndefined();
    return Finish(status, context, this, RKScriptStatusNormal);
}
