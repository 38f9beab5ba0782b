#include "script/RKScriptJITExecutionContext.h"

#include <cmath>
#include <cstring>
#include <typeinfo>
#include <utility>

#include "script/RKScriptActivationObject.h"
#include "script/RKScriptFunctionDefinition.h"
#include "script/RKScriptGlobalObject.h"
#include "script/RKScriptJITCode.h"
#include "script/RKScriptJITStandardFunctionInstance.h"
#include "script/RKScriptObject.h"
#include "script/RKScriptRuntimeException.h"
#include "script/RKScriptSession.h"
#include "script/RKScriptStandardObjectInstance.h"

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

int32_t g_maxStringLength = 0x3FFFFFFF;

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
// be made yet, so that name always takes the slow path.
RKScriptValue* PlainOwnProperty(RKScriptObject* scope, ScopeKind kind, const RKString& name, bool& absent)
{
    absent = false;
    if (kind == ScopeKind::Other)
        return nullptr;
    if (kind == ScopeKind::Activation && RKScriptActivationObject::IsArgumentsName(name))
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
    ClearPendingCall();
    m_program = m_code ? m_code->GetProgram() : nullptr;

    if (m_kind == EvalCode && !m_parent)
        m_kind = GlobalCode;
    const RKScriptValue& undefined = RKScriptValue::Undefined();
    switch (m_kind) {
    case GlobalCode: {
        RKScriptGlobalObject* global = m_session ? m_session->GetGlobalObject() : nullptr;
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
        CopyParentScopes();
        if (RKScriptObject* scope = GetInnermostScope())
            for (int32_t i = 0; m_code && i < m_code->GetVariableCount(); ++i)
                scope->Put(m_code->GetVariableName(i), undefined);
        m_this.Assign(m_parent->GetThis());
        break;
    }
    case FunctionCode: {
        RKScriptGlobalObject* global = m_session->GetGlobalObject();
        PushScope(global);
        RKScriptFunctionDefinition* definition = m_function->GetDefinition();
        m_activation = new RKScriptActivationObject(definition ? definition->GetParameters() : nullptr,
                                                    m_arguments, m_count, m_function);
        m_activation->AddRef();
        PushScope(m_activation);
        for (int32_t i = 0; m_code && i < m_code->GetVariableCount(); ++i)
            m_activation->Put(m_code->GetVariableName(i), undefined);
        if (m_this.GetKind() == RKScriptKindUndefined || m_this.GetKind() == RKScriptKindNull)
            m_this.SetObject(global);
        break;
    }
    }
    m_baseScopes = GetScopeCount();
}

int32_t RKScriptJITExecutionContext::Run()
{
    if (m_state == 0)
        Prepare();
    m_state = 1;
    m_status = RKScriptStatusNormal;
    RKScriptStatus status(RKScriptStatusNormal);
    try {
        Loop();
        if (m_status == RKScriptStatusSuspended)
            return RKScriptStatusSuspended;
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
    FinishRun(status);
    return status.Get();
}

void RKScriptJITExecutionContext::SetMaxStringLength(int32_t length)
{
    g_maxStringLength = length > 0 ? length : 0;
}

int32_t RKScriptJITExecutionContext::GetMaxStringLength()
{
    return g_maxStringLength;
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
            char digits[16];
            int32_t value = static_cast<int32_t>(number);
            char* end = digits + sizeof digits;
            char* p = end;
            uint32_t magnitude = value < 0 ? static_cast<uint32_t>(-value) : static_cast<uint32_t>(value);
            do {
                *--p = static_cast<char>('0' + magnitude % 10);
                magnitude /= 10;
            } while (magnitude);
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

RKScriptObject* RKScriptJITExecutionContext::FindScope(const RKString& name)
{
    for (auto it = m_scopes.rbegin(); it != m_scopes.rend(); ++it)
        if ((*it)->HasProperty(name))
            return *it;
    return nullptr;
}

void RKScriptJITExecutionContext::GetName(const RKString& name, RKScriptValue& slot)
{
    for (auto it = m_scopes.rbegin(); it != m_scopes.rend(); ++it) {
        RKScriptObject* scope = *it;
        bool absent;
        if (RKScriptValue* own = PlainOwnProperty(scope, KindOfScope(scope), name, absent)) {
            slot.Assign(*own);
            slot.SetAttributes(0);
            return;
        }
        if (absent)
            continue;
        if (scope->HasProperty(name)) {
            slot.Assign(*scope->Get(name));
            slot.SetAttributes(0);
            return;
        }
    }
    throw new RKScriptRuntimeException(RKScriptErrorUndefinedName, name.GetText());
}

// A plain object answers Get and Put of an own property from its table.
static bool IsPlainObject(RKScriptObject* object)
{
    return typeid(*object) == typeid(RKScriptStandardObjectInstance);
}

void RKScriptJITExecutionContext::GetMember(const RKString* name)
{
    RKString member;
    if (!name) {
        member = SlotName(Top());
        Pop();
        name = &member;
    }
    RKScriptValue& slot = Top();
    RKScriptObject* object = SlotObject(slot);
    if (IsPlainObject(object)) {
        if (RKScriptValue* own = object->GetOwnProperty(*name)) {
            // The slot holds the object: copy through a temporary, since the
            // copy may release the slot's hold on it.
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

void RKScriptJITExecutionContext::SetName(const RKString& name, RKScriptValue& value)
{
    // The value is taken from a popped slot: it may be moved.
    for (auto it = m_scopes.rbegin(); it != m_scopes.rend(); ++it) {
        RKScriptObject* scope = *it;
        bool absent;
        if (RKScriptValue* own = PlainOwnProperty(scope, KindOfScope(scope), name, absent)) {
            if (!(own->GetAttributes() & RKScriptAttributeReadOnly))
                *own = std::move(value);
            return;
        }
        if (absent)
            continue;
        if (scope->HasProperty(name)) {
            scope->Put(name, value);
            return;
        }
    }
    if (RKScriptGlobalObject* global = m_session ? m_session->GetGlobalObject() : nullptr)
        global->Put(name, value);
}

void RKScriptJITExecutionContext::SetMember(const RKString* name)
{
    RKScriptValue& value = Top();
    Pop();
    RKScriptValue& nameSlot = Top();
    Pop();
    RKScriptValue& objectSlot = Top();
    Pop();
    const RKString& member = name ? *name : SlotName(nameSlot);
    RKScriptObject* object = SlotObject(objectSlot);
    if (IsPlainObject(object)) {
        RKScriptValue* own = object->GetOwnProperty(member);
        if (own && !(own->GetAttributes() & RKScriptAttributeReadOnly)) {
            *own = std::move(value);
            return;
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
    if (left.GetKind() == RKScriptKindString || right.GetKind() == RKScriptKindString) {
        left.ConvertToString();
        right.ConvertToString();
        int32_t a = left.GetStringLength();
        int32_t b = right.GetStringLength();
        if (static_cast<int64_t>(a) + b > g_maxStringLength)
            throw RKNewFailException(static_cast<size_t>(a) + b + 1);
        char* buffer = new char[static_cast<size_t>(a) + b + 1];
        std::memcpy(buffer, left.GetStringBuffer(), a);
        std::memcpy(buffer + a, right.GetStringBuffer(), b);
        buffer[a + b] = '\0';
        int32_t attributes = left.GetAttributes();
        left.AttachString(buffer, a + b);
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
    case RKJIT_Modulo: {
        if (right.GetKind() != RKScriptKindNumber)
            right.ConvertToNumber();
        if (left.GetKind() != RKScriptKindNumber)
            left.ConvertToNumber();
        double a = left.GetNumber();
        double b = right.GetNumber();
        double r = opcode == RKJIT_Subtract ? a - b
                   : opcode == RKJIT_Multiply ? a * b
                   : opcode == RKJIT_Divide   ? a / b
                                              : std::fmod(a, b);
        left.SetNumber(r);
        break;
    }
    case RKJIT_BitAnd:
    case RKJIT_BitOr:
    case RKJIT_BitXor: {
        int32_t a = left.ToInt32();
        int32_t b = right.ToInt32();
        int32_t r = opcode == RKJIT_BitAnd ? (a & b) : opcode == RKJIT_BitOr ? (a | b) : (a ^ b);
        left.SetNumber(r);
        break;
    }
    case RKJIT_BitShiftLeft: {
        int32_t a = left.ToInt32();
        uint32_t count = right.ToUint32() & 31;
        left.SetNumber(static_cast<int32_t>(static_cast<uint32_t>(a) << count));
        break;
    }
    case RKJIT_BitShiftRightS: {
        int32_t a = left.ToInt32();
        uint32_t count = right.ToUint32() & 31;
        left.SetNumber(a >> count);
        break;
    }
    case RKJIT_BitShiftRightUS: {
        uint32_t a = left.ToUint32();
        uint32_t count = right.ToUint32() & 31;
        left.SetNumber(static_cast<double>(a >> count));
        break;
    }
    case RKJIT_Equal: {
        bool r;
        if (left.GetKind() == RKScriptKindNumber && right.GetKind() == RKScriptKindNumber)
            r = left.GetNumber() == right.GetNumber();
        else
            r = left.LooseEquals(right);
        left.SetBoolean(r);
        break;
    }
    case RKJIT_StrictEqual: {
        bool r;
        if (left.GetKind() == RKScriptKindNumber && right.GetKind() == RKScriptKindNumber)
            r = left.GetNumber() == right.GetNumber();
        else
            r = left.StrictEquals(right);
        left.SetBoolean(r);
        break;
    }
    case RKJIT_Less: {
        bool r;
        if (left.GetKind() == RKScriptKindNumber && right.GetKind() == RKScriptKindNumber)
            r = left.GetNumber() < right.GetNumber();
        else
            r = RKScriptValue::IsLess(left, right);
        left.SetBoolean(r);
        break;
    }
    default:
        break;
    }
    left.SetAttributes(0);
}

bool RKScriptJITExecutionContext::Branch(const RKScriptJITProgram::Step& step, bool conditional)
{
    switch (m_session ? m_session->CheckBreak() : 0) {
    case 1:
        throw new RKScriptRuntimeException(RKScriptErrorStopped);
    case 2:
        m_status = RKScriptStatusSuspended;
        return false;
    default:
        break;
    }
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

void RKScriptJITExecutionContext::SetCallee(RKScriptObject* callee)
{
    if (callee)
        callee->AddRef();
    RKScriptObject* old = m_callee;
    m_callee = callee;
    if (old)
        old->Release();
}

void RKScriptJITExecutionContext::ClearPendingCall()
{
    m_callPending = false;
    SetCallee(nullptr);
    m_callThis.SetUndefined();
    m_callCount = 0;
}

void RKScriptJITExecutionContext::TakeArguments()
{
    RKScriptValue& countSlot = Top();
    double n = countSlot.GetKind() == RKScriptKindNumber ? countSlot.GetNumber() : countSlot.ToNumber();
    Pop();
    if (!(n >= 0) || n > m_top)
        throw new RKScriptRuntimeException(RKScriptErrorInternal);
    int32_t count = static_cast<int32_t>(n);
    if (static_cast<int32_t>(m_callArguments.size()) < count)
        m_callArguments.resize(count);
    for (int32_t i = count - 1; i >= 0; --i) {
        m_callArguments[i] = std::move(m_stack[m_top]);
        --m_top;
    }
    m_callCount = count;
}

void RKScriptJITExecutionContext::PreparePlainCall(const RKString* name)
{
    TakeArguments();
    RKScriptValue& slot = Top();
    if (name || slot.GetKind() == RKScriptKindString) {
        const RKString& callee = name ? *name : SlotName(slot);
        RKScriptObject* scope = nullptr;
        const RKScriptValue* value = nullptr;
        for (auto it = m_scopes.rbegin(); it != m_scopes.rend() && !scope; ++it) {
            bool absent;
            if (RKScriptValue* own = PlainOwnProperty(*it, KindOfScope(*it), callee, absent)) {
                scope = *it;
                value = own;
            } else if (!absent && (*it)->HasProperty(callee)) {
                scope = *it;
                value = scope->Get(callee);
            }
        }
        if (!scope)
            throw new RKScriptRuntimeException(RKScriptErrorUndefinedName, callee.GetText());
        if (value->GetKind() != RKScriptKindObject)
            throw new RKScriptRuntimeException(RKScriptErrorNotAFunction);
        SetCallee(value->GetObjectChecked());
        m_callThis.SetObject(scope);
    } else if (slot.GetKind() == RKScriptKindObject) {
        SetCallee(slot.GetObjectChecked());
        m_callThis = RKScriptValue::MakeObjectHandle(0);
    } else {
        throw new RKScriptRuntimeException(RKScriptErrorNotAFunction);
    }
    Pop();
    m_callPending = true;
}

void RKScriptJITExecutionContext::PrepareMemberCall(const RKString* name)
{
    TakeArguments();
    RKScriptValue& nameSlot = Top();
    Pop();
    RKString member(name ? *name : SlotName(nameSlot));
    RKScriptValue& objectSlot = Top();
    RKScriptObject* object = SlotObject(objectSlot);
    m_callThis.Assign(objectSlot);
    m_callThis.SetAttributes(0);
    const RKScriptValue* value = object->Get(member);
    if (value->GetKind() != RKScriptKindObject)
        throw new RKScriptRuntimeException(RKScriptErrorNotAFunction);
    SetCallee(value->GetObjectChecked());
    Pop();
    m_callPending = true;
}

bool RKScriptJITExecutionContext::FinishCall(int32_t status)
{
    if (status == RKScriptStatusSuspended) {
        m_status = RKScriptStatusSuspended;
        return false;
    }
    RKScriptValue& result = PushSlot();
    if (status == RKScriptStatusReturn)
        result.Assign(m_returnValue);
    else
        result.SetUndefined();
    result.SetAttributes(0);
    ClearPendingCall();
    return true;
}

bool RKScriptJITExecutionContext::CallStep(const RKScriptJITProgram::Step& step)
{
    bool member = step.code == RKJIT_CallMember || step.code == RKJIT_NewMember;
    bool construct = step.code == RKJIT_New || step.code == RKJIT_NewMember;
    if (!m_callPending) {
        if (member)
            PrepareMemberCall(step.name);
        else
            PreparePlainCall(step.name);
    }
    RKScriptObject* callee = m_callee;
    if (!callee)
        throw new RKScriptRuntimeException(RKScriptErrorNoObject);
    RKScriptStatus status;
    RKScriptValue* arguments = m_callArguments.empty() ? nullptr : m_callArguments.data();
    if (construct)
        callee->Construct(status, this, arguments, m_callCount, m_callThis);
    else
        callee->Call(status, this, arguments, m_callCount, m_callThis);
    return FinishCall(status.Get());
}

void RKScriptJITExecutionContext::Loop()
{
    if (!m_program)
        return;
    const std::vector<RKScriptJITProgram::Step>& steps = m_program->steps;
    const int32_t count = static_cast<int32_t>(steps.size());
    for (;;) {
        if (m_ip < 0 || m_ip >= count) {
            m_status = RKScriptStatusNormal;
            return;
        }
        const RKScriptJITProgram::Step& step = steps[m_ip];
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
                return;
            break;
        case RKJIT_BranchIf:
            if (!Branch(step, true))
                return;
            break;
        case RKJIT_Call: case RKJIT_CallMember: case RKJIT_New: case RKJIT_NewMember:
            if (!CallStep(step))
                return;
            break;
        case RKJIT_Return:
            m_returnValue.Assign(Top());
            Pop();
            m_status = RKScriptStatusReturn;
            return;
        case RKJIT_ReturnExpression:
            m_returnValue.Assign(Top());
            Pop();
            m_status = RKScriptStatusNormal;
            break;
        case RKJIT_End:
            m_status = RKScriptStatusNormal;
            return;
        case RKJIT_Push: {
            RKScriptValue& slot = PushSlot();
            slot.Assign(*step.value);
            break;
        }
        case RKJIT_Pop:
            Pop();
            break;
        case RKJIT_DuplicateStack: {
            Top();
            RKScriptValue& slot = PushSlot();
            slot.Assign(m_stack[m_top - 1]);
            break;
        }
        case RKJIT_DuplicateStack2: {
            Below();
            PushSlot();
            PushSlot();
            m_stack[m_top - 1].Assign(m_stack[m_top - 3]);
            m_stack[m_top].Assign(m_stack[m_top - 2]);
            break;
        }
        case RKJIT_SwapStack:
            Below();
            std::swap(m_stack[m_top], m_stack[m_top - 1]);
            break;
        case RKJIT_SetRegister:
            if (step.operand < 0 || step.operand > 3)
                throw new RKScriptRuntimeException(RKScriptErrorInternal);
            m_registers[step.operand].Assign(Top());
            break;
        case RKJIT_GetRegister: {
            if (step.operand < 0 || step.operand > 3)
                throw new RKScriptRuntimeException(RKScriptErrorInternal);
            RKScriptValue& slot = PushSlot();
            slot.Assign(m_registers[step.operand]);
            break;
        }
        case RKJIT_Get: {
            RKScriptValue& slot = Top();
            if (step.name)
                GetName(*step.name, slot);
            else
                GetName(RKString(SlotName(slot)), slot);
            break;
        }
        case RKJIT_GetMember:
            if (step.name)
                Pop();
            GetMember(step.name);
            break;
        case RKJIT_Set: {
            RKScriptValue& value = Top();
            Pop();
            RKScriptValue& nameSlot = Top();
            Pop();
            if (step.name)
                SetName(*step.name, value);
            else
                SetName(RKString(SlotName(nameSlot)), value);
            break;
        }
        case RKJIT_SetMember:
            SetMember(step.name);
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
        case RKJIT_This: {
            RKScriptValue& slot = PushSlot();
            slot.Assign(m_this);
            slot.SetAttributes(0);
            break;
        }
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
            GetName(*step.name, slot);
            break;
        }
        case RKJITStep_GetMemberName:
            ++m_ip;
            GetMember(step.name);
            break;
        case RKJITStep_TypeOfName: {
            RKScriptValue& slot = PushSlot();
            m_ip += 2;
            if (FindScope(*step.name)) {
                GetName(*step.name, slot);
                TypeOf(slot);
            } else {
                slot.SetString("undefined", -1);
                slot.SetAttributes(0);
            }
            break;
        }
        case RKJITStep_ForInTest: {
            switch (m_session ? m_session->CheckBreak() : 0) {
            case 1:
                throw new RKScriptRuntimeException(RKScriptErrorStopped);
            case 2:
                m_status = RKScriptStatusSuspended;
                return;
            default:
                break;
            }
            if (Top().GetKind() == RKScriptKindNull) {
                m_ip = step.operand;
                continue;
            }
            m_ip += 2;
            break;
        }
        case RKJITStep_ForInDrop:
            ForInDrop();
            break;
        default:
            break;
        }
        ++m_ip;
    }
}
