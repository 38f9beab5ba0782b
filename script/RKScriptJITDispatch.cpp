// Dispatch: the step loop with its fast forms, the general definition of
// every step, branches, the break check and enumeration.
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
    value.SetNumber(value.GetNumber() + StepAmount(step.stepOpcode));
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
    m_enumerated = true;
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

namespace RKScriptJITPlainSteps {

bool FromEnvironment()
{
    const char* value = std::getenv("RK_SCRIPT_PLAIN_STEPS");
    return value && value[0] == '1';
}

// -1 until first asked: a constant start needs no per-access set-up of the
// thread's copy, which every call would pay.
constinit thread_local signed char t_plainOnly = -1;

} // namespace RKScriptJITPlainSteps

void RKScriptJITExecutionContext::SetPlainStepsOnly(bool on)
{
    RKScriptJITPlainSteps::t_plainOnly = on ? 1 : 0;
}

bool RKScriptJITExecutionContext::PlainStepsOnly()
{
    signed char& plainOnly = RKScriptJITPlainSteps::t_plainOnly;
    if (plainOnly < 0)
        plainOnly = RKScriptJITPlainSteps::FromEnvironment() ? 1 : 0;
    return plainOnly != 0;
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
    // The handlers by step code (see RKScriptJITSteps.h). Each step notes
    // its handler when the program first runs, and each handler goes on to
    // the next step itself.
    static const void* const handlers[] = {
#define RK_JIT_INSTRUCTION_HANDLER(name, effect, operand, handler) &&handler,
#define RK_JIT_STEP_HANDLER(name, handler) &&handler,
        RK_JIT_INSTRUCTIONS(RK_JIT_INSTRUCTION_HANDLER)
        RK_JIT_PREPARED_STEPS(RK_JIT_STEP_HANDLER)
        &&plain, // RKJITStep_Count
        RK_JIT_FAST_STEPS(RK_JIT_STEP_HANDLER)
#undef RK_JIT_INSTRUCTION_HANDLER
#undef RK_JIT_STEP_HANDLER
    };
    static_assert(sizeof(handlers) / sizeof(handlers[0]) == RKJITFast_End);
    // (The setting read in place once known: this runs once a call.)
    const signed char plainSetting = RKScriptJITPlainSteps::t_plainOnly;
    const bool plainOnly = plainSetting < 0 ? PlainStepsOnly() : plainSetting != 0;
    if (!m_program->threaded || m_program->threadedPlain != plainOnly) {
        for (const Step* s = steps; s <= steps + count; ++s) {
            const Step::Fast& f = s->fast;
            s->handler = !plainOnly && f.code >= 0 && f.code < RKJITFast_End ? handlers[f.code] : &&plain;
        }
        m_program->threaded = true;
        m_program->threadedPlain = plainOnly;
    }
    // The step and the stack's top live here while fast steps run; they are
    // written back before anything else runs (a plain step's handler, the
    // break check) and read again after it. Every fast step goes on to a
    // step of the program (the last one is an End).
    m_objectTable = RKScriptObjectTable::Current();
    m_elementChainDepth = -1;
    m_generalCalls = plainOnly || s_generalCallsOnly;
    const Step* pc = steps + m_ip;
    int32_t top = m_top;
    RKScriptValue* stack = m_stack.data();
    int32_t room = static_cast<int32_t>(m_stack.size()) - 1;
    RefreshQuick();
    auto sync = [&](const Step* at) {
        m_ip = static_cast<int32_t>(at - steps);
        m_top = top;
    };
#define RK_NEXT() goto* pc->handler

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

    // Two numbers on the stack, as Binary leaves their result; the
    // commonest two with the opcode known, so the operation folds to one.
#define RK_NUMBERS_STEP(opcode)                                                                             \
    if (top > 1 && stack[top - 1].GetKind() == RKScriptKindNumber && stack[top].GetKind() == RKScriptKindNumber) { \
        RKScriptValue& left = stack[top - 1];                                                               \
        NumberOperation(opcode, left.GetNumber(), stack[top].GetNumber(), left);                           \
        left.SetAttributes(0);                                                                              \
        --top;                                                                                              \
        ++pc;                                                                                               \
        RK_NEXT();                                                                                          \
    }                                                                                                       \
    goto plain;

binary:
    RK_NUMBERS_STEP(pc->code)
subtract:
    RK_NUMBERS_STEP(RKJIT_Subtract)
multiply:
    RK_NUMBERS_STEP(RKJIT_Multiply)
#undef RK_NUMBERS_STEP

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
        const bool result = CompareNumbers(pc->compare, a, b);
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
        const double after = before + StepAmount(pc->stepOpcode);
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
    const bool taken = CompareNumbers(fast.opcode, left->GetNumber(), right->GetNumber()) != fast.negated;
    // The BranchIf's condition would be the first operand's slot.
    if (!BreakCountPasses() && !CheckBranchWithCondition(taken, fast.branch, top + 1))
        return;
    pc = taken ? fast.target : fast.branch + 1;
    RK_NEXT();
}

branch2Locals: {
    // Branch2 of two locals, read straight from the activation while it is
    // the innermost scope (written out: the commonest loop head).
    const Step::Fast& fast = pc->fast;
    if (!m_quickLocals)
        goto branch2;
    const RKScriptValue* left = m_locals[fast.leftLocal];
    const RKScriptValue* right = m_locals[fast.rightLocal];
    if (!right || !left || right->GetKind() != RKScriptKindNumber || left->GetKind() != RKScriptKindNumber ||
        top + 2 > room)
        goto plain;
    const bool taken = CompareNumbers(fast.opcode, left->GetNumber(), right->GetNumber()) != fast.negated;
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
    const bool taken = CompareNumbers(fast.opcode, a, b) != fast.negated;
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
        top.SetNumber(top.GetNumber() + StepAmount(step.code));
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
