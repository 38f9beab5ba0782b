#include "script/RKScriptStandardFunctionInstance.h"

#include "script/RKScriptExecutionContext.h"
#include "script/RKScriptFunctionDefinition.h"
#include "script/RKScriptIdentifierList.h"
#include "script/RKScriptIdleBlocks.h"
#include "script/RKScriptRuntimeException.h"
#include "script/RKScriptSession.h"
#include "script/RKScriptStackGuard.h"
#include "script/RKScriptStandardObjectInstance.h"
#include "script/RKScriptStandardObjects.h"

namespace {
const RKString& PrototypeName()
{
    static const RKString name("prototype");
    return name;
}

void DeleteRecord(void* block) noexcept
{
    ::operator delete(block);
}
// Memory of freed call records of this thread, kept for the next calls (as
// many as the instruction session keeps contexts: a deep recursion ends
// and comes back with as many calls).
using IdleRecords = RKScriptIdleBlocks<1024, DeleteRecord>;
}

void* RKScriptStandardFunctionInstance::FunctionStatementPosition::operator new(size_t size)
{
    if (size == sizeof(FunctionStatementPosition))
        if (void* kept = IdleRecords::Take())
            return kept;
    return ::operator new(size);
}

void RKScriptStandardFunctionInstance::FunctionStatementPosition::operator delete(void* memory, size_t size)
{
    if (size != sizeof(FunctionStatementPosition) || !IdleRecords::Keep(memory))
        ::operator delete(memory);
}

RKScriptStandardFunctionInstance::FunctionStatementPosition::~FunctionStatementPosition()
{
    if (context)
        context->Discard();
}

RKScriptStandardFunctionInstance::RKScriptStandardFunctionInstance(RKScriptFunctionDefinition* definition,
                                                                   const char* name)
    : m_definition(definition)
{
    if (m_definition)
        m_definition->AddRef();
    if (name)
        m_name = name;
    RKScriptIdentifierList* parameters = m_definition ? m_definition->GetParameters() : nullptr;
    RKScriptValue length(parameters ? static_cast<int>(parameters->GetCount()) : 0);
    PutDirect("length", length,
              RKScriptAttributeReadOnly | RKScriptAttributeDontEnum | RKScriptAttributeDontDelete);
}

RKScriptStandardFunctionInstance::~RKScriptStandardFunctionInstance()
{
    if (m_definition)
        m_definition->Release();
}

bool RKScriptStandardFunctionInstance::FormsPrototypePair(RKScriptObject* object)
{
    static const RKString constructorName("constructor");
    const RKScriptValue* prototype = GetOwnProperty(PrototypeName());
    if (!object || !prototype || prototype->GetObject() != object)
        return false;
    const RKScriptValue* constructor = object->GetOwnProperty(constructorName);
    return constructor && constructor->GetObject() == this;
}

void RKScriptStandardFunctionInstance::Release()
{
    // The reference released now and the one of the prototype's "constructor"
    // are the last two, and the prototype is held only by "prototype". (A
    // table seen without "prototype" is not searched again until it changes.)
    if (GetReferenceCount() == 2 && GetPropertyTable().GetStamp() != m_stampWithoutPrototype) {
        // The own entry the last construction found, while the table keeps
        // its stamp (a constructor's callee reference ends here every call).
        const RKScriptValue* prototype = m_prototypeStamp == GetPropertyTable().GetStamp()
                                             ? m_prototypeEntry->value
                                             : GetOwnProperty(PrototypeName());
        if (!prototype)
            m_stampWithoutPrototype = GetPropertyTable().GetStamp();
        RKScriptObject* object = prototype ? prototype->GetObject() : nullptr;
        if (object && object->GetReferenceCount() == 1 && FormsPrototypePair(object)) {
            RemoveProperty(PrototypeName());
            RKScriptObject::Release();
            return;
        }
    }
    RKScriptObject::Release();
}

RKScriptObject* RKScriptStandardFunctionInstance::GetPrototype()
{
    RKScriptStandardObjects* set = RKScriptStandardObjects::Current();
    return set ? set->GetFunctionPrototype() : nullptr;
}

int32_t RKScriptStandardFunctionInstance::GetObjectType()
{
    return RKScriptTypeFunctionInstance;
}

const RKScriptValue* RKScriptStandardFunctionInstance::Get(const RKString& name)
{
    if (RKScriptValue* own = GetOwnProperty(name))
        return own;
    if (!(name == PrototypeName()))
        return RKScriptObject::Get(name);
    // First read of "prototype": a plain object whose "constructor" is this function.
    auto* prototype = new RKScriptStandardObjectInstance();
    RKScriptValue prototypeValue(prototype);
    prototypeValue.SetAttributes(RKScriptAttributeDontEnum);
    Put(PrototypeName(), prototypeValue);
    RKScriptValue functionValue(this);
    functionValue.SetAttributes(RKScriptAttributeDontEnum);
    prototype->Put("constructor", functionValue);
    if (RKScriptValue* own = GetOwnProperty(name))
        return own;
    return RKScriptObject::Get(name);
}

bool RKScriptStandardFunctionInstance::HasProperty(const RKString& name)
{
    if (name == PrototypeName())
        return true;
    return RKScriptObject::HasProperty(name);
}

RKScriptStandardFunctionInstance::FunctionStatementPosition* RKScriptStandardFunctionInstance::GetCallRecord(
    RKScriptExecutionContext* context)
{
    if (RKScriptStatementPosition* record = context->FindCallPosition()) {
        auto* call = dynamic_cast<FunctionStatementPosition*>(record);
        if (!call)
            throw new RKScriptRuntimeException(RKScriptErrorFunctionRecord);
        return call;
    }
    auto* call = new FunctionStatementPosition();
    context->AddStatementPosition(call);
    return call;
}

RKScriptStatus& RKScriptStandardFunctionInstance::Call(RKScriptStatus& status, RKScriptExecutionContext* context,
                                                       RKScriptValue* arguments, int32_t count,
                                                       const RKScriptValue& thisValue)
{
    FunctionStatementPosition* record = GetCallRecord(context);
    if (!record->context) {
        RKScriptStackGuard::Check();
        record->context = context->GetSession()->CreateFunctionContext(context, this, arguments, count, thisValue);
    }
    const int32_t result = RKScriptExecutionContext::RunCallee(record->context);
    if (result == RKScriptStatusSuspended) {
        status.Set(RKScriptStatusSuspended);
        return status;
    }
    // The callee's context ends with its record: its value can be moved.
    context->GetReturnValue() = std::move(record->context->GetReturnValue());
    context->PopStatementPosition(nullptr);
    status.Set(result);
    return status;
}

RKScriptValue RKScriptStandardFunctionInstance::MakeConstructed()
{
    // (Not value-initialised: every member has its initialiser, and zeroing
    // the whole object first cost more than making it.)
    auto* created = new RKScriptStandardObjectInstance;
    RKScriptValue createdValue(created);
    // The own "prototype" found by the last construction while the
    // table keeps its stamp (Get answers it from there).
    const RKScriptValue* prototype;
    if (m_prototypeStamp == GetPropertyTable().GetStamp()) {
        prototype = m_prototypeEntry->value;
    } else {
        prototype = Get(PrototypeName());
        RKScriptPropertyTable::Entry* entry = GetPropertyTable().Find(PrototypeName());
        if (entry && entry->value == prototype) {
            m_prototypeStamp = GetPropertyTable().GetStamp();
            m_prototypeEntry = entry;
        }
    }
    if (prototype && prototype->GetKind() == RKScriptKindObject)
        if (RKScriptObject* object = prototype->GetObject())
            created->SetPrototype(object);
    return createdValue;
}

RKScriptStatus& RKScriptStandardFunctionInstance::Construct(RKScriptStatus& status,
                                                            RKScriptExecutionContext* context,
                                                            RKScriptValue* arguments, int32_t count,
                                                            const RKScriptValue&)
{
    FunctionStatementPosition* record = GetCallRecord(context);
    if (!record->context) {
        RKScriptStackGuard::Check();
        RKScriptValue createdValue = MakeConstructed();
        record->context = context->GetSession()->CreateFunctionContext(context, this, arguments, count, createdValue);
    }
    const int32_t result = RKScriptExecutionContext::RunCallee(record->context);
    if (result == RKScriptStatusSuspended) {
        status.Set(RKScriptStatusSuspended);
        return status;
    }
    const RKScriptValue& returned = record->context->GetReturnValue();
    if (result == RKScriptStatusReturn && returned.GetKind() == RKScriptKindObject)
        context->SetReturnValue(returned);
    else
        context->SetReturnValue(record->context->GetThis());
    context->PopStatementPosition(nullptr);
    status.Set(RKScriptStatusReturn);
    return status;
}
