#include "script/RKScriptExecutionContext.h"

#include "script/RKScriptActivationObject.h"
#include "script/RKScriptIdentifier.h"
#include "script/RKScriptIdentifierList.h"
#include "script/RKScriptExpressionList.h"
#include "script/RKScriptFunctionDefinition.h"
#include "script/RKScriptGlobalObject.h"
#include "script/RKScriptObject.h"
#include "script/RKScriptOperator.h"
#include "script/RKScriptRuntimeException.h"
#include "script/RKScriptSession.h"
#include "script/RKScriptStandardFunctionInstance.h"
#include "script/RKScriptStatementBlock.h"
#include "script/RKScriptStatementList.h"
#include "script/IRKScriptOutput.h"

RKScriptExecutionContext::RKScriptExecutionContext(RKScriptSession* session, RKScriptStatementList* statements,
                                                   RKScriptCodeKind kind)
    : m_statements(statements), m_session(session), m_parent(nullptr), m_kind(kind)
{
}

RKScriptExecutionContext::RKScriptExecutionContext(RKScriptExecutionContext* parent, RKScriptStatementList* statements,
                                                   RKScriptCodeKind kind)
    : m_statements(statements), m_session(parent ? parent->GetSession() : nullptr), m_parent(parent), m_kind(kind)
{
}

RKScriptExecutionContext::RKScriptExecutionContext(RKScriptExecutionContext* parent,
                                                   RKScriptStandardFunctionInstance* function,
                                                   RKScriptValue* arguments, int32_t count,
                                                   const RKScriptValue& thisValue, RKScriptCodeKind kind)
    : m_session(parent ? parent->GetSession() : nullptr),
      m_parent(parent),
      m_kind(kind),
      m_function(function),
      m_arguments(arguments),
      m_count(count),
      m_this(thisValue)
{
}

RKScriptExecutionContext::~RKScriptExecutionContext()
{
    try {
        ClearStatementPositions();
        PopAllScopes();
    } catch (RKScriptRuntimeException* e) {
        delete e;
    } catch (...) {
    }
    if (m_activation) {
        RKScriptActivationObject* activation = m_activation;
        m_activation = nullptr;
        activation->Release();
        delete activation;
    }
    delete m_ownedBlock;
}

void RKScriptExecutionContext::Discard()
{
    delete this;
}

int32_t RKScriptExecutionContext::RunCallee(RKScriptExecutionContext* callee)
{
    const int32_t result = callee->Run();
    if (result == RKScriptStatusError)
        throw new RKScriptRuntimeException(RKScriptErrorAlreadyReported);
    return result;
}

int32_t RKScriptExecutionContext::Run()
{
    if (m_state == 0)
        Prepare();
    m_state = 1;
    RKScriptStatus status(RKScriptStatusNormal);
    try {
        if (m_codeToRun)
            m_codeToRun->Execute(status, this);
        if (status.Is(RKScriptStatusSuspended))
            return RKScriptStatusSuspended;
    } catch (RKScriptRuntimeException* e) {
        ReportAndDelete(e);
        status.Set(RKScriptStatusError);
    } catch (...) {
        ReportAndDelete(new RKScriptRuntimeException(RKScriptErrorInternal));
        status.Set(RKScriptStatusError);
    }
    FinishRun(status);
    return status.Get();
}

void RKScriptExecutionContext::FinishRun(RKScriptStatus& status)
{
    m_state = 2;
    try {
        ClearStatementPositions();
        PopAllScopes();
    } catch (RKScriptRuntimeException* e) {
        delete e;
        ReportAndDelete(new RKScriptRuntimeException(RKScriptErrorInternal));
        status.Set(RKScriptStatusError);
    } catch (...) {
        ReportAndDelete(new RKScriptRuntimeException(RKScriptErrorInternal));
        status.Set(RKScriptStatusError);
    }
}

void RKScriptExecutionContext::ReportAndDelete(RKScriptRuntimeException* error)
{
    try {
        if (m_session)
            m_session->ReportError(*error);
    } catch (...) {
        delete error;
        throw;
    }
    delete error;
}

RKString RKScriptExecutionContext::GetSourceName()
{
    return RKString();
}

int32_t RKScriptExecutionContext::GetCurrentLine()
{
    return 0;
}

void RKScriptExecutionContext::CopyParentScopes()
{
    for (int32_t i = m_parent->GetScopeCount() - 1; i >= 0; --i)
        PushScope(m_parent->GetScope(i));
}

void RKScriptExecutionContext::Prepare()
{
    if (m_kind == EvalCode && !m_parent)
        m_kind = GlobalCode;

    switch (m_kind) {
    case GlobalCode: {
        RKScriptGlobalObject* global = m_session ? m_session->GetGlobalObject() : nullptr;
        if (global)
            PushScope(global);
        if (m_statements) {
            for (int32_t i = 0; i < m_statements->GetCount(); ++i)
                m_statements->GetAt(i)->Declare(this);
        }
        RKScriptObject* thisObject = m_session ? m_session->GetThisObject() : nullptr;
        if (!thisObject)
            thisObject = global;
        m_this.SetObject(thisObject);
        m_ownedBlock = new RKScriptStatementBlock(m_statements, 0);
        m_codeToRun = m_ownedBlock;
        break;
    }
    case EvalCode:
        CopyParentScopes();
        if (m_statements) {
            for (int32_t i = 0; i < m_statements->GetCount(); ++i)
                m_statements->GetAt(i)->Declare(this);
        }
        m_this.Assign(m_parent->GetThis());
        m_ownedBlock = new RKScriptStatementBlock(m_statements, 0);
        m_codeToRun = m_ownedBlock;
        break;
    case FunctionCode: {
        RKScriptFunctionDefinition* definition = m_function->GetDefinition();
        RKScriptGlobalObject* global = m_session->GetGlobalObject();
        PushScope(global);
        m_activation = new RKScriptActivationObject(definition->GetParameters(), m_arguments, m_count, m_function);
        m_activation->AddRef();
        PushScope(m_activation);
        RKScriptStatementBlock* body = definition->GetBody();
        if (body)
            body->Declare(this);
        if (m_this.GetKind() == RKScriptKindUndefined || m_this.GetKind() == RKScriptKindNull)
            m_this.SetObject(global);
        m_codeToRun = body;
        break;
    }
    }
}

int32_t RKScriptExecutionContext::DeclareVariables(RKScriptExpressionList* declarations)
{
    if (!declarations)
        return 0;
    int32_t count = declarations->GetCount();
    for (int32_t i = 0; i < count; ++i)
        DeclareVariable(declarations->GetAt(i));
    return count;
}

void RKScriptExecutionContext::DeclareVariable(RKScriptExpression* declaration)
{
    RKScriptIdentifier* identifier = dynamic_cast<RKScriptIdentifier*>(declaration);
    if (!identifier) {
        RKScriptOperator* op = dynamic_cast<RKScriptOperator*>(declaration);
        if (op && op->GetCode() == 23)
            identifier = dynamic_cast<RKScriptIdentifier*>(op->GetFirst());
    }
    if (!identifier)
        return;
    RKScriptObject* scope = GetInnermostScope();
    if (!scope)
        return;
    RKString name(identifier->GetName());
    if (!scope->HasProperty(name))
        scope->Put(name, RKScriptValue::Undefined());
}

RKScriptStatementPosition* RKScriptExecutionContext::GetStatementPosition(RKScriptStatement* statement)
{
    for (RKScriptStatementPosition* record : m_positions)
        if (record->GetStatement() == statement)
            return record;
    RKScriptStatementPosition* record = statement->CreateStatementPosition();
    if (record) {
        m_mayHoldPositions = true;
        m_positions.push_back(record);
    }
    return record;
}

RKScriptExecutionContext::IntegerStatementPosition* RKScriptExecutionContext::GetIntegerPosition(const void* key)
{
    // From the top: the record asked for is most often the newest. Other
    // records (calls: key null) are not counted and are searched for.
    if (!key || HoldsPositionOf(key))
        for (auto it = m_positions.rbegin(); it != m_positions.rend(); ++it)
            if (static_cast<const void*>((*it)->GetStatement()) == key)
                return dynamic_cast<IntegerStatementPosition*>(*it);
    auto* record = new IntegerStatementPosition(static_cast<const RKScriptStatement*>(key));
    PushPosition(record);
    return record;
}

RKScriptExecutionContext::IntegerStatementPosition* RKScriptExecutionContext::GetChainPosition(size_t& slot,
                                                                                           const void* key)
{
    auto holds = [&](size_t i) { return static_cast<const void*>(m_positions[i]->GetStatement()) == key; };
    if (slot == SIZE_MAX) {
        for (size_t i = 0; HoldsPositionOf(key) && i < m_positions.size(); ++i)
            if (holds(i)) {
                slot = i;
                return dynamic_cast<IntegerStatementPosition*>(m_positions[i]);
            }
    } else if (slot + 1 < m_positions.size() && holds(slot + 1)) {
        ++slot;
        return dynamic_cast<IntegerStatementPosition*>(m_positions[slot]);
    }
    auto* record = new IntegerStatementPosition(static_cast<const RKScriptStatement*>(key));
    PushPosition(record);
    slot = m_positions.size() - 1;
    return record;
}

RKScriptStatementPosition* RKScriptExecutionContext::GetCallPosition(PositionFactory factory)
{
    if (RKScriptStatementPosition* record = FindCallPosition())
        return record;
    RKScriptStatementPosition* record = factory();
    AddStatementPosition(record);
    return record;
}

void RKScriptExecutionContext::AddStatementPosition(RKScriptStatementPosition* record)
{
    m_mayHoldPositions = true;
    try {
        m_positions.push_back(record);
    } catch (...) {
        delete record;
        throw;
    }
}

void RKScriptExecutionContext::PushPosition(RKScriptStatementPosition* record)
{
    m_mayHoldPositions = true;
    try {
        m_positions.push_back(record);
        ++m_positionKeys[record->GetStatement()];
    } catch (...) {
        if (!m_positions.empty() && m_positions.back() == record)
            m_positions.pop_back();
        delete record;
        throw;
    }
}

void RKScriptExecutionContext::ForgetPositionKey(const RKScriptStatementPosition* record)
{
    if (m_positionKeys.empty())
        return;
    auto it = m_positionKeys.find(record->GetStatement());
    if (it != m_positionKeys.end() && --it->second == 0)
        m_positionKeys.erase(it);
}

void RKScriptExecutionContext::PopStatementPosition(const RKScriptStatement*)
{
    if (m_positions.empty())
        return;
    RKScriptStatementPosition* record = m_positions.back();
    m_positions.pop_back();
    ForgetPositionKey(record);
    delete record;
}

void RKScriptExecutionContext::ClearAllStatementPositions()
{
    while (!m_positions.empty()) {
        RKScriptStatementPosition* record = m_positions.back();
        m_positions.pop_back();
        delete record;
    }
    // (Clearing an empty map still wipes its buckets.)
    if (!m_positionKeys.empty())
        m_positionKeys.clear();
    m_mayHoldPositions = false;
}

IRKScriptOutput* RKScriptExecutionContext::GetOutput() const
{
    return m_session ? m_session->GetOutput() : nullptr;
}

void RKScriptExecutionContext::WriteOutput(const char* pane, const char* text)
{
    if (IRKScriptOutput* output = GetOutput())
        output->Write(pane, text);
}
