// The compiled-code executor: its life cycle, frames, runs and operand stack.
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

namespace {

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
    // One whose activation object was made for the program, among the last
    // few, or null.
    RKScriptJITExecutionContext* TakeSame(uint64_t program)
    {
        const size_t n = m_contexts.size();
        for (size_t i = n, end = n > kSearched ? n - kSearched : 0; i > end; --i)
            if (m_programs[i - 1] == program) {
                RKScriptJITExecutionContext* context = m_contexts[i - 1];
                m_contexts[i - 1] = m_contexts[n - 1];
                m_programs[i - 1] = m_programs[n - 1];
                m_contexts.pop_back();
                m_programs.pop_back();
                return context;
            }
        return nullptr;
    }
    bool Keep(RKScriptJITExecutionContext* context)
    {
        // (Room was made for all at once by the first one kept.)
        const size_t n = m_contexts.size();
        if (n < m_contexts.capacity() && n < kLimit) {
            m_contexts.push_back(context);
            m_programs.push_back(context->KeptProgram());
            return true;
        }
        return KeepFirst(context);
    }
    [[gnu::noinline]] bool KeepFirst(RKScriptJITExecutionContext* context)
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

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kKeepBlocks = false; // the sanitizers see each block's own life
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kKeepBlocks = false;
#else
constexpr bool kKeepBlocks = true;
#endif
#else
constexpr bool kKeepBlocks = true;
#endif

// Freed context blocks this thread keeps, each with its size. Plain data, so
// that it is there for contexts ended after the thread's objects are gone
// (they then free their blocks).
struct KeptBlocks {
    static constexpr int kLimit = 8;
    void* blocks[kLimit];
    std::size_t sizes[kLimit];
    int count;
    bool opened;
    bool closed;
};
constinit thread_local KeptBlocks t_keptBlocks{};

// Frees the kept blocks when the thread ends.
struct KeptBlocksEnd {
    ~KeptBlocksEnd()
    {
        KeptBlocks& kept = t_keptBlocks;
        kept.closed = true;
        while (kept.count > 0) {
            --kept.count;
            ::operator delete(kept.blocks[kept.count], std::align_val_t(alignof(RKScriptJITExecutionContext)));
        }
    }
};
thread_local KeptBlocksEnd t_keptBlocksEnd;

}

void* RKScriptJITExecutionContext::operator new(std::size_t size, std::align_val_t align)
{
    if (kKeepBlocks && align == std::align_val_t(alignof(RKScriptJITExecutionContext))) {
        KeptBlocks& kept = t_keptBlocks;
        for (int i = kept.count - 1; i >= 0; --i)
            if (kept.sizes[i] == size) {
                void* block = kept.blocks[i];
                --kept.count;
                kept.blocks[i] = kept.blocks[kept.count];
                kept.sizes[i] = kept.sizes[kept.count];
                return block;
            }
    }
    return ::operator new(size, align);
}

void RKScriptJITExecutionContext::operator delete(void* block, std::size_t size, std::align_val_t align) noexcept
{
    if (kKeepBlocks && block && align == std::align_val_t(alignof(RKScriptJITExecutionContext))) {
        KeptBlocks& kept = t_keptBlocks;
        if (!kept.opened) {
            kept.opened = true;
            // Made now, so that it ends (and frees what is kept) with the thread.
            (void)&t_keptBlocksEnd;
        }
        if (!kept.closed && kept.count < KeptBlocks::kLimit) {
            kept.blocks[kept.count] = block;
            kept.sizes[kept.count] = size;
            ++kept.count;
            return;
        }
    }
    // (Not the sized form: some compilers leave it undeclared.)
    ::operator delete(block, align);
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

RKScriptJITExecutionContext* RKScriptJITExecutionContext::TakeForPlainCall(
    RKScriptJITStandardFunctionInstance* function, RKScriptValue* arguments, bool construct)
{
    RKScriptJITCode* code = function->GetCode();
    RKScriptJITProgram* program = code ? code->GetProgram() : nullptr;
    RKScriptGlobalObject* global = m_plainGlobal ? m_session->GetGlobalObject() : nullptr;
    if (!program || !program->functionBody || !global || global != m_plainGlobal || m_generalCalls ||
        !t_idleContextsAlive || !RKScriptObjectTable::IsRunning())
        return nullptr;
    RKScriptJITExecutionContext* context = t_idleContexts.TakeSame(program->id);
    if (!context)
        return nullptr;
    // As CreateForCall and the constructor for function code set it up
    // (EndForReuse left the rest as a new context has it).
    context->m_session = m_session;
    context->m_parent = this;
    context->m_kind = FunctionCode;
    context->m_function = function;
    context->m_arguments = arguments;
    context->m_count = m_callCount;
    context->m_code = code;
    // The this value, as DirectCall gives it (a constructed object is put
    // in by the caller).
    try {
        if (construct)
            Reset(context->m_this);
        else if (m_callThis.GetKind() != RKScriptKindObject || IsGlobalObjectValue(m_callThis)) {
            // Mostly the global object, kept from the last call.
            if (context->m_this.GetKind() != RKScriptKindObject ||
                context->m_this.GetHandle() != m_callThis.GetHandle() ||
                context->m_this.GetAttributes() != m_callThis.GetAttributes())
                context->m_this.Assign(m_callThis);
        }
        else
            context->m_this = std::move(m_callThis);
    } catch (...) {
        delete context;
        throw;
    }
    context->m_plainGlobal = m_plainGlobal;
    context->m_globalTable = m_globalTable;
    context->m_plainBreakCheck = m_plainBreakCheck;
    // As Prepare and PrepareActivation do it for the activation object kept
    // for this program: the entries are there, all undefined.
    context->m_ip = 0;
    context->m_stack.resize(static_cast<size_t>(code->GetMaxStackDepth() < 0 ? 0 : code->GetMaxStackDepth()) + 2);
    context->m_top = 0;
    context->m_program = program;
    context->PushKnownScope(global, true);
    RKScriptActivationObject* activation = context->m_activation;
    RKScriptFunctionDefinition* definition = function->GetDefinition();
    activation->BeginCall(definition ? definition->GetParameters() : nullptr, arguments, m_callCount, function);
    const RKScriptJITProgram::Local* names = program->locals.data();
    const size_t localCount = program->locals.size();
    const int32_t count = m_callCount;
    RKScriptValue* const* places = localCount ? &context->m_locals[0] : nullptr;
    for (size_t k = 0; k < localCount; ++k) {
        const int32_t argument = names[k].argument;
        if (argument >= 0 && argument < count)
            places[k]->CopyFrom(arguments[argument]);
    }
    context->m_activationScope = activation;
    context->m_activationTable = &activation->GetPropertyTable();
    context->m_localStamp = context->m_activationTable->GetStamp();
    context->m_argumentsValue = nullptr;
    context->PushKnownScope(activation, true);
    if (!construct && (context->m_this.GetKind() == RKScriptKindUndefined || context->m_this.GetKind() == RKScriptKindNull))
        context->m_this.SetObject(global);
    context->m_baseScopes = 2;
    // Prepared: the run starts at the first step.
    context->m_state = 1;
    return context;
}

void RKScriptJITExecutionContext::ForgetProgram(uint64_t program)
{
    if (program && t_idleContextsAlive)
        t_idleContexts.Forget(program);
}

void RKScriptJITExecutionContext::EndPlainCall()
{
    // What EndForReuse would find and keep: the scopes were popped at the
    // end of the run, and the locals still have their places.
    if (!m_reusable || !HoldsNoPositions() || m_callee || !m_scopes.empty() ||
        !m_activation || !m_program || !m_program->plainLocals || !m_activationProgram ||
        m_activationTable->GetStamp() != m_localStamp || !m_activation->CanServeAgain() ||
        !t_idleContextsAlive || t_idleContexts.IsFull() || !RKScriptObjectTable::IsRunning()) {
        Discard();
        return;
    }
    try {
        for (RKScriptValue* value : m_locals)
            Reset(*value);
        m_activation->EndCall();
        if (!IsGlobalObjectValue(m_this))
            Reset(m_this);
        if (!IsGlobalObjectValue(m_callThis))
            Reset(m_callThis);
        Reset(m_returnValue);
        if (m_program->usesRegisters)
            for (RKScriptValue& value : m_registers)
                if (value.GetKind() >= RKScriptKindString)
                    value.SetUndefined();
        // Mostly no slot holds anything to release: one pass to see that.
        bool held = false;
        for (RKScriptValue& value : m_stack)
            held |= value.GetKind() >= RKScriptKindString;
        if (held)
            for (RKScriptValue& value : m_stack)
                if (value.GetKind() >= RKScriptKindString)
                    value.SetUndefined();
    } catch (RKScriptRuntimeException* e) {
        delete e;
        delete this;
        return;
    } catch (...) {
        delete this;
        return;
    }
    ClearCallFields();
    if (!t_idleContexts.Keep(this))
        delete this;
}

void RKScriptJITExecutionContext::Discard()
{
    if (m_reusable && t_idleContextsAlive && !t_idleContexts.IsFull() && EndForReuse() && t_idleContexts.Keep(this))
        return;
    delete this;
}

bool RKScriptJITExecutionContext::EndForSpare()
{
    if (m_kind != GlobalCode || m_ownsCode || m_reusable || !EndForReuse())
        return false;
    ReleaseKeptThis();
    return true;
}

void RKScriptJITExecutionContext::StartGlobalCode(RKScriptSession* session, RKScriptJITCode* code)
{
    m_session = session;
    m_parent = nullptr;
    m_kind = GlobalCode;
    m_code = code;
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

void RKScriptJITExecutionContext::ClearCallFields()
{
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
    if (m_enumerated) {
        m_enumerationRoom.clear();
        m_enumerated = false;
    }
    m_baseScopes = 0;
    m_plainGlobal = nullptr;
    m_plainBreakCheck = false;
    m_sessionFactsKnown = false;
    m_globalTable = nullptr;
    m_callPending = false;
    m_callCount = 0;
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
    ClearCallFields();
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
        // (Type records by address: a miss only takes the general way.)
        m_plainGlobal = global && &typeid(*global) == &typeid(RKScriptGlobalObject) ? global : nullptr;
        m_globalTable = m_plainGlobal ? &m_plainGlobal->GetPropertyTable() : nullptr;
        // The two sessions of the engine answer the break check with the
        // base one; subclasses may have their own.
        m_plainBreakCheck = m_session && (&typeid(*m_session) == &typeid(RKScriptJITSession) ||
                                          &typeid(*m_session) == &typeid(RKScriptSession));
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
        m_scopes[0] == m_plainGlobal && m_plainGlobal && HoldsNoPositions()) {
        m_scopes.clear();
        m_activation->RKScriptObject::Release();
        m_plainGlobal->RKScriptObject::Release();
    }
    // FinishRun, when it has nothing to release.
    if (m_scopes.empty() && HoldsNoPositions())
        m_state = 2;
    else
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
