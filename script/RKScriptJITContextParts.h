#pragma once
// What the compiled-code executor's files share: small helpers on values
// and objects, and the inline member functions that the step loop and the
// general steps both use.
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

namespace RKScriptJITParts {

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

// (By the records' addresses, as IsExactly below: a miss only takes the
// general way, and a name comparison per scope was a cost of every lookup.)
inline ScopeKind KindOfScope(RKScriptObject* scope)
{
    const std::type_info* type = &typeid(*scope);
    if (type == &typeid(RKScriptActivationObject))
        return ScopeKind::Activation;
    if (type == &typeid(RKScriptGlobalObject))
        return ScopeKind::Global;
    return ScopeKind::Other;
}

// The own property that a plain lookup of the name would find, or null when
// the slow path must decide. The arguments object of an activation may not
// be made yet: until it is, that name takes the slow path.
inline RKScriptValue* PlainOwnProperty(RKScriptObject* scope, ScopeKind kind, const RKString& name, bool& absent)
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
inline RKScriptObject* SlotObject(RKScriptValue& slot)
{
    if (slot.GetKind() != RKScriptKindObject)
        slot.ConvertToObject();
    return slot.GetObjectChecked();
}

// A copy of a stored value for the operand stack (attributes cleared).
inline void CopyOut(RKScriptValue& slot, const RKScriptValue& value)
{
    slot.CopyFrom(value);
    slot.SetAttributes(0);
}

// A value taken from a stack slot. One that owns nothing, going over a place
// that holds nothing to release, is copied by its first eight bytes and left
// in the slot (mostly just written eight bytes at a time, where a wider load
// would stall).
inline void MoveOut(RKScriptValue& place, RKScriptValue& slot)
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
inline bool IsExactly(RKScriptObject* object)
{
    return &typeid(*object) == &typeid(T);
}

// A value as a new context has it.
inline void Reset(RKScriptValue& value)
{
    value.SetUndefined();
    value.SetAttributes(0);
}

// A plain object answers Get and Put of an own property from its table.
// (The type records are compared by address: comparing their names costs
// more for every other object, and a miss only takes the general way.)
inline bool IsPlainObject(RKScriptObject* object)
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

inline bool IsLengthName(const RKString& name)
{
    return name.GetLength() == 6 && std::memcmp(name.GetText(), "length", 6) == 0;
}

// The bucket of a step's name, or -2 for a number's name (see MemberCache).
[[gnu::noinline]] inline int32_t FirstNameBucket(const RKScriptJITProgram::Step& step, const RKString& name)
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

// Adds a new own property under a step's name, with the bucket the step keeps.
inline void AddNamedProperty(const RKScriptJITProgram::Step& step, RKScriptObject* object, const RKString& name,
                      const RKScriptValue& value)
{
    const int32_t bucket = NameBucket(step, name);
    if (bucket < 0)
        object->GetPropertyTable().Add(name, value);
    else
        object->GetPropertyTable().AddNamed(name, value, bucket);
}

// The text of a String or Number operand as the conversion to a string
// gives it (a number's written into digits).
inline void OperandText(const RKScriptValue& value, char* digits, const char*& text, int32_t& length)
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
inline bool AppendOperand(RKScriptValue& target, const RKScriptValue& operand)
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

// One comparison of two numbers as Less, Equal and StrictEqual make it.
inline bool CompareNumbers(int32_t opcode, double a, double b)
{
    return opcode == RKJIT_Less ? a < b : a == b;
}

// What Increment and Decrement add.
inline double StepAmount(int32_t opcode)
{
    return opcode == RKJIT_Increment ? 1.0 : -1.0;
}

} // namespace RKScriptJITParts

using namespace RKScriptJITParts;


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
    case RKJIT_StrictEqual:
    case RKJIT_Less: result.SetBoolean(CompareNumbers(opcode, a, b)); break;
    default: break;
    }
}

// The call steps, inline in the step loop.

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
    if ((!m_mayHoldPositions || m_positions.empty()) && IsExactly<RKScriptJITStandardFunctionInstance>(callee) && m_session &&
        m_session->MakesPlainCallContexts())
        return DirectCall(static_cast<RKScriptJITStandardFunctionInstance*>(callee), arguments, construct);
    RKScriptStatus status;
    if (construct)
        callee->Construct(status, this, arguments, m_callCount, m_callThis);
    else
        callee->Call(status, this, arguments, m_callCount, m_callThis);
    return FinishCall(status.Get());
}
