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

namespace {

// Holds a reference on an object for a scope.
class HeldObject {
public:
    explicit HeldObject(RKScriptObject* object) : m_object(object) { m_object->AddRef(); }
    ~HeldObject() { m_object->Release(); }
    HeldObject(const HeldObject&) = delete;
    HeldObject& operator=(const HeldObject&) = delete;

private:
    RKScriptObject* m_object;
};


// Scope objects of these exact classes look names up in their own property
// table first, as the base object does, so an own property found there is
// the answer of HasProperty and Get alike. (An activation has no prototype
// and no methods; a global object has methods, found by the slow path.)
enum class ScopeKind { Other, Activation, Global };

ScopeKind KindOfScope(RKScriptObject* scope)
{
    const std::type_info& type = typeid(*scope);
    if (type == typeid(RKScriptActivationObject))
        return ScopeKind::Activation;
    if (type == typeid(RKScriptGlobalObject))
        return ScopeKind::Global;
    return ScopeKind::Other;
}

// The own property that a plain lookup of the name would find, or null when
// the slow path must decide. The arguments object of an activation may not
// be made yet: until it is, that name takes the slow path.
RKScriptValue* PlainOwnProperty(RKScriptObject* scope, ScopeKind kind, const RKString& name, bool& absent)
{
    absent = false;
    if (kind == ScopeKind::Other)
        return nullptr;
    if (kind == ScopeKind::Activation && RKScriptActivationObject::IsArgumentsName(name) &&
        static_cast<RKScriptActivationObject*>(scope)->IsArgumentsPending())
        return nullptr;
    RKScriptValue* own = scope->GetOwnProperty(name);
    absent = !own && kind == ScopeKind::Activation;
    return own;
}

// The live object of a slot, converting it in place when it is not an
// object; a handle that names no live object raises 1030.
RKScriptObject* SlotObject(RKScriptValue& slot)
{
    if (slot.GetKind() != RKScriptKindObject)
        slot.ConvertToObject();
    return slot.GetObjectChecked();
}

// A copy of a stored value for the operand stack (attributes cleared).
void CopyOut(RKScriptValue& slot, const RKScriptValue& value)
{
    slot.CopyFrom(value);
    slot.SetAttributes(0);
}

// A value taken from a stack slot. One that owns nothing, going over a place
// that holds nothing to release, is copied by its first eight bytes and left
// in the slot (mostly just written eight bytes at a time, where a wider load
// would stall).
void MoveOut(RKScriptValue& place, RKScriptValue& slot)
{
    if (place.GetKind() < RKScriptKindString && slot.GetKind() < RKScriptKindString)
        place.CopyFrom(slot);
    else
        place = std::move(slot);
}

// Whether the object is of exactly that class. The type records are
// compared by address, which never takes two classes for one (a class seen
// through two records is only taken for another, and the caller then goes
// the general way); comparing them by name costs a string comparison for
// every other class.
template <class T>
bool IsExactly(RKScriptObject* object)
{
    return &typeid(*object) == &typeid(T);
}

// A value as a new context has it.
void Reset(RKScriptValue& value)
{
    value.SetUndefined();
    value.SetAttributes(0);
}

// A plain object answers Get and Put of an own property from its table.
// (The type records are compared by address: comparing their names costs
// more for every other object, and a miss only takes the general way.)
bool IsPlainObject(RKScriptObject* object)
{
    return &typeid(*object) == &typeid(RKScriptStandardObjectInstance);
}

// fmod, with whole numbers of 32 bits (the common case) divided as integers:
// the same result, a zero taking the sign of the dividend as fmod's does.
inline double Remainder(double a, double b)
{
    if (a >= -2147483647.0 && a <= 2147483647.0 && b >= 1.0 && b <= 2147483647.0) {
        const int32_t whole = static_cast<int32_t>(a);
        const int32_t divisor = static_cast<int32_t>(b);
        if (static_cast<double>(whole) == a && static_cast<double>(divisor) == b) {
            const int32_t remainder = whole % divisor;
            return remainder == 0 ? std::copysign(0.0, a) : static_cast<double>(remainder);
        }
    }
    return std::fmod(a, b);
}

bool IsLengthName(const RKString& name)
{
    return name.GetLength() == 6 && std::memcmp(name.GetText(), "length", 6) == 0;
}

// Contexts of finished function calls that this thread keeps for the next
// calls.
class IdleContexts;
thread_local bool t_idleContextsAlive = false;

class IdleContexts {
public:
    static constexpr size_t kLimit = 1024;
    static constexpr size_t kSearched = 8;
    static constexpr size_t kSpread = 8;
    IdleContexts() { t_idleContextsAlive = true; }
    ~IdleContexts()
    {
        t_idleContextsAlive = false;
        for (RKScriptJITExecutionContext* context : m_contexts)
            delete context;
    }
    IdleContexts(const IdleContexts&) = delete;
    IdleContexts& operator=(const IdleContexts&) = delete;

    // One whose activation object was made for the program when one of
    // the last few is (calls of a few functions take turns), else one with
    // none; while few are kept, none (a new context is made) rather than
    // one whose activation object would be thrown away.
    RKScriptJITExecutionContext* Take(uint64_t program)
    {
        const size_t n = m_contexts.size();
        // Mostly the last one (a recursion takes back what it gave).
        if (n && m_programs[n - 1] == program) {
            RKScriptJITExecutionContext* context = m_contexts[n - 1];
            m_contexts.pop_back();
            m_programs.pop_back();
            return context;
        }
        size_t chosen = n;
        for (size_t i = n, end = n > kSearched ? n - kSearched : 0; i > end; --i) {
            const uint64_t kept = m_programs[i - 1];
            if (kept == program) {
                chosen = i - 1;
                break;
            }
            if (kept == 0 && chosen == n)
                chosen = i - 1;
        }
        if (chosen == n) {
            if (n < kSpread)
                return nullptr;
            chosen = n - 1;
        }
        RKScriptJITExecutionContext* context = m_contexts[chosen];
        m_contexts[chosen] = m_contexts[n - 1];
        m_programs[chosen] = m_programs[n - 1];
        m_contexts.pop_back();
        m_programs.pop_back();
        return context;
    }
    bool Keep(RKScriptJITExecutionContext* context)
    {
        if (m_contexts.size() >= kLimit)
            return false;
        // Room for all at once, so the two lists never part.
        if (m_contexts.capacity() < kLimit) {
            try {
                m_contexts.reserve(kLimit);
                m_programs.reserve(kLimit);
            } catch (...) {
                return false;
            }
        }
        m_contexts.push_back(context);
        m_programs.push_back(context->KeptProgram());
        return true;
    }
    bool IsFull() const { return m_contexts.size() >= kLimit; }
    void Forget(uint64_t program)
    {
        for (uint64_t& kept : m_programs)
            if (kept == program)
                kept = 0;
    }
    const std::vector<RKScriptJITExecutionContext*>& GetContexts() const { return m_contexts; }

private:
    std::vector<RKScriptJITExecutionContext*> m_contexts;
    // Their KeptProgram, side by side: the search reads no idle context.
    std::vector<uint64_t> m_programs;
};
thread_local IdleContexts t_idleContexts;

}

RKScriptJITExecutionContext::RKScriptJITExecutionContext(RKScriptSession* session, RKScriptJITCode* code)
    : RKScriptExecutionContext(session, nullptr, GlobalCode), m_code(code), m_ownsCode(false)
{
}

RKScriptJITExecutionContext::RKScriptJITExecutionContext(RKScriptExecutionContext* parent, RKScriptJITCode* code,
                                                         bool ownsCode)
    : RKScriptExecutionContext(parent, nullptr, EvalCode), m_code(code), m_ownsCode(ownsCode)
{
}

RKScriptJITExecutionContext::RKScriptJITExecutionContext(RKScriptExecutionContext* parent,
                                                         RKScriptJITStandardFunctionInstance* function,
                                                         RKScriptValue* arguments, int32_t count,
                                                         const RKScriptValue& thisValue)
    : RKScriptExecutionContext(parent, function, arguments, count, thisValue, FunctionCode),
      m_code(function->GetCode()),
      m_ownsCode(false)
{
}

RKScriptJITExecutionContext::~RKScriptJITExecutionContext()
{
    // Callee contexts on the position stack go before the code they may run.
    try {
        ClearStatementPositions();
        SetCallee(nullptr);
    } catch (RKScriptRuntimeException* e) {
        delete e;
    } catch (...) {
    }
    if (m_ownsCode)
        delete m_code;
    if (m_arrays != NoKnownArrays())
        delete[] m_arrays;
}

RKScriptJITExecutionContext::KnownArray* RKScriptJITExecutionContext::NoKnownArrays()
{
    // All handles 0: no lookup ever matches one of these, so none is written.
    static KnownArray none[kKnownArrays];
    return none;
}

RKScriptJITExecutionContext* RKScriptJITExecutionContext::CreateForCall(RKScriptExecutionContext* parent,
                                                                        RKScriptJITStandardFunctionInstance* function,
                                                                        RKScriptValue* arguments, int32_t count,
                                                                        const RKScriptValue& thisValue)
{
    RKScriptJITCode* code = function->GetCode();
    RKScriptJITProgram* program = code ? code->GetProgram() : nullptr;
    RKScriptJITExecutionContext* context = t_idleContexts.Take(program ? program->id : 0);
    if (!context) {
        context = new RKScriptJITExecutionContext(parent, function, arguments, count, thisValue);
        context->m_reusable = true;
        return context;
    }
    // As the constructor for function code would set it up.
    context->m_session = parent ? parent->GetSession() : nullptr;
    context->m_parent = parent;
    context->m_kind = FunctionCode;
    context->m_function = function;
    context->m_arguments = arguments;
    context->m_count = count;
    try {
        context->m_this.Assign(thisValue);
    } catch (...) {
        delete context;
        throw;
    }
    context->m_code = function->GetCode();
    return context;
}

void RKScriptJITExecutionContext::ForgetProgram(uint64_t program)
{
    if (program && t_idleContextsAlive)
        t_idleContexts.Forget(program);
}

void RKScriptJITExecutionContext::Discard()
{
    if (m_reusable && t_idleContextsAlive && !t_idleContexts.IsFull() && EndForReuse() && t_idleContexts.Keep(this))
        return;
    delete this;
}

void RKScriptJITExecutionContext::ReleaseKeptThis()
{
    try {
        Reset(m_this);
        Reset(m_callThis);
        if (m_activation)
            m_activation->DropSpareArguments();
    } catch (RKScriptRuntimeException* e) {
        delete e;
    } catch (...) {
    }
}

bool RKScriptJITExecutionContext::EndForReuse()
{
    try {
        // What the destructors release, in their order.
        ClearStatementPositions();
        SetCallee(nullptr);
        PopAllScopes();
        if (m_activation) {
            bool keep = m_program && m_program->plainLocals && m_activationProgram &&
                        m_activationTable->GetStamp() == m_localStamp && m_activation->CanServeAgain();
            if (keep) {
                // Its entries are the locals.
                for (RKScriptValue* value : m_locals)
                    Reset(*value);
                m_activation->EndCall();
            } else {
                RKScriptActivationObject* activation = m_activation;
                m_activation = nullptr;
                activation->Release();
                delete activation;
            }
        }
        // The global object as this value stays while the script runs (it
        // is mostly the next call's too); see ReleaseKeptThis.
        const bool running = RKScriptObjectTable::IsRunning();
        if (!running || !IsGlobalObjectValue(m_this))
            Reset(m_this);
        if (!running || !IsGlobalObjectValue(m_callThis))
            Reset(m_callThis);
        Reset(m_returnValue);
        // Registers and slots are written before they are read: only what
        // they hold goes.
        if (!m_program || m_program->usesRegisters)
            for (RKScriptValue& value : m_registers)
                if (value.GetKind() >= RKScriptKindString)
                    value.SetUndefined();
        for (RKScriptValue& value : m_stack)
            if (value.GetKind() >= RKScriptKindString)
                value.SetUndefined();
    } catch (RKScriptRuntimeException* e) {
        delete e;
        return false;
    } catch (...) {
        return false;
    }
    if (!m_activation)
        m_activationProgram = 0;
    m_argumentsValue = nullptr;
    m_session = nullptr;
    m_parent = nullptr;
    m_function = nullptr;
    m_arguments = nullptr;
    m_count = 0;
    m_state = 0;
    m_code = nullptr;
    m_program = nullptr;
    m_ip = 0;
    m_top = 0;
    m_status = 0;
    m_enumerationRoom.clear();
    m_baseScopes = 0;
    m_plainGlobal = nullptr;
    m_plainBreakCheck = false;
    m_sessionFactsKnown = false;
    m_globalTable = nullptr;
    m_callPending = false;
    m_callCount = 0;
    return true;
}

RKString RKScriptJITExecutionContext::GetSourceName()
{
    return m_code ? m_code->GetSourceName() : RKString();
}

int32_t RKScriptJITExecutionContext::GetCurrentLine()
{
    if (!m_code || m_ip < 0 || m_ip >= m_code->GetInstructionCount())
        return 0;
    return m_code->GetInstruction(m_ip).GetLine();
}

void RKScriptJITExecutionContext::Prepare()
{
    m_ip = 0;
    int32_t depth = m_code ? m_code->GetMaxStackDepth() : 0;
    if (depth < 0)
        depth = 0;
    m_stack.resize(static_cast<size_t>(depth) + 2);
    m_top = 0;
    if (m_callPending || m_callee)
        ClearPendingCall();
    m_program = m_code ? m_code->GetProgram() : nullptr;

    if (m_kind == EvalCode && !m_parent)
        m_kind = GlobalCode;
    RKScriptGlobalObject* global = m_session ? m_session->GetGlobalObject() : nullptr;
    if (!m_sessionFactsKnown) {
        m_plainGlobal = global && typeid(*global) == typeid(RKScriptGlobalObject) ? global : nullptr;
        m_globalTable = m_plainGlobal ? &m_plainGlobal->GetPropertyTable() : nullptr;
        // The two sessions of the engine answer the break check with the
        // base one; subclasses may have their own.
        m_plainBreakCheck = m_session && (typeid(*m_session) == typeid(RKScriptJITSession) ||
                                          typeid(*m_session) == typeid(RKScriptSession));
    }
    m_sessionFactsKnown = false;
    switch (m_kind) {
    case GlobalCode: {
        const RKScriptValue& undefined = RKScriptValue::Undefined();
        if (global) {
            PushScope(global);
            for (int32_t i = 0; m_code && i < m_code->GetVariableCount(); ++i)
                global->Put(m_code->GetVariableName(i), undefined);
        }
        RKScriptObject* thisObject = m_session ? m_session->GetThisObject() : nullptr;
        if (!thisObject)
            thisObject = global;
        m_this.SetObject(thisObject);
        break;
    }
    case EvalCode: {
        const RKScriptValue& undefined = RKScriptValue::Undefined();
        CopyParentScopes();
        if (RKScriptObject* scope = GetInnermostScope())
            for (int32_t i = 0; m_code && i < m_code->GetVariableCount(); ++i)
                scope->Put(m_code->GetVariableName(i), undefined);
        m_this.Assign(m_parent->GetThis());
        break;
    }
    case FunctionCode:
        PrepareActivation(global);
        if (m_this.GetKind() == RKScriptKindUndefined || m_this.GetKind() == RKScriptKindNull)
            m_this.SetObject(global);
        break;
    }
    m_baseScopes = GetScopeCount();
}

void RKScriptJITExecutionContext::PrepareActivation(RKScriptGlobalObject* global)
{
    if (global)
        PushKnownScope(global, global == m_plainGlobal);
    RKScriptFunctionDefinition* definition = m_function->GetDefinition();
    RKScriptIdentifierList* parameters = definition ? definition->GetParameters() : nullptr;
    const bool locals = m_program && m_program->functionBody;
    if (m_activation && locals && m_activationProgram == m_program->id) {
        // The entries of the last call are there, all undefined: only the
        // arguments are put, through their values' pointers.
        m_activation->BeginCall(parameters, m_arguments, m_count, m_function);
        const std::vector<RKScriptJITProgram::Local>& names = m_program->locals;
        for (size_t k = 0; k < names.size(); ++k) {
            int32_t argument = names[k].argument;
            if (argument >= 0 && argument < m_count)
                m_locals[k]->CopyFrom(m_arguments[argument]);
        }
    } else {
        if (m_activation) {
            RKScriptActivationObject* old = m_activation;
            m_activation = nullptr;
            old->Release();
            delete old;
        }
        m_activationProgram = 0;
        m_activation = new RKScriptActivationObject(parameters, m_arguments, m_count, m_function);
        m_activation->AddRef();
        for (int32_t i = 0; m_code && i < m_code->GetVariableCount(); ++i)
            m_activation->Put(m_code->GetVariableName(i), RKScriptValue::Undefined());
        if (locals) {
            const std::vector<RKScriptJITProgram::Local>& names = m_program->locals;
            m_locals.resize(names.size());
            bool found = true;
            for (size_t k = 0; k < names.size() && found; ++k)
                found = (m_locals[k] = m_activation->GetOwnProperty(names[k].name)) != nullptr;
            if (found)
                m_activationProgram = m_program->id;
        }
    }
    m_activationScope = m_activation;
    m_activationTable = &m_activation->GetPropertyTable();
    m_localStamp = m_activationTable->GetStamp();
    m_argumentsValue = nullptr;
    PushKnownScope(m_activation, true);
}

int32_t RKScriptJITExecutionContext::Run()
{
    // The outermost run of the thread gives back, when it ends (while its
    // object table is still the running one), what the contexts kept for
    // the next calls still hold of its objects.
    const bool outermost = !RKScriptObjectTable::IsRunning();
    RKScriptObjectTable::RunScope tableScope;
    struct ReleaseKeptAtEnd {
        bool outermost;
        ~ReleaseKeptAtEnd()
        {
            if (outermost && t_idleContextsAlive)
                for (RKScriptJITExecutionContext* context : t_idleContexts.GetContexts())
                    context->ReleaseKeptThis();
        }
    } releaseKept{outermost};
    return RunWhileRunning();
}

int32_t RKScriptJITExecutionContext::RunWhileRunning()
{
    if (m_state == 0)
        Prepare();
    m_state = 1;
    m_status = RKScriptStatusNormal;
    RKScriptStatus status(RKScriptStatusNormal);
    try {
        Loop();
        if (m_status == RKScriptStatusSuspended) {
            // Only idle contexts keep an arguments object aside past the
            // run (see ReleaseKeptThis).
            if (m_activation)
                m_activation->DropSpareArguments();
            return RKScriptStatusSuspended;
        }
        status.Set(m_status);
    } catch (RKScriptRuntimeException* e) {
        if (e->GetPosition().IsUnknown())
            e->SetPosition(RKScriptSourcePosition(GetSourceName().GetText(), GetCurrentLine(), 0));
        ReportAndDelete(e);
        status.Set(RKScriptStatusError);
    } catch (...) {
        auto* e = new RKScriptRuntimeException(RKScriptErrorInternal);
        e->SetPosition(RKScriptSourcePosition(GetSourceName().GetText(), GetCurrentLine(), 0));
        ReportAndDelete(e);
        status.Set(RKScriptStatusError);
    }
    if (status.Is(RKScriptStatusError)) {
        // A further run of the finished context ends at once.
        ClearPendingCall();
        if (m_code)
            m_ip = m_code->GetInstructionCount();
    }
    // The scopes of a call, as FinishRun pops them, without the virtual calls.
    if (m_kind == FunctionCode && m_scopes.size() == 2 && m_scopes[1] == m_activation && m_activation &&
        m_scopes[0] == m_plainGlobal && m_plainGlobal && m_positions.empty() && m_positionKeys.empty()) {
        m_scopes.clear();
        m_activation->RKScriptObject::Release();
        m_plainGlobal->RKScriptObject::Release();
    }
    FinishRun(status);
    return status.Get();
}

void RKScriptJITExecutionContext::SetMaxStringLength(int32_t length)
{
    RKScriptValue::SetMaxStringLength(length);
}

int32_t RKScriptJITExecutionContext::GetMaxStringLength()
{
    return RKScriptValue::GetMaxStringLength();
}

void RKScriptJITExecutionContext::StackUnderflow()
{
    throw new RKScriptRuntimeException(RKScriptErrorInternal);
}

void RKScriptJITExecutionContext::GrowStack(int32_t needed)
{
    if (needed >= MaxStackSlots) {
        --m_top;
        throw new RKScriptRuntimeException(RKScriptErrorInternal);
    }
    size_t size = m_stack.size();
    size_t wanted = static_cast<size_t>(needed) + 1;
    if (wanted < size * 2)
        wanted = size * 2;
    if (wanted > static_cast<size_t>(MaxStackSlots))
        wanted = MaxStackSlots;
    m_stack.resize(wanted);
}

void RKScriptJITExecutionContext::OperandStack::Reserve(size_t capacity)
{
    RKScriptValue* grown = new RKScriptValue[capacity];
    for (size_t i = 0; i < m_size; ++i)
        grown[i] = std::move(m_data[i]);
    if (m_data != m_inline)
        delete[] m_data;
    m_data = grown;
    m_capacity = capacity;
}

void RKScriptJITExecutionContext::EnsureStackRoom()
{
    int64_t needed = m_code ? m_code->GetMaxStackDepth() : 0;
    for (int32_t room : m_enumerationRoom)
        needed += room;
    needed += 1;
    if (needed > MaxStackSlots)
        needed = MaxStackSlots;
    if (static_cast<int64_t>(m_stack.size()) < needed + 1)
        GrowStack(static_cast<int32_t>(needed));
}

const RKString& RKScriptJITExecutionContext::SlotName(RKScriptValue& slot)
{
    // Small whole numbers (array indices) read as their digits, which is
    // what the string conversion gives them below a million.
    if (slot.GetKind() == RKScriptKindNumber) {
        double number = slot.GetNumber();
        if (number > -1000000.0 && number < 1000000.0 && number == static_cast<double>(static_cast<int32_t>(number))) {
            char digits[RKScriptPropertyTable::kMaxDigits + 1];
            const int32_t value = static_cast<int32_t>(number);
            char* end = digits + sizeof digits;
            char* p = RKScriptPropertyTable::WriteDigits(
                value < 0 ? static_cast<uint32_t>(-value) : static_cast<uint32_t>(value), end);
            if (value < 0)
                *--p = '-';
            m_nameBuffer.SetBuffer(p, static_cast<int32_t>(end - p));
            return m_nameBuffer;
        }
    }
    if (slot.GetKind() != RKScriptKindString)
        slot.ConvertToString();
    m_nameBuffer.SetBuffer(slot.GetStringBuffer(), slot.GetStringLength());
    return m_nameBuffer;
}

RKScriptValue* RKScriptJITExecutionContext::GlobalOwnProperty(const Step* step, const RKString& name)
{
    RKScriptPropertyTable& table = *m_globalTable;
    if (step && step->cacheStamp == table.GetStamp())
        return step->cacheEntry->value;
    RKScriptPropertyTable::Entry* entry = table.Find(name);
    if (!entry)
        return nullptr;
    if (step) {
        step->cacheStamp = table.GetStamp();
        step->cacheEntry = entry;
    }
    return entry->value;
}

RKScriptJITExecutionContext::Found RKScriptJITExecutionContext::FindName(const Step* step, const RKString& name)
{
    int32_t i = static_cast<int32_t>(m_scopes.size()) - 1;
    if (step && LocalsUsable()) {
        if (step->local >= 0)
            return {m_activation, m_locals[step->local]};
        // The activation object holds the locals and nothing else (its
        // "arguments" may still be made).
        if (!step->argumentsName)
            --i;
    }
    for (; i >= 0; --i) {
        RKScriptObject* scope = m_scopes[i];
        if (scope == m_plainGlobal) {
            if (RKScriptValue* own = GlobalOwnProperty(step, name))
                return {scope, own};
        } else {
            bool absent;
            if (RKScriptValue* own = PlainOwnProperty(scope, KindOfScope(scope), name, absent))
                return {scope, own};
            if (absent)
                continue;
        }
        if (scope->HasProperty(name))
            return {scope, nullptr};
    }
    return {nullptr, nullptr};
}

RKScriptObject* RKScriptJITExecutionContext::FindScope(const RKString& name)
{
    for (auto it = m_scopes.rbegin(); it != m_scopes.rend(); ++it)
        if ((*it)->HasProperty(name))
            return *it;
    return nullptr;
}

void RKScriptJITExecutionContext::GetName(const Step* step, const RKString& name, RKScriptValue& slot)
{
    Found found = FindName(step, name);
    if (found.own) {
        CopyOut(slot, *found.own);
        return;
    }
    if (!found.scope)
        throw new RKScriptRuntimeException(RKScriptErrorUndefinedName, name.GetText());
    // The first read of "arguments" adds it to the activation and nothing
    // else: the locals stay where they are, under the new stamp.
    const bool makesArguments = step && step->argumentsName && found.scope == m_activationScope &&
                                LocalsUsable() && m_activation->IsArgumentsPending();
    const RKScriptValue* value = found.scope->Get(name);
    slot.Assign(*value);
    slot.SetAttributes(0);
    // (The activation's Get answers with its own entry.)
    if (makesArguments && !m_activation->IsArgumentsPending()) {
        m_localStamp = m_activationTable->GetStamp();
        m_argumentsValue = const_cast<RKScriptValue*>(value);
    }
}

namespace {
// The bucket of a step's name, or -2 for a number's name (see MemberCache).
[[gnu::noinline]] int32_t FirstNameBucket(const RKScriptJITProgram::Step& step, const RKString& name)
{
    int32_t& bucket = step.member.bucket;
    bucket = RKScriptPropertyTable::NumberOfName(name.GetText(), name.GetLength()) != RKScriptPropertyTable::kNotNumber
                 ? -2
                 : RKScriptPropertyTable::BucketOf(name.GetText(), name.GetLength());
    return bucket;
}

inline int32_t NameBucket(const RKScriptJITProgram::Step& step, const RKString& name)
{
    const int32_t bucket = step.member.bucket;
    return bucket != -1 ? bucket : FirstNameBucket(step, name);
}
}

namespace {
// Adds a new own property under a step's name, with the bucket the step keeps.
void AddNamedProperty(const RKScriptJITProgram::Step& step, RKScriptObject* object, const RKString& name,
                      const RKScriptValue& value)
{
    const int32_t bucket = NameBucket(step, name);
    if (bucket < 0)
        object->GetPropertyTable().Add(name, value);
    else
        object->GetPropertyTable().AddNamed(name, value, bucket);
}
}

// (Inline: every member step asks it first.)
[[gnu::always_inline]] inline RKScriptValue* RKScriptJITExecutionContext::OwnNamed(const Step& step,
                                                                                 RKScriptObject* object,
                                                                                 const RKString& name)
{
    const int32_t bucket = NameBucket(step, name);
    if (bucket < 0)
        return object->GetOwnProperty(name);
    RKScriptPropertyTable::Entry* entry =
        object->GetPropertyTable().FindNamed(name.GetText(), name.GetLength(), bucket);
    return entry ? entry->value : nullptr;
}

// (Inline: the chain remembered is checked without a call.)
[[gnu::always_inline]] inline RKScriptPropertyTable::Entry*
RKScriptJITExecutionContext::PrototypeEntry(const Step& step, RKScriptObject* object, const RKString& name,
                                            bool forPut, bool& answered)
{
    const Step::MemberCache& cache = step.member;
    RKScriptObject* prototype = static_cast<RKScriptStandardObjectInstance*>(object)->PrototypeOfInstance();
    // The objects are the ones of the last time while their tables show
    // the same stamps (no two tables share one), and so are their classes
    // and whether they have the name. (Only the last one remembered may be
    // other than a plain object.)
    if (cache.depth) {
        RKScriptObject* p = prototype;
        for (int32_t i = 0; p && p->GetPropertyTable().GetStamp() == cache.stamps[i];
             p = static_cast<RKScriptStandardObjectInstance*>(p)->PrototypeOfInstance())
            if (++i == cache.depth) {
                answered = true;
                return cache.entry;
            }
    }
    return SearchPrototypes(step, prototype, name, forPut, answered);
}

RKScriptPropertyTable::Entry* RKScriptJITExecutionContext::SearchPrototypes(const Step& step,
                                                                          RKScriptObject* prototype,
                                                                          const RKString& name, bool forPut,
                                                                          bool& answered)
{
    using MemberCache = Step::MemberCache;
    MemberCache& cache = step.member;
    answered = false;
    if (NameBucket(step, name) < 0)
        return nullptr;
    MemberCache found;
    for (RKScriptObject* p = prototype; p && found.depth < MemberCache::kDepth; p = p->GetPrototype()) {
        // Get passes plain objects only (their Get is the own lookup, then
        // the prototype's); CanPut passes the Object prototype too, which
        // has no prototype, and whose own entries also answer Get.
        const bool plain = IsPlainObject(p);
        const bool root = !plain && &typeid(*p) == &typeid(RKScriptStandardObjectPrototype);
        if (!plain && !root)
            return nullptr;
        found.stamps[found.depth++] = p->GetPropertyTable().GetStamp();
        found.entry = p->GetPropertyTable().FindNamed(name.GetText(), name.GetLength(), step.member.bucket);
        if (found.entry || root) {
            if (!found.entry && !forPut)
                return nullptr;
            found.bucket = cache.bucket;
            cache = found;
            answered = true;
            return found.entry;
        }
    }
    return nullptr;
}

const RKScriptValue* RKScriptJITExecutionContext::PrototypeGet(const Step& step, RKScriptObject* object,
                                                               const RKString& name)
{
    bool answered;
    RKScriptPropertyTable::Entry* entry = PrototypeEntry(step, object, name, false, answered);
    return entry ? entry->value : nullptr;
}

// (Inline: most reads of a member find it among the object's own.)
[[gnu::always_inline]] inline const RKScriptValue* RKScriptJITExecutionContext::PlainGet(const Step& step,
                                                                                       RKScriptObject* object,
                                                                                       const RKString& name)
{
    if (!IsPlainObject(object))
        return nullptr;
    if (RKScriptValue* own = OwnNamed(step, object, name))
        return own;
    return PrototypeGet(step, object, name);
}

void RKScriptJITExecutionContext::GetMember(const Step& step)
{
    const RKString* name = step.name;
    RKString member;
    if (!name) {
        uint32_t index;
        if (RKScriptStandardArrayInstance* array = ArrayElement(Below(), Top(), index)) {
            if (RKScriptValue* element = ElementPlace(Below(), index)) {
                Pop();
                // The slot holds the array: copy through a temporary, since
                // the copy may release the slot's hold on it.
                RKScriptValue value(*element);
                value.SetAttributes(0);
                m_stack[m_top] = std::move(value);
                return;
            }
        }
        member = SlotName(Top());
        Pop();
        name = &member;
    }
    RKScriptValue& slot = Top();
    if (slot.GetKind() == RKScriptKindString && IsLengthName(*name)) {
        // What the text's wrapper holds as its own length.
        slot.SetNumber(slot.GetStringLength());
        slot.SetAttributes(0);
        return;
    }
    RKScriptObject* object = SlotObject(slot);
    if (step.name)
        step.member.notPlain = !IsPlainObject(object);
    if (const RKScriptValue* plain = step.name ? PlainGet(step, object, *name) : nullptr) {
        RKScriptValue value(*plain);
        value.SetAttributes(0);
        slot = std::move(value);
        return;
    }
    if (IsPlainObject(object)) {
        if (RKScriptValue* own = object->GetOwnProperty(*name)) {
            RKScriptValue value(*own);
            value.SetAttributes(0);
            slot = std::move(value);
            return;
        }
    }
    HeldObject held(object);
    slot.Assign(*object->Get(*name));
    slot.SetAttributes(0);
}

void RKScriptJITExecutionContext::SetName(const Step* step, const RKString& name, RKScriptValue& value)
{
    // The value is taken from a popped slot (or a temporary): it may be moved.
    Found found = FindName(step, name);
    if (found.own) {
        if (!(found.own->GetAttributes() & RKScriptAttributeReadOnly))
            *found.own = std::move(value);
        return;
    }
    if (found.scope) {
        found.scope->Put(name, value);
        return;
    }
    if (RKScriptGlobalObject* global = m_session ? m_session->GetGlobalObject() : nullptr)
        global->Put(name, value);
}

void RKScriptJITExecutionContext::SetMember(const Step& step)
{
    const RKString* name = step.name;
    RKScriptValue& value = Top();
    Pop();
    RKScriptValue& nameSlot = Top();
    Pop();
    RKScriptValue& objectSlot = Top();
    Pop();
    if (!name) {
        // An element that is there, below the length, takes the value as
        // the array's Put would store it.
        uint32_t index;
        if (RKScriptStandardArrayInstance* array = ArrayElement(objectSlot, nameSlot, index)) {
            RKScriptValue* element = ElementPlace(objectSlot, index);
            if (element && index < array->GetLength() && !(element->GetAttributes() & RKScriptAttributeReadOnly)) {
                *element = std::move(value);
                return;
            }
            HeldObject held(array);
            if (!element && ElementsFreeAbove(array))
                array->AddMissingElement(index, value);
            else
                array->PutElement(index, value);
            return;
        }
    }
    const RKString& member = name ? *name : SlotName(nameSlot);
    RKScriptObject* object = SlotObject(objectSlot);
    if (IsPlainObject(object)) {
        RKScriptValue* own = name ? OwnNamed(step, object, member) : object->GetOwnProperty(member);
        if (own && !(own->GetAttributes() & RKScriptAttributeReadOnly)) {
            *own = std::move(value);
            return;
        }
        if (!own && name) {
            // A new property unless a prototype has the name read-only, as
            // Put (CanPut along the chain, then PutDirect) would decide.
            bool answered;
            RKScriptPropertyTable::Entry* entry = PrototypeEntry(step, object, member, true, answered);
            if (answered) {
                if (!entry || !(entry->value->GetAttributes() & RKScriptAttributeReadOnly))
                    AddNamedProperty(step, object, member, value);
                return;
            }
        }
    }
    HeldObject held(object);
    object->Put(member, value);
}

void RKScriptJITExecutionContext::DeleteName(const RKString& name)
{
    if (RKScriptObject* scope = FindScope(name))
        scope->Delete(name);
}

void RKScriptJITExecutionContext::DeleteMember(const RKString* name)
{
    RKScriptValue& nameSlot = Top();
    Pop();
    RKScriptValue& objectSlot = Top();
    Pop();
    const RKString& member = name ? *name : SlotName(nameSlot);
    RKScriptObject* object = SlotObject(objectSlot);
    HeldObject held(object);
    object->Delete(member);
}

void RKScriptJITExecutionContext::TypeOf(RKScriptValue& slot)
{
    const char* text = "";
    switch (slot.GetKind()) {
    case RKScriptKindUndefined: text = "undefined"; break;
    case RKScriptKindNull: text = "object"; break;
    case RKScriptKindBoolean: text = "boolean"; break;
    case RKScriptKindNumber: text = "number"; break;
    case RKScriptKindString: text = "string"; break;
    case RKScriptKindObject: {
        RKScriptObject* object = slot.GetObject();
        text = !object ? "undefined" : RKScriptObjectIsFunction(object) ? "function" : "object";
        break;
    }
    default: text = ""; break;
    }
    slot.SetString(text, -1);
    slot.SetAttributes(0);
}
namespace {
// The text of a String or Number operand as the conversion to a string
// gives it (a number's written into digits).
void OperandText(const RKScriptValue& value, char* digits, const char*& text, int32_t& length)
{
    if (value.GetKind() == RKScriptKindString) {
        text = value.GetStringBuffer();
        length = value.GetStringLength();
    } else {
        length = RKScriptNumberToText(value.GetNumber(), digits);
        text = digits;
    }
}

// The operand's text appended to the target's own when the target alone
// holds it (and the operand is not that text).
bool AppendOperand(RKScriptValue& target, const RKScriptValue& operand)
{
    if (target.GetKind() != RKScriptKindString ||
        (operand.GetKind() == RKScriptKindString && operand.GetStringBuffer() == target.GetStringBuffer()))
        return false;
    char digits[48];
    const char* text;
    int32_t length;
    OperandText(operand, digits, text, length);
    return target.AppendToOwnText(text, length);
}
}

void RKScriptJITExecutionContext::JoinInto(const RKScriptValue& left, const RKScriptValue& right, RKScriptValue& target)
{
    char leftDigits[48];
    char rightDigits[48];
    const char* a;
    const char* b;
    int32_t n;
    int32_t m;
    OperandText(left, leftDigits, a, n);
    OperandText(right, rightDigits, b, m);
    RKScriptValue::CheckStringLength(static_cast<int64_t>(n) + m);
    // A text joined with the empty one is that text, shared.
    if (m == 0 && left.GetKind() == RKScriptKindString)
        target.CopyFrom(left);
    else if (n == 0 && right.GetKind() == RKScriptKindString)
        target.CopyFrom(right);
    else
        target.AttachString(NewJoinedText(a, n, b, m), n + m);
    target.SetAttributes(0);
}

char* RKScriptJITExecutionContext::NewJoinedText(const char* left, int32_t a, const char* right, int32_t b)
{
    RKScriptValue::CheckStringLength(static_cast<int64_t>(a) + b);
    char* buffer = RKScriptValue::NewStringBuffer(a + b);
    std::memcpy(buffer, left, a);
    std::memcpy(buffer + a, right, b);
    return buffer;
}

void RKScriptJITExecutionContext::JoinTexts(RKScriptValue& left, const RKScriptValue& right)
{
    const int32_t attributes = left.GetAttributes();
    JoinInto(left, right, left);
    left.SetAttributes(attributes);
}

bool RKScriptJITExecutionContext::AppendToVariable(const Step& set, RKScriptValue& left, const RKScriptValue& right)
{
    RKScriptValue* own = set.name ? QuickFind(set).own : nullptr;
    if (!own || own->GetKind() != RKScriptKindString || own->GetAttributes() != 0 ||
        left.GetKind() != RKScriptKindString || left.GetAttributes() != 0 ||
        left.GetStringBuffer() != own->GetStringBuffer() || left.GetStringLength() != own->GetStringLength())
        return false;
    char digits[48];
    const char* text;
    int32_t length;
    OperandText(right, digits, text, length);
    RKScriptValue::CheckStringLength(static_cast<int64_t>(left.GetStringLength()) + length);
    // The operand's copy goes (the Set would drop it): the variable may
    // then be the text's only holder.
    left.SetUndefined();
    try {
        if (AppendOperand(*own, right))
            return true;
    } catch (...) {
        left.CopyFrom(*own);
        throw;
    }
    left.CopyFrom(*own);
    return false;
}

void RKScriptJITExecutionContext::Add()
{
    RKScriptValue& right = Top();
    Pop();
    RKScriptValue& left = Top();
    if (left.GetKind() == RKScriptKindNumber && right.GetKind() == RKScriptKindNumber) {
        left.SetNumber(left.GetNumber() + right.GetNumber());
        return;
    }
    if (left.GetKind() == RKScriptKindObject)
        left.ConvertToPrimitive(RKScriptHintNone);
    if (right.GetKind() == RKScriptKindObject)
        right.ConvertToPrimitive(RKScriptHintNone);
    if (JoinsAsTexts(left, right)) {
        JoinTexts(left, right);
        return;
    }
    if (left.GetKind() == RKScriptKindString || right.GetKind() == RKScriptKindString) {
        left.ConvertToString();
        right.ConvertToString();
        // The result keeps the attributes of the left operand.
        const int32_t attributes = left.GetAttributes();
        JoinInto(left, right, left);
        left.SetAttributes(attributes);
        return;
    }
    left.ConvertToNumber();
    right.ConvertToNumber();
    left.SetNumber(left.GetNumber() + right.GetNumber());
}

void RKScriptJITExecutionContext::Binary(int32_t opcode)
{
    RKScriptValue& right = Top();
    Pop();
    RKScriptValue& left = Top();
    switch (opcode) {
    case RKJIT_Subtract:
    case RKJIT_Multiply:
    case RKJIT_Divide:
    case RKJIT_Modulo:
        if (right.GetKind() != RKScriptKindNumber)
            right.ConvertToNumber();
        if (left.GetKind() != RKScriptKindNumber)
            left.ConvertToNumber();
        break;
    case RKJIT_BitAnd:
    case RKJIT_BitOr:
    case RKJIT_BitXor:
    case RKJIT_BitShiftLeft:
    case RKJIT_BitShiftRightS:
    case RKJIT_BitShiftRightUS:
        // As ToInt32 and ToUint32 convert them: the left first.
        if (left.GetKind() != RKScriptKindNumber)
            left.ConvertToNumber();
        if (right.GetKind() != RKScriptKindNumber)
            right.ConvertToNumber();
        break;
    case RKJIT_Equal:
    case RKJIT_StrictEqual:
    case RKJIT_Less:
        if (left.GetKind() != RKScriptKindNumber || right.GetKind() != RKScriptKindNumber) {
            bool r = opcode == RKJIT_Equal         ? left.LooseEquals(right)
                     : opcode == RKJIT_StrictEqual ? left.StrictEquals(right)
                                                   : RKScriptValue::IsLess(left, right);
            left.SetBoolean(r);
            left.SetAttributes(0);
            return;
        }
        break;
    default:
        return;
    }
    NumberOperation(opcode, left.GetNumber(), right.GetNumber(), left);
    left.SetAttributes(0);
}


RKScriptStandardArrayInstance* RKScriptJITExecutionContext::FindArray(RKScriptHandle handle)
{
    RKScriptObjectTable* table = m_objectTable;
    if (!table)
        return nullptr;
    RKScriptObject* object = table->FromHandle(handle);
    if (!object || !IsExactly<RKScriptStandardArrayInstance>(object))
        return nullptr;
    if (m_arrays == NoKnownArrays()) {
        // Without room to remember it, the array is not a known one.
        KnownArray* own = new (std::nothrow) KnownArray[kKnownArrays];
        if (!own)
            return nullptr;
        m_arrays = own;
    }
    KnownArray& known = m_arrays[handle % kKnownArrays];
    known.handle = handle;
    known.epoch = table->GetEpoch();
    known.array = static_cast<RKScriptStandardArrayInstance*>(object);
    known.table = &known.array->GetPropertyTable();
    known.run.count = 0;
    return known.array;
}

RKScriptValue* RKScriptJITExecutionContext::FindPlace(KnownArray& known, uint32_t index)
{
    if (known.table->FindElementRun(index, known.run)) {
        known.places = known.table->GetElementPlaces();
        const uint32_t offset = index - known.run.first;
        return RKScriptPropertyTable::IsEmptyPlace(known.run, offset) ? nullptr : &known.run.values[offset];
    }
    known.run.count = 0;
    return known.table->FindIndexValue(index);
}

bool RKScriptJITExecutionContext::FindElementChain(RKScriptStandardArrayInstance* array)
{
    // Only prototypes whose CanPutElement is the plain one: the own element,
    // then the prototype's answer.
    ElementChain found;
    found.depth = 0;
    for (RKScriptObject* p = array->GetPrototype(); p; p = p->GetPrototype()) {
        const RKScriptPropertyTable& table = p->GetPropertyTable();
        if (found.depth == ElementChain::kDepth ||
            !(IsExactly<RKScriptStandardArrayPrototype>(p) || IsExactly<RKScriptStandardObjectPrototype>(p)) ||
            !table.HoldsNoNumbers()) {
            m_elementChain.depth = -1;
            return false;
        }
        found.tables[found.depth] = &table;
        found.stamps[found.depth++] = table.GetStamp();
    }
    m_elementChain = found;
    return true;
}

const RKScriptValue* RKScriptJITExecutionContext::OtherElement(RKScriptHandle handle, uint32_t index)
{
    // The arguments object of the call (told by its handle, without asking
    // the object table), then an array not remembered yet.
    if (m_activation && handle) {
        RKScriptActivationObject::RKScriptArgumentObject* arguments = m_activation->PeekArgumentObject();
        if (arguments && arguments->PeekHandle() == handle)
            return arguments->FindElement(index);
    }
    RKScriptStandardArrayInstance* array = FindArray(handle);
    return array ? PlaceIn(m_arrays[handle % kKnownArrays], index) : nullptr;
}

const RKScriptValue* RKScriptJITExecutionContext::KnownOwnProperty(const RKScriptValue& objectSlot, const Step& step)
{
    RKScriptObject* object = m_objectTable ? m_objectTable->FromHandle(objectSlot.GetHandle()) : nullptr;
    if (!object || object->GetReferenceCount() <= 1)
        return nullptr;
    // The entry found last time, while the table keeps its stamp (no other
    // table ever has it, so the object is the one checked then).
    RKScriptPropertyTable& table = object->GetPropertyTable();
    if (step.cacheStamp == table.GetStamp())
        return step.cacheEntry->value;
    const RKString& name = *step.name;
    const char first = name.GetLength() ? name.GetText()[0] : '0';
    const bool word = (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z') || first == '_' || first == '$';
    if (m_activation && object == m_activation->PeekArgumentObject()) {
        // Its Get answers names of numbers (which may alias parameters) its
        // own way; other names as any object does.
        if (!word)
            return nullptr;
    } else if (!IsExactly<RKScriptStandardObjectInstance>(object) && !IsExactly<RKScriptStandardArrayInstance>(object)) {
        return nullptr;
    }
    if (!word)
        return object->GetOwnProperty(name);
    // A name that is no number has an entry of its own.
    RKScriptPropertyTable::Entry* entry = table.Find(name);
    if (!entry)
        return nullptr;
    step.cacheStamp = table.GetStamp();
    step.cacheEntry = entry;
    return entry->value;
}

bool RKScriptJITExecutionContext::CheckBranchWithCondition(bool taken, const Step* branch, int32_t slot)
{
    // The BranchIf finds its condition on the stack, as the single steps
    // leave it (also after a suspension, which resumes at the branch).
    RKScriptValue& condition = m_stack[slot];
    condition.SetBoolean(taken);
    condition.SetAttributes(0);
    m_ip = static_cast<int32_t>(branch - m_program->steps.data());
    m_top = slot;
    if (!CheckBreakAfterCount())
        return false;
    RefreshQuick();
    return true;
}

bool RKScriptJITExecutionContext::CheckBreak()
{
    return BreakCountPasses() || CheckBreakAfterCount();
}

bool RKScriptJITExecutionContext::CheckBreakAfterCount()
{
    const int32_t answer = m_plainBreakCheck ? RKScriptSession::CheckEscape()
                           : m_session      ? m_session->CheckBreak()
                                            : 0;
    switch (answer) {
    case 0:
        return true;
    case 1:
        throw new RKScriptRuntimeException(RKScriptErrorStopped);
    case 2:
        m_status = RKScriptStatusSuspended;
        return false;
    default:
        return true;
    }
}

bool RKScriptJITExecutionContext::Branch(const Step& step, bool conditional)
{
    if (!CheckBreak())
        return false;
    if (!conditional) {
        m_ip += step.operand;
        return true;
    }
    RKScriptValue& top = Top();
    if (top.GetKind() != RKScriptKindBoolean)
        top.ConvertToBoolean();
    bool taken = top.GetBoolean();
    Pop();
    if (taken)
        m_ip += step.operand;
    return true;
}

bool RKScriptJITExecutionContext::CompareBranch(const Step& step)
{
    // The comparison runs as its own instruction would (errors carry its
    // line), then the branch; a suspension at the branch leaves the operand
    // stack as the branch finds it, and the run resumes at the branch.
    // (Two numbers are compared by the fast step before this.)
    RKScriptValue& left = Below();
    if (step.swapped)
        std::swap(left, m_stack[m_top]);
    m_ip = step.compareIndex;
    Binary(step.compare);
    const bool result = m_stack[m_top].GetBoolean();
    ++m_top;
    m_ip = step.branchIndex;
    bool taken = result != step.negated;
    if (!CheckBreak()) {
        RKScriptValue& condition = Below();
        condition.SetBoolean(taken);
        condition.SetAttributes(0);
        --m_top;
        return false;
    }
    m_top -= 2;
    m_ip = taken ? step.operand - 1 : step.branchIndex;
    return true;
}

void RKScriptJITExecutionContext::StepName(const Step& step)
{
    // Each part runs with the instruction pointer at its own instruction.
    const int32_t start = m_ip;
    RKScriptValue value;
    m_ip = start + 2;
    GetName(&step, *step.name, value);
    RKScriptValue& saved = m_registers[step.stepRegister];
    if (step.postfix) {
        m_ip = start + 3;
        saved.Assign(value);
    }
    m_ip = step.postfix ? start + 4 : start + 3;
    if (value.GetKind() != RKScriptKindNumber)
        value.ConvertToNumber();
    value.SetNumber(value.GetNumber() + (step.stepOpcode == RKJIT_Increment ? 1.0 : -1.0));
    if (!step.postfix) {
        m_ip = start + 4;
        saved.Assign(value);
    }
    m_ip = start + 5;
    SetName(&step, *step.name, value);
    m_ip = start + 7;
    if (step.stepReturns) {
        m_returnValue.CopyFrom(saved);
        m_status = RKScriptStatusNormal;
    }
}

void RKScriptJITExecutionContext::Enumerate()
{
    RKScriptValue& slot = Top();
    RKScriptObject* object = SlotObject(slot);
    RKScriptValue held(slot);
    slot.SetNull();
    slot.SetAttributes(0);
    int32_t names = 0;
    RKScriptObject::PropertyEnumerator* enumerator = object->CreatePropertyEnumerator();
    try {
        while (const RKString* name = object->NextProperty(enumerator)) {
            // Names the for-in statement does not list.
            const RKScriptValue* value = object->Get(*name);
            if (value && (value->GetAttributes() & RKScriptAttributeDontEnum))
                continue;
            RKScriptValue& nameSlot = PushSlot();
            nameSlot.SetString(name->GetText(), name->GetLength());
            nameSlot.SetAttributes(0);
            ++names;
        }
    } catch (...) {
        if (enumerator)
            object->DeletePropertyEnumerator(enumerator);
        throw;
    }
    m_enumerationRoom.push_back(names + 1);
    EnsureStackRoom();
}

void RKScriptJITExecutionContext::ForInDrop()
{
    // Pops the names left until it has popped the end marker.
    while (m_top > 0) {
        bool marker = m_stack[m_top].GetKind() == RKScriptKindNull;
        --m_top;
        if (marker)
            return;
    }
}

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

inline bool RKScriptJITExecutionContext::CallStep(const Step& step)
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

inline void RKScriptJITExecutionContext::NumberOperation(int32_t opcode, double a, double b, RKScriptValue& result)
{
    switch (opcode) {
    case RKJIT_Add: result.SetNumber(a + b); break;
    case RKJIT_Subtract: result.SetNumber(a - b); break;
    case RKJIT_Multiply: result.SetNumber(a * b); break;
    case RKJIT_Divide: result.SetNumber(a / b); break;
    case RKJIT_Modulo: result.SetNumber(Remainder(a, b)); break;
    case RKJIT_BitAnd:
        result.SetNumber(static_cast<int32_t>(RKScriptValue::NumberToUint32(a) & RKScriptValue::NumberToUint32(b)));
        break;
    case RKJIT_BitOr:
        result.SetNumber(static_cast<int32_t>(RKScriptValue::NumberToUint32(a) | RKScriptValue::NumberToUint32(b)));
        break;
    case RKJIT_BitXor:
        result.SetNumber(static_cast<int32_t>(RKScriptValue::NumberToUint32(a) ^ RKScriptValue::NumberToUint32(b)));
        break;
    case RKJIT_BitShiftLeft:
        result.SetNumber(static_cast<int32_t>(RKScriptValue::NumberToUint32(a) << (RKScriptValue::NumberToUint32(b) & 31)));
        break;
    case RKJIT_BitShiftRightS:
        result.SetNumber(static_cast<int32_t>(RKScriptValue::NumberToUint32(a)) >> (RKScriptValue::NumberToUint32(b) & 31));
        break;
    case RKJIT_BitShiftRightUS:
        result.SetNumber(static_cast<double>(RKScriptValue::NumberToUint32(a) >> (RKScriptValue::NumberToUint32(b) & 31)));
        break;
    case RKJIT_Equal:
    case RKJIT_StrictEqual: result.SetBoolean(a == b); break;
    case RKJIT_Less: result.SetBoolean(a < b); break;
    default: break;
    }
}


namespace RKScriptJITPlainSteps {

bool FromEnvironment()
{
    const char* value = std::getenv("RK_SCRIPT_PLAIN_STEPS");
    return value && value[0] == '1';
}

thread_local bool t_plainOnly = FromEnvironment();

} // namespace RKScriptJITPlainSteps

void RKScriptJITExecutionContext::SetPlainStepsOnly(bool on)
{
    RKScriptJITPlainSteps::t_plainOnly = on;
}

bool RKScriptJITExecutionContext::PlainStepsOnly()
{
    return RKScriptJITPlainSteps::t_plainOnly;
}

void RKScriptJITExecutionContext::Loop()
{
    if (!m_program)
        return;
    const Step* const steps = m_program->steps.data();
    const int32_t count = m_program->count;
    if (m_ip < 0 || m_ip >= count) {
        m_status = RKScriptStatusNormal;
        return;
    }
    // The handlers by step code: the fast ones below; every other code runs
    // its plain step (ExecuteStep). Each step notes its handler when the
    // program first runs, and each handler goes on to the next step itself.
    static const void* const handlers[RKJITFast_CompoundHead + 1] = {
        &&add, &&subtract, &&plain, &&multiply, &&binary, &&binary,    // 0 Add .. 5 Modulo
        &&binary, &&binary, &&binary, &&binary, &&binary, &&binary,    // 6 BitAnd .. 11 BitShiftRightUS
        &&notStep, &&plain, &&plain, &&binary, &&binary, &&binary,     // 12 Not .. 17 Less
        &&jump, &&branchIf, &&call, &&call, &&call, &&call,            // 18 Jump .. 23 NewMember
        &&ret, &&returnExpression, &&plain, &&push, &&pop, &&plain,    // 24 Return .. 29 DuplicateStack
        &&plain, &&plain, &&plain, &&plain, &&plain, &&getMember,      // 30 DuplicateStack2 .. 35 GetMember
        &&set, &&setMember, &&plain, &&plain, &&thisValue, &&plain,    // 36 Set .. 41 Enumerate
        &&plain, &&plain, &&plain, &&plain, &&plain,                   // 42 EndEnumerate .. 46 Nop
        &&placeholder, &&getName, &&memberName, &&plain, &&plain, &&plain, // 47 PushPlaceholder .. 52 TypeOfName
        &&compareBranch, &&stepName, &&plain,                          // 53 CompareBranch, 54 StepName, 55
        &&branch2, &&branch1, &&push2, &&push1, &&assign2, &&copy, &&element, // 56 Branch2 .. 62 Element
        &&member, &&thisStore, &&setElement, &&compoundHead, // 63 Member .. 66 CompoundHead
    };
    const bool plainOnly = PlainStepsOnly();
    if (!m_program->threaded || m_program->threadedPlain != plainOnly) {
        for (const Step* s = steps; s <= steps + count; ++s) {
            const Step::Fast& f = s->fast;
            if (plainOnly) {
                f.handler = &&plain;
                continue;
            }
            f.handler = f.code >= 0 && f.code <= RKJITFast_CompoundHead ? handlers[f.code] : &&plain;
            // Loop heads and steps whose operands are both locals of the
            // function (the commonest) read them without asking each one's kind.
            const bool locals = !f.leftConstant && !f.rightConstant && f.leftLocal >= 0 && f.rightLocal >= 0;
            if (f.code == RKJITFast_Branch2 && locals)
                f.handler = &&branch2Locals;
            else if (f.code == RKJITFast_Assign2 && locals && f.assignIsLeft && f.opcode == RKJIT_Add)
                f.handler = &&addToLocal;
        }
        m_program->threaded = true;
        m_program->threadedPlain = plainOnly;
    }
    // The step and the stack's top live here while fast steps run; they are
    // written back before anything else runs (a plain step's handler, the
    // break check) and read again after it. Every fast step goes on to a
    // step of the program (the last one is an End).
    m_objectTable = RKScriptObjectTable::Current();
    m_elementChain.depth = -1;
    const Step* pc = steps + m_ip;
    int32_t top = m_top;
    RKScriptValue* stack = m_stack.data();
    int32_t room = static_cast<int32_t>(m_stack.size()) - 1;
    RefreshQuick();
    auto sync = [&](const Step* at) {
        m_ip = static_cast<int32_t>(at - steps);
        m_top = top;
    };
#define RK_NEXT() goto* pc->fast.handler

    RK_NEXT();

push:
    if (top < room && IsPlainCopy(*pc->value) && IsPlainPlace(stack[top + 1])) {
        stack[++top].CopyFrom(*pc->value);
        ++pc;
        RK_NEXT();
    }
    // A text constant is shared; the place gives up at most a text.
    if (top < room && pc->value->GetKind() == RKScriptKindString && stack[top + 1].GetKind() <= RKScriptKindString) {
        stack[++top].CopyFrom(*pc->value);
        ++pc;
        RK_NEXT();
    }
    goto plain;

pop:
    if (top > 0) {
        --top;
        ++pc;
        RK_NEXT();
    }
    goto plain;

placeholder:
    if (top < room && IsPlainPlace(stack[top + 1])) {
        stack[++top].SetUndefined();
        ++pc;
        RK_NEXT();
    }
    goto plain;

getName:
    if (top < room) {
        if (const RKScriptValue* own = QuickFind(*pc).own) {
            if (IsPlainCopy(*own) && CanOverwrite(stack[top + 1], *own)) {
                CopyOut(stack[++top], *own);
                pc += 2;
                RK_NEXT();
            }
            // A text is shared, not copied; the place gives up at most a text.
            if (own->GetKind() == RKScriptKindString && stack[top + 1].GetKind() <= RKScriptKindString) {
                CopyOut(stack[++top], *own);
                pc += 2;
                RK_NEXT();
            }
        }
    }
    goto plain;

set:
    if (pc->name && top > 1) {
        RKScriptValue* own = QuickFind(*pc).own;
        // Replacing a text ends nothing but the text.
        if (own && (IsPlainPlace(*own) || own->GetKind() == RKScriptKindString)) {
            if (!(own->GetAttributes() & RKScriptAttributeReadOnly))
                MoveOut(*own, stack[top]);
            top -= 2;
            ++pc;
            RK_NEXT();
        }
        // Over an object, as the plain step does it: the release may end
        // objects, so everything is taken again afterwards.
        if (own && own->GetKind() == RKScriptKindObject) {
            top -= 2;
            sync(pc);
            if (!(own->GetAttributes() & RKScriptAttributeReadOnly))
                *own = std::move(stack[top + 2]);
            goto resume;
        }
    }
    goto plain;

add:
    if (top > 1) {
        RKScriptValue& left = stack[top - 1];
        const RKScriptValue& right = stack[top];
        if (left.GetKind() == RKScriptKindNumber && right.GetKind() == RKScriptKindNumber) {
            const double sum = left.GetNumber() + right.GetNumber();
            // With the Set of a variable next (x += y), the sum goes there
            // at once, with the attributes the Add leaves it (the left one's).
            const Step& store = pc[1];
            if (store.fast.code == RKJIT_Set && store.name && top > 2) {
                if (RKScriptValue* own = QuickFind(store).own) {
                    if (IsPlainPlace(*own)) {
                        if (!(own->GetAttributes() & RKScriptAttributeReadOnly)) {
                            const int32_t attributes = left.GetAttributes();
                            own->SetNumber(sum);
                            own->SetAttributes(attributes);
                        }
                        top -= 3;
                        pc += 2;
                        RK_NEXT();
                    }
                }
            }
            left.SetNumber(sum);
            --top;
            ++pc;
            RK_NEXT();
        }
        if (JoinsAsTexts(left, right)) {
            // Errors report at the Add.
            sync(pc);
            if (top > 2 && pc[1].code == RKJIT_Set && AppendToVariable(pc[1], left, right)) {
                top -= 3;
                pc += 2;
                RK_NEXT();
            }
            JoinTexts(left, right);
            --top;
            ++pc;
            RK_NEXT();
        }
    }
    goto plain;

binary:
    // Two numbers on the stack, as Binary leaves their result.
    if (top > 1 && stack[top - 1].GetKind() == RKScriptKindNumber && stack[top].GetKind() == RKScriptKindNumber) {
        RKScriptValue& left = stack[top - 1];
        NumberOperation(pc->code, left.GetNumber(), stack[top].GetNumber(), left);
        left.SetAttributes(0);
        --top;
        ++pc;
        RK_NEXT();
    }
    goto plain;

subtract:
multiply:
    // The commonest two written out, as NumberOperation leaves them.
    if (top > 1 && stack[top - 1].GetKind() == RKScriptKindNumber && stack[top].GetKind() == RKScriptKindNumber) {
        RKScriptValue& left = stack[top - 1];
        const double a = left.GetNumber();
        const double b = stack[top].GetNumber();
        left.SetNumber(pc->code == RKJIT_Multiply ? a * b : a - b);
        left.SetAttributes(0);
        --top;
        ++pc;
        RK_NEXT();
    }
    goto plain;

notStep:
    if (top > 0 && stack[top].GetKind() == RKScriptKindBoolean) {
        stack[top].SetBoolean(!stack[top].GetBoolean());
        stack[top].SetAttributes(0);
        ++pc;
        RK_NEXT();
    }
    goto plain;

branchIf:
    // A flag on the stack (a condition that is not one converts in the
    // plain step); the break check comes first, with the flag still there.
    if (top > 0 && stack[top].GetKind() == RKScriptKindBoolean) {
        if (!BreakCountPasses()) {
            sync(pc);
            if (!CheckBreakAfterCount())
                return;
            RefreshQuick();
        }
        const bool taken = stack[top].GetBoolean();
        --top;
        pc = taken ? pc->fast.target : pc + 1;
        RK_NEXT();
    }
    goto plain;

jump:
    if (!BreakCountPasses()) {
        sync(pc);
        if (!CheckBreakAfterCount())
            return;
        RefreshQuick();
    }
    pc = pc->fast.target;
    RK_NEXT();

compareBranch:
    if (top > 1 && stack[top - 1].GetKind() == RKScriptKindNumber && stack[top].GetKind() == RKScriptKindNumber) {
        double a = stack[top - 1].GetNumber();
        double b = stack[top].GetNumber();
        if (pc->swapped)
            std::swap(a, b);
        const bool result = pc->compare == RKJIT_Less ? a < b : a == b;
        --top;
        // The BranchIf finds its condition (result != negated) in the slot at
        // top when the break check has to be asked.
        const bool taken = result != pc->negated;
        if (!BreakCountPasses() && !CheckBranchWithCondition(taken, pc->fast.branch, top))
            return;
        --top;
        pc = taken ? pc->fast.target : pc->fast.branch + 1;
        RK_NEXT();
    }
    goto plain;

stepName: {
    // A number in a variable that is not read-only steps in place, with the
    // register and attributes as the single steps leave them.
    RKScriptValue* own = QuickFind(*pc).own;
    RKScriptValue& saved = m_registers[pc->stepRegister];
    if (own && own->GetKind() == RKScriptKindNumber && !(own->GetAttributes() & RKScriptAttributeReadOnly) &&
        IsPlainPlace(saved) && (!pc->stepReturns || IsPlainPlace(m_returnValue))) {
        const double before = own->GetNumber();
        const double after = before + (pc->stepOpcode == RKJIT_Increment ? 1.0 : -1.0);
        saved.SetNumber(pc->postfix ? before : after);
        saved.SetAttributes(0);
        own->SetNumber(after);
        own->SetAttributes(0);
        if (pc->stepReturns) {
            m_returnValue.CopyFrom(saved);
            m_status = RKScriptStatusNormal;
        }
        pc += 8;
        // The step of a loop's counter mostly comes before the jump back.
        if (pc->fast.code == RKJIT_Jump)
            goto jump;
        RK_NEXT();
    }
    goto plain;
}

branch2: {
    const Step::Fast& fast = pc->fast;
    const RKScriptValue* right = OperandValue(*fast.right, fast.rightConstant, fast.rightLocal);
    const RKScriptValue* left = OperandValue(*fast.left, fast.leftConstant, fast.leftLocal);
    if (!right || !left || right->GetKind() != RKScriptKindNumber || left->GetKind() != RKScriptKindNumber ||
        top + 2 > room)
        goto plain;
    const double a = left->GetNumber();
    const double b = right->GetNumber();
    const bool taken = (fast.opcode == RKJIT_Less ? a < b : a == b) != fast.negated;
    // The BranchIf's condition would be the first operand's slot.
    if (!BreakCountPasses() && !CheckBranchWithCondition(taken, fast.branch, top + 1))
        return;
    pc = taken ? fast.target : fast.branch + 1;
    RK_NEXT();
}

branch2Locals: {
    // Branch2 of two locals, as it runs.
    const Step::Fast& fast = pc->fast;
    if (!m_quickLocals)
        goto branch2;
    const RKScriptValue* left = m_locals[fast.leftLocal];
    const RKScriptValue* right = m_locals[fast.rightLocal];
    if (!right || !left || right->GetKind() != RKScriptKindNumber || left->GetKind() != RKScriptKindNumber ||
        top + 2 > room)
        goto plain;
    const double a = left->GetNumber();
    const double b = right->GetNumber();
    const bool taken = (fast.opcode == RKJIT_Less ? a < b : a == b) != fast.negated;
    if (!BreakCountPasses() && !CheckBranchWithCondition(taken, fast.branch, top + 1))
        return;
    pc = taken ? fast.target : fast.branch + 1;
    RK_NEXT();
}

addToLocal: {
    // Assign2 of x = x + y on two locals holding numbers, as it runs.
    const Step::Fast& fast = pc->fast;
    if (!m_quickLocals)
        goto assign2;
    RKScriptValue* target = m_locals[fast.leftLocal];
    const RKScriptValue* right = m_locals[fast.rightLocal];
    if (!right || !target || (target->GetAttributes() & RKScriptAttributeReadOnly) || top + 3 > room ||
        right->GetKind() != RKScriptKindNumber || target->GetKind() != RKScriptKindNumber)
        goto assign2;
    target->SetNumber(target->GetNumber() + right->GetNumber());
    target->SetAttributes(0);
    pc = fast.next;
    RK_NEXT();
}

branch1: {
    const Step::Fast& fast = pc->fast;
    const RKScriptValue* right = OperandValue(*fast.right, fast.rightConstant, fast.rightLocal);
    if (!right || top < 1 || right->GetKind() != RKScriptKindNumber || stack[top].GetKind() != RKScriptKindNumber ||
        top + 1 > room)
        goto plain;
    double a = stack[top].GetNumber();
    double b = right->GetNumber();
    if (fast.swapped)
        std::swap(a, b);
    const bool taken = (fast.opcode == RKJIT_Less ? a < b : a == b) != fast.negated;
    if (!BreakCountPasses() && !CheckBranchWithCondition(taken, fast.branch, top))
        return;
    --top;
    pc = taken ? fast.target : fast.branch + 1;
    RK_NEXT();
}

push2: {
    const Step::Fast& fast = pc->fast;
    const RKScriptValue* right = OperandValue(*fast.right, fast.rightConstant, fast.rightLocal);
    const RKScriptValue* left = OperandValue(*fast.left, fast.leftConstant, fast.leftLocal);
    if (!right || !left || right->GetKind() != RKScriptKindNumber || left->GetKind() != RKScriptKindNumber ||
        top + 2 > room || !IsPlainPlace(stack[top + 1]))
        goto plain;
    RKScriptValue& slot = stack[++top];
    slot.SetAttributes(0);
    NumberOperation(fast.opcode, left->GetNumber(), right->GetNumber(), slot);
    pc = fast.next;
    RK_NEXT();
}

push1: {
    const Step::Fast& fast = pc->fast;
    const RKScriptValue* right = OperandValue(*fast.right, fast.rightConstant, fast.rightLocal);
    if (!right || top < 1 || right->GetKind() != RKScriptKindNumber || stack[top].GetKind() != RKScriptKindNumber ||
        top + 1 > room)
        goto plain;
    RKScriptValue& slot = stack[top];
    double a = slot.GetNumber();
    double b = right->GetNumber();
    if (fast.swapped)
        std::swap(a, b);
    // Add keeps the attributes of its left operand.
    if (fast.opcode != RKJIT_Add)
        slot.SetAttributes(0);
    NumberOperation(fast.opcode, a, b, slot);
    pc = fast.next;
    RK_NEXT();
}

assign2: {
    const Step::Fast& fast = pc->fast;
    const RKScriptValue* right = OperandValue(*fast.right, fast.rightConstant, fast.rightLocal);
    const RKScriptValue* left = OperandValue(*fast.left, fast.leftConstant, fast.leftLocal);
    RKScriptValue* target = fast.assignIsLeft ? const_cast<RKScriptValue*>(left)
                                              : OperandPlace(*fast.assign, fast.assignLocal);
    if (!right || !left || !target || (target->GetAttributes() & RKScriptAttributeReadOnly) || top + 3 > room)
        goto plain;
    if (right->GetKind() == RKScriptKindNumber && left->GetKind() == RKScriptKindNumber && IsPlainPlace(*target)) {
        // The stored value is the result with no attributes.
        const double a = left->GetNumber();
        const double b = right->GetNumber();
        target->SetAttributes(0);
        if (fast.opcode == RKJIT_Add)
            target->SetNumber(a + b);
        else
            NumberOperation(fast.opcode, a, b, *target);
        pc = fast.next;
        RK_NEXT();
    }
    if (fast.opcode == RKJIT_Add && JoinsAsTexts(*left, *right) && (IsPlainPlace(*target) || target->IsString())) {
        // Two texts joined straight into the variable (no copy of the left
        // one on the stack), onto its own text when it is the left one and
        // holds it alone; an error reports at the Add.
        sync(fast.next - 2);
        if (target == left && AppendOperand(*target, *right))
            target->SetAttributes(0);
        else
            JoinInto(*left, *right, *target);
        pc = fast.next;
        RK_NEXT();
    }
    goto plain;
}

copy: {
    const Step::Fast& fast = pc->fast;
    const RKScriptValue* right = OperandValue(*fast.right, fast.rightConstant, fast.rightLocal);
    RKScriptValue* target = OperandPlace(*fast.assign, fast.assignLocal);
    if (!right || !target || !IsPlainCopy(*right) || !IsPlainPlace(*target) ||
        (target->GetAttributes() & RKScriptAttributeReadOnly) || top + 2 > room)
        goto plain;
    target->CopyFrom(*right);
    target->SetAttributes(0);
    pc = fast.next;
    RK_NEXT();
}

element: {
    const Step::Fast& fast = pc->fast;
    const RKScriptValue* object = OperandValue(*fast.left, nullptr, fast.leftLocal);
    const RKScriptValue* key = OperandValue(*fast.right, fast.rightConstant, fast.rightLocal);
    if (!object || !key || top + 2 > room || !IsPlainPlace(stack[top + 1]))
        goto plain;
    const RKScriptValue* element = KnownElement(*object, *key);
    if (!element)
        goto plain;
    if (fast.extra) {
        // The inner element is read where it is stored: nothing holds it.
        const RKScriptValue* innerKey = OperandValue(*fast.extra, fast.extraConstant, fast.extraLocal);
        const RKScriptValue* inner = innerKey && top + 3 <= room ? KnownElement(*element, *innerKey) : nullptr;
        if (inner && IsPlainCopy(*inner)) {
            CopyOut(stack[++top], *inner);
            pc = fast.next;
            RK_NEXT();
        }
    }
    if (IsPlainCopy(*element)) {
        CopyOut(stack[++top], *element);
        pc = fast.inner ? fast.inner : fast.next;
        RK_NEXT();
    }
    goto plain;
}

member: {
    // A plain object's property read without a copy of the object on the
    // stack.
    const Step::Fast& fast = pc->fast;
    const RKScriptValue* object = fast.left ? OperandValue(*fast.left, nullptr, fast.leftLocal) : &m_this;
    if (object && object->GetKind() == RKScriptKindObject && top < room && IsPlainPlace(stack[top + 1]) &&
        !fast.right->member.notPlain) {
        if (RKScriptObject* o = object->GetObject()) {
            const RKScriptValue* value = PlainGet(*fast.right, o, *fast.right->name);
            if (value && IsPlainCopy(*value)) {
                CopyOut(stack[++top], *value);
                pc = fast.next;
                RK_NEXT();
            }
        }
    }
    goto plain;
}

thisStore: {
    // Into a plain this object, as SetMember stores the operand's copy (no
    // attributes): over an own value holding nothing to release, or as a
    // new property when no prototype has the name read-only. The copy on
    // the stack and the this value's copy there are left out.
    const Step::Fast& fast = pc->fast;
    const Step& store = *fast.assign;
    const RKScriptValue* value = OperandValue(*fast.right, fast.rightConstant, fast.rightLocal);
    if (value && IsPlainCopy(*value) && value->GetAttributes() == 0 && m_this.GetKind() == RKScriptKindObject &&
        top + 3 <= room && !store.member.notPlain) {
        RKScriptObject* object = m_this.GetObject();
        if (object && IsPlainObject(object)) {
            if (RKScriptValue* own = OwnNamed(store, object, *store.name)) {
                if (CanOverwrite(*own, *value)) {
                    if (!(own->GetAttributes() & RKScriptAttributeReadOnly))
                        own->CopyFrom(*value);
                    pc = fast.next;
                    RK_NEXT();
                }
            } else {
                bool answered;
                RKScriptPropertyTable::Entry* entry = PrototypeEntry(store, object, *store.name, true, answered);
                if (answered) {
                    if (!entry || !(entry->value->GetAttributes() & RKScriptAttributeReadOnly)) {
                        // A failed allocation reports at the SetMember.
                        sync(&store);
                        AddNamedProperty(store, object, *store.name, *value);
                    }
                    pc = fast.next;
                    RK_NEXT();
                }
            }
        }
    }
    goto plain;
}

setElement: {
    // An element that is there, below the length, holding nothing to
    // release, takes the value as the array's Put stores it; a missing one
    // is added by the array's Put itself (which may move the length), as
    // the SetMember, which then resumes after it.
    const Step::Fast& fast = pc->fast;
    const RKScriptValue* object = OperandValue(*fast.left, nullptr, fast.leftLocal);
    const RKScriptValue* key = OperandValue(*fast.right, fast.rightConstant, fast.rightLocal);
    const RKScriptValue* value = OperandValue(*fast.extra, fast.extraConstant, fast.extraLocal);
    uint32_t index;
    RKScriptStandardArrayInstance* array = object && key && value && top + 3 <= room && IsPlainCopy(*value)
                                               ? ArrayElement(*object, *key, index)
                                               : nullptr;
    if (!array)
        goto plain;
    RKScriptValue* element = ElementPlace(*object, index);
    if (element) {
        if (index < array->GetLength() && IsPlainPlace(*element) &&
            !(element->GetAttributes() & RKScriptAttributeReadOnly)) {
            element->CopyFrom(*value);
            element->SetAttributes(0);
            pc = fast.next;
            RK_NEXT();
        }
        goto plain;
    }
    // The array's Put changes no scope and releases nothing: the fast
    // steps go on.
    sync(fast.next - 1);
    if (ElementsFreeAbove(array))
        array->AddMissingElement(index, *value);
    else
        array->PutElement(index, *value);
    pc = fast.next;
    RK_NEXT();
}

compoundHead:
    // x op= y: the placeholder, its copy, and the copy replaced by the value.
    if (top + 2 <= room && IsPlainPlace(stack[top + 1])) {
        if (const RKScriptValue* own = QuickFind(*pc->fast.left).own) {
            if (IsPlainCopy(*own) && CanOverwrite(stack[top + 2], *own)) {
                stack[top + 1].SetUndefined();
                CopyOut(stack[top + 2], *own);
                top += 2;
                pc = pc->fast.next;
                RK_NEXT();
            }
        }
    }
    goto plain;

getMemberName:
    // An own property of an object whose Get answers it from its table;
    // the object stays held by something else.
    if (top > 0 && stack[top].GetKind() == RKScriptKindObject) {
        if (const RKScriptValue* own = KnownOwnProperty(stack[top], *pc)) {
            if (IsPlainCopy(*own)) {
                {
                    RKScriptValue value;
                    CopyOut(value, *own);
                    stack[top] = std::move(value);
                }
                pc += 2;
                RK_NEXT();
            }
        }
    }
    goto plain;

getMember:
    // The length of a text, as its wrapper holds it.
    if (pc->name && top > 1 && stack[top - 1].GetKind() == RKScriptKindString && IsLengthName(*pc->name)) {
        RKScriptValue& slot = stack[--top];
        slot.SetNumber(slot.GetStringLength());
        slot.SetAttributes(0);
        ++pc;
        RK_NEXT();
    }
    // An element of a plain array named by a number; the array stays held
    // by something else, so replacing the slot's copy of it ends nothing.
    if (!pc->name && top > 1) {
        uint32_t index;
        RKScriptStandardArrayInstance* array = ArrayElement(stack[top - 1], stack[top], index);
        if (array && array->GetReferenceCount() > 1) {
            const RKScriptValue* element = ElementPlace(stack[top - 1], index);
            if (element && IsPlainCopy(*element)) {
                {
                    RKScriptValue value;
                    CopyOut(value, *element);
                    stack[--top] = std::move(value);
                }
                ++pc;
                RK_NEXT();
            }
        }
    }
    goto plain;

setMember:
    // An element of a plain array that is there, below the length, holding
    // nothing to release: the value goes in as the array's Put stores it.
    if (!pc->name && top > 2) {
        uint32_t index;
        if (RKScriptStandardArrayInstance* array = ArrayElement(stack[top - 2], stack[top - 1], index)) {
            RKScriptValue* element = ElementPlace(stack[top - 2], index);
            if (element && index < array->GetLength() && IsPlainPlace(*element) &&
                !(element->GetAttributes() & RKScriptAttributeReadOnly)) {
                MoveOut(*element, stack[top]);
                top -= 3;
                ++pc;
                RK_NEXT();
            }
        }
    }
    goto plain;

thisValue:
    if (top < room && IsPlainPlace(stack[top + 1])) {
        CopyOut(stack[++top], m_this);
        ++pc;
        RK_NEXT();
    }
    goto plain;

memberName:
    // A plain object's property found without asking the object; the
    // object stays held by others, so replacing the slot's copy of it
    // releases nothing but that reference.
    if (top > 0 && stack[top].GetKind() == RKScriptKindObject && !pc->member.notPlain) {
        RKScriptObject* object = stack[top].GetObject();
        if (object && object->GetReferenceCount() > 2) {
            const RKScriptValue* value = PlainGet(*pc, object, *pc->name);
            if (value && IsPlainCopy(*value)) {
                {
                    RKScriptValue copy;
                    CopyOut(copy, *value);
                    stack[top] = std::move(copy);
                }
                pc += 2;
                RK_NEXT();
            }
        }
    }
    // Not a plain object's: an own property of any object whose Get
    // answers it from its table (an array's length, the arguments).
    goto getMemberName;

returnExpression:
    if (top > 0 && IsPlainCopy(stack[top]) && IsPlainPlace(m_returnValue)) {
        m_returnValue.CopyFrom(stack[top]);
        --top;
        m_status = RKScriptStatusNormal;
        ++pc;
        RK_NEXT();
    }
    goto plain;

ret:
    if (top > 0) {
        m_returnValue.CopyFrom(stack[top]);
        --top;
        sync(pc);
        m_status = RKScriptStatusReturn;
        return;
    }
    goto plain;

call:
    // The call with the context's own state (as a plain step, without the
    // dispatch of ExecuteStep).
    sync(pc);
    if (!CallStep(*pc))
        return;
    goto resume;

plain:
    // The plain step, with the context's own state.
    sync(pc);
    if (!ExecuteStep(*pc))
        return;
resume: {
    const int32_t ip = m_ip + 1;
    if (ip < 0 || ip >= count) {
        m_ip = ip;
        m_status = RKScriptStatusNormal;
        return;
    }
    pc = steps + ip;
    top = m_top;
    stack = m_stack.data();
    room = static_cast<int32_t>(m_stack.size()) - 1;
    RefreshQuick();
    RK_NEXT();
}
#undef RK_NEXT
}

bool RKScriptJITExecutionContext::ExecuteStep(const Step& step)
{
    switch (step.code) {
    case RKJIT_Add:
        Add();
        break;
    case RKJIT_Subtract: case RKJIT_Multiply: case RKJIT_Divide: case RKJIT_Modulo:
    case RKJIT_BitAnd: case RKJIT_BitOr: case RKJIT_BitXor: case RKJIT_BitShiftLeft:
    case RKJIT_BitShiftRightS: case RKJIT_BitShiftRightUS: case RKJIT_Equal: case RKJIT_StrictEqual:
    case RKJIT_Less:
        Binary(step.code);
        break;
    case RKJIT_Negate: {
        RKScriptValue& top = Top();
        if (top.GetKind() != RKScriptKindNumber)
            top.ConvertToNumber();
        top.SetNumber(-top.GetNumber());
        break;
    }
    case RKJIT_Not: {
        RKScriptValue& top = Top();
        if (top.GetKind() != RKScriptKindBoolean)
            top.ConvertToBoolean();
        top.SetBoolean(!top.GetBoolean());
        top.SetAttributes(0);
        break;
    }
    case RKJIT_Increment:
    case RKJIT_Decrement: {
        RKScriptValue& top = Top();
        if (top.GetKind() != RKScriptKindNumber)
            top.ConvertToNumber();
        top.SetNumber(top.GetNumber() + (step.code == RKJIT_Increment ? 1.0 : -1.0));
        break;
    }
    case RKJIT_Jump:
        if (!Branch(step, false))
            return false;
        break;
    case RKJIT_BranchIf:
        if (!Branch(step, true))
            return false;
        break;
    case RKJIT_Call: case RKJIT_CallMember: case RKJIT_New: case RKJIT_NewMember:
        if (!CallStep(step))
            return false;
        break;
    case RKJIT_Return:
        m_returnValue.CopyFrom(Top());
        Pop();
        m_status = RKScriptStatusReturn;
        return false;
    case RKJIT_ReturnExpression:
        m_returnValue.CopyFrom(Top());
        Pop();
        m_status = RKScriptStatusNormal;
        break;
    case RKJIT_End:
        m_status = RKScriptStatusNormal;
        return false;
    case RKJIT_Push:
        PushSlot().CopyFrom(*step.value);
        break;
    case RKJIT_Pop:
        Pop();
        break;
    case RKJIT_DuplicateStack: {
        Top();
        RKScriptValue& slot = PushSlot();
        slot.CopyFrom(m_stack[m_top - 1]);
        break;
    }
    case RKJIT_DuplicateStack2: {
        Below();
        PushSlot();
        PushSlot();
        m_stack[m_top - 1].CopyFrom(m_stack[m_top - 3]);
        m_stack[m_top].CopyFrom(m_stack[m_top - 2]);
        break;
    }
    case RKJIT_SwapStack:
        Below();
        std::swap(m_stack[m_top], m_stack[m_top - 1]);
        break;
    case RKJIT_SetRegister:
        if (step.operand < 0 || step.operand > 3)
            throw new RKScriptRuntimeException(RKScriptErrorInternal);
        m_registers[step.operand].CopyFrom(Top());
        break;
    case RKJIT_GetRegister: {
        if (step.operand < 0 || step.operand > 3)
            throw new RKScriptRuntimeException(RKScriptErrorInternal);
        RKScriptValue& slot = PushSlot();
        slot.CopyFrom(m_registers[step.operand]);
        break;
    }
    case RKJIT_Get: {
        RKScriptValue& slot = Top();
        if (step.name)
            GetName(&step, *step.name, slot);
        else
            GetName(nullptr, RKString(SlotName(slot)), slot);
        break;
    }
    case RKJIT_GetMember:
        if (step.name)
            Pop();
        GetMember(step);
        break;
    case RKJIT_Set: {
        RKScriptValue& value = Top();
        Pop();
        RKScriptValue& nameSlot = Top();
        Pop();
        if (step.name)
            SetName(&step, *step.name, value);
        else
            SetName(nullptr, RKString(SlotName(nameSlot)), value);
        break;
    }
    case RKJIT_SetMember:
        SetMember(step);
        break;
    case RKJIT_Delete: {
        RKScriptValue& nameSlot = Top();
        Pop();
        if (step.name)
            DeleteName(*step.name);
        else
            DeleteName(RKString(SlotName(nameSlot)));
        break;
    }
    case RKJIT_DeleteMember:
        DeleteMember(step.name);
        break;
    case RKJIT_This:
        CopyOut(PushSlot(), m_this);
        break;
    case RKJIT_Enumerate:
        Enumerate();
        break;
    case RKJIT_EndEnumerate:
        if (!m_enumerationRoom.empty())
            m_enumerationRoom.pop_back();
        EnsureStackRoom();
        break;
    case RKJIT_With: {
        RKScriptObject* object = SlotObject(Top());
        PushScope(object);
        Pop();
        break;
    }
    case RKJIT_EndWith:
        if (GetScopeCount() > m_baseScopes)
            PopScope();
        break;
    case RKJIT_TypeOf:
        TypeOf(Top());
        break;
    case RKJIT_Nop:
        break;

    case RKJITStep_PushPlaceholder:
        PushSlot().SetUndefined();
        break;
    case RKJITStep_GetName: {
        RKScriptValue& slot = PushSlot();
        ++m_ip;
        GetName(&step, *step.name, slot);
        break;
    }
    case RKJITStep_GetMemberName:
        ++m_ip;
        GetMember(step);
        break;
    case RKJITStep_TypeOfName: {
        RKScriptValue& slot = PushSlot();
        m_ip += 2;
        Found found = FindName(&step, *step.name);
        if (found.scope) {
            if (found.own)
                CopyOut(slot, *found.own);
            else
                CopyOut(slot, *found.scope->Get(*step.name));
            TypeOf(slot);
        } else {
            slot.SetString("undefined", -1);
            slot.SetAttributes(0);
        }
        break;
    }
    case RKJITStep_ForInTest: {
        if (!CheckBreak())
            return false;
        if (Top().GetKind() == RKScriptKindNull) {
            m_ip = step.operand - 1;
            break;
        }
        m_ip += 2;
        break;
    }
    case RKJITStep_ForInDrop:
        ForInDrop();
        break;
    case RKJITStep_CompareBranch:
        if (!CompareBranch(step))
            return false;
        break;
    case RKJITStep_StepName:
        StepName(step);
        break;
    default:
        break;
    }
    return true;
}
