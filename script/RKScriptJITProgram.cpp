#include "script/RKScriptJITProgram.h"

#include <atomic>
#include <string>
#include <unordered_map>

#include "script/RKScriptJITCode.h"

namespace {

const RKString& ArgumentsName()
{
    static const RKString name("arguments");
    return name;
}

// Whether a step looks its name up along the scope chain.
bool LooksUpScopes(int32_t code)
{
    switch (code) {
    case RKJIT_Get: case RKJIT_Set: case RKJIT_Call: case RKJIT_New: case RKJIT_Delete:
    case RKJITStep_GetName: case RKJITStep_TypeOfName: case RKJITStep_StepName:
        return true;
    default:
        return false;
    }
}

// The parameters and variables of a function body in the order the
// activation object gets them: the parameters put one by one (a repeated
// name keeps the last argument), then the variables put as undefined.
void CollectLocals(const RKScriptJITCode& code, RKScriptJITProgram& program)
{
    program.functionBody = code.IsFunctionBody();
    if (!program.functionBody)
        return;
    std::unordered_map<std::string, int32_t> index;
    auto add = [&](const RKString& name, int32_t argument) {
        if (name == ArgumentsName()) {
            program.plainLocals = false;
            return;
        }
        std::string key(name.GetText(), static_cast<size_t>(name.GetLength()));
        auto found = index.find(key);
        if (found == index.end()) {
            index.emplace(key, static_cast<int32_t>(program.locals.size()));
            program.locals.push_back({name, argument});
        } else {
            program.locals[found->second].argument = argument;
        }
    };
    for (int32_t i = 0; i < code.GetParameterCount(); ++i)
        add(code.GetParameterName(i), i);
    for (int32_t i = 0; i < code.GetVariableCount(); ++i)
        add(code.GetVariableName(i), -1);
}

// [SwapStack] Less/Equal/StrictEqual [Not...] BranchIf, entered only at its first
// instruction, runs as one step there.
void FuseCompareBranch(std::vector<RKScriptJITProgram::Step>& steps, const std::vector<bool>& isTarget, int32_t s)
{
    const int32_t count = static_cast<int32_t>(steps.size());
    int32_t c = steps[s].code == RKJIT_SwapStack ? s + 1 : s;
    if (c >= count)
        return;
    int32_t compare = steps[c].code;
    if (compare != RKJIT_Less && compare != RKJIT_Equal && compare != RKJIT_StrictEqual)
        return;
    int32_t k = c + 1;
    int32_t nots = 0;
    while (k < count && steps[k].code == RKJIT_Not) {
        ++nots;
        ++k;
    }
    if (k >= count || steps[k].code != RKJIT_BranchIf)
        return;
    for (int32_t j = s + 1; j <= k; ++j)
        if (isTarget[j])
            return;
    int64_t target = int64_t(k) + steps[k].operand + 1;
    if (target < 0 || target > count)
        return;
    RKScriptJITProgram::Step& step = steps[s];
    step.code = RKJITStep_CompareBranch;
    step.compare = compare;
    step.compareIndex = c;
    step.swapped = c != s;
    step.negated = (nots & 1) != 0;
    step.branchIndex = k;
    step.operand = static_cast<int32_t>(target);
}

// The width of an operand a fast step can read: a name (GetName and its Get)
// or a constant (Push); 0 for anything else.
int32_t OperandWidth(const std::vector<RKScriptJITProgram::Step>& steps, const std::vector<bool>& isTarget, int32_t j)
{
    const int32_t count = static_cast<int32_t>(steps.size());
    if (j >= count)
        return 0;
    if (steps[j].code == RKJITStep_GetName && j + 1 < count && !isTarget[j + 1])
        return 2;
    if (steps[j].code == RKJIT_Push && steps[j].value->GetAttributes() == 0)
        return 1;
    return 0;
}

bool IsBinaryOpcode(int32_t code)
{
    return (code >= RKJIT_Add && code <= RKJIT_BitShiftRightUS && code != RKJIT_Negate) || code == RKJIT_Equal ||
           code == RKJIT_StrictEqual || code == RKJIT_Less;
}

// placeholder, DuplicateStack, Get of the same name: the start of x op= y.
bool IsCompoundHead(const std::vector<RKScriptJITProgram::Step>& steps, const std::vector<bool>& isTarget, int32_t s)
{
    const int32_t count = static_cast<int32_t>(steps.size());
    return s + 2 < count && steps[s].code == RKJITStep_PushPlaceholder && steps[s + 1].code == RKJIT_DuplicateStack &&
           steps[s + 2].code == RKJIT_Get && steps[s + 2].name == steps[s].name && !isTarget[s + 1] &&
           !isTarget[s + 2];
}

// A binary operation on operands read by the fast step itself (two of them,
// or one with the left operand on the stack), or a placeholder and an
// operand stored by Set (a plain assignment), at index s. The plain steps
// from s to the end of the sequence stay as they are.
bool FuseOperands(const std::vector<RKScriptJITProgram::Step>& steps, const std::vector<bool>& isTarget, int32_t s,
                  RKScriptJITProgram::Step::Fast& fused)
{
    const int32_t count = static_cast<int32_t>(steps.size());
    const bool assign = steps[s].code == RKJITStep_PushPlaceholder;
    int32_t j = assign ? s + 1 : s;
    int32_t operands = 0;
    const RKScriptJITProgram::Step* operand[2] = {nullptr, nullptr};
    // A compound assignment (x op= y): the name's own Get, after the copy of
    // its placeholder, is the left operand.
    if (assign && IsCompoundHead(steps, isTarget, s)) {
        operand[operands++] = &steps[s + 2];
        j = s + 3;
    }
    while (operands < 2) {
        if (j >= count || (j > s && isTarget[j]))
            break;
        int32_t width = OperandWidth(steps, isTarget, j);
        if (!width)
            break;
        operand[operands++] = &steps[j];
        j += width;
    }
    if (operands == 0 || j >= count || isTarget[j])
        return false;
    // The operation: a CompareBranch (its branch comes along), a binary
    // instruction, or SwapStack and a comparison.
    int32_t opcode = RKJIT_Nop;
    bool branch = false;
    bool swapped = false;
    const RKScriptJITProgram::Step& op = steps[j];
    if (op.code == RKJITStep_CompareBranch) {
        opcode = op.compare;
        branch = true;
        swapped = op.swapped;
        fused.negated = op.negated;
        fused.branch = &steps[op.branchIndex];
        fused.target = &steps[op.operand];
        j = op.branchIndex + 1;
    } else if (IsBinaryOpcode(op.code)) {
        opcode = op.code;
        j += 1;
    } else if (op.code == RKJIT_SwapStack && j + 1 < count && !isTarget[j + 1] &&
               (steps[j + 1].code == RKJIT_Less || steps[j + 1].code == RKJIT_Equal ||
                steps[j + 1].code == RKJIT_StrictEqual)) {
        opcode = steps[j + 1].code;
        swapped = true;
        j += 2;
    }
    if (assign) {
        // Both operands come from the step (the stack's top is the
        // placeholder), or one operand is copied.
        if (branch || (opcode == RKJIT_Nop ? operands != 1 : operands != 2) ||
            (opcode == RKJIT_Nop && IsCompoundHead(steps, isTarget, s)))
            return false;
        if (j >= count || isTarget[j] || steps[j].code != RKJIT_Set || steps[j].name != steps[s].name)
            return false;
        fused.code = opcode == RKJIT_Nop ? RKJITFast_Copy : RKJITFast_Assign2;
        fused.assign = &steps[j];
        j += 1;
    } else if (opcode == RKJIT_Nop) {
        return false;
    } else if (branch) {
        fused.code = operands == 2 ? RKJITFast_Branch2 : RKJITFast_Branch1;
    } else {
        fused.code = operands == 2 ? RKJITFast_Push2 : RKJITFast_Push1;
    }
    fused.swapped = swapped && operands == 1;
    // Swapped operands of a comparison are read the other way round.
    fused.left = operands == 2 ? operand[swapped ? 1 : 0] : nullptr;
    fused.right = operands == 2 ? operand[swapped ? 0 : 1] : operand[0];
    if (fused.left && fused.left->code == RKJIT_Push)
        fused.leftConstant = fused.left->value;
    if (fused.right->code == RKJIT_Push)
        fused.rightConstant = fused.right->value;
    fused.assignIsLeft = fused.assign && fused.left && !fused.leftConstant && *fused.assign->name == *fused.left->name;
    fused.opcode = opcode;
    fused.next = &steps[j];
    return true;
}

// name, name or constant, GetMember (a computed member): an element read.
bool FuseElement(const std::vector<RKScriptJITProgram::Step>& steps, const std::vector<bool>& isTarget, int32_t s,
                 RKScriptJITProgram::Step::Fast& fused)
{
    const int32_t count = static_cast<int32_t>(steps.size());
    if (steps[s].code != RKJITStep_GetName || OperandWidth(steps, isTarget, s) != 2)
        return false;
    int32_t key = s + 2;
    if (key >= count || isTarget[key])
        return false;
    int32_t width = OperandWidth(steps, isTarget, key);
    int32_t member = key + width;
    if (!width || member >= count || isTarget[member] || steps[member].code != RKJIT_GetMember || steps[member].name)
        return false;
    fused.code = RKJITFast_Element;
    fused.left = &steps[s];
    fused.right = &steps[key];
    if (fused.right->code == RKJIT_Push)
        fused.rightConstant = fused.right->value;
    fused.next = &steps[member + 1];
    // a[i][j]: an element of the element, read without holding the inner one.
    const int32_t inner = member + 1;
    if (inner < count && !isTarget[inner]) {
        const int32_t innerWidth = OperandWidth(steps, isTarget, inner);
        const int32_t second = inner + innerWidth;
        if (innerWidth && second < count && !isTarget[second] && steps[second].code == RKJIT_GetMember &&
            !steps[second].name) {
            fused.extra = &steps[inner];
            if (fused.extra->code == RKJIT_Push)
                fused.extraConstant = fused.extra->value;
            fused.inner = &steps[inner];
            fused.next = &steps[second + 1];
        }
    }
    return true;
}

// name, operand, operand, SetMember (a computed member): an element store.
bool FuseSetElement(const std::vector<RKScriptJITProgram::Step>& steps, const std::vector<bool>& isTarget, int32_t s,
                    RKScriptJITProgram::Step::Fast& fused)
{
    const int32_t count = static_cast<int32_t>(steps.size());
    if (steps[s].code != RKJITStep_GetName || OperandWidth(steps, isTarget, s) != 2)
        return false;
    const int32_t key = s + 2;
    if (key >= count || isTarget[key])
        return false;
    const int32_t keyWidth = OperandWidth(steps, isTarget, key);
    const int32_t value = key + keyWidth;
    if (!keyWidth || value >= count || isTarget[value])
        return false;
    const int32_t valueWidth = OperandWidth(steps, isTarget, value);
    const int32_t member = value + valueWidth;
    if (!valueWidth || member >= count || isTarget[member] || steps[member].code != RKJIT_SetMember ||
        steps[member].name)
        return false;
    fused.code = RKJITFast_SetElement;
    fused.left = &steps[s];
    fused.right = &steps[key];
    if (fused.right->code == RKJIT_Push)
        fused.rightConstant = fused.right->value;
    fused.extra = &steps[value];
    if (fused.extra->code == RKJIT_Push)
        fused.extraConstant = fused.extra->value;
    fused.next = &steps[member + 1];
    return true;
}

// The head of a compound assignment whose right side is not an operand.
bool FuseCompoundHead(const std::vector<RKScriptJITProgram::Step>& steps, const std::vector<bool>& isTarget, int32_t s,
                      RKScriptJITProgram::Step::Fast& fused)
{
    if (!IsCompoundHead(steps, isTarget, s))
        return false;
    fused.code = RKJITFast_CompoundHead;
    fused.left = &steps[s + 2];
    fused.next = &steps[s + 3];
    return true;
}

// This, or a name, then a member name and GetMember: a member of the this
// value or of the name's value.
bool FuseMember(const std::vector<RKScriptJITProgram::Step>& steps, const std::vector<bool>& isTarget, int32_t s,
                RKScriptJITProgram::Step::Fast& fused)
{
    const int32_t count = static_cast<int32_t>(steps.size());
    int32_t member = s + 1;
    if (steps[s].code == RKJITStep_GetName && OperandWidth(steps, isTarget, s) == 2)
        member = s + 2;
    else if (steps[s].code != RKJIT_This)
        return false;
    if (member + 1 >= count || isTarget[member] || isTarget[member + 1] ||
        steps[member].code != RKJITStep_GetMemberName)
        return false;
    fused.code = RKJITFast_Member;
    fused.left = steps[s].code == RKJIT_This ? nullptr : &steps[s];
    fused.right = &steps[member];
    fused.next = &steps[member + 2];
    return true;
}

// This, the placeholder of a member name, an operand and SetMember of that
// name: an operand stored into a member of the this value.
bool FuseThisStore(const std::vector<RKScriptJITProgram::Step>& steps, const std::vector<bool>& isTarget, int32_t s,
                   RKScriptJITProgram::Step::Fast& fused)
{
    const int32_t count = static_cast<int32_t>(steps.size());
    const int32_t name = s + 1;
    const int32_t operand = s + 2;
    if (steps[s].code != RKJIT_This || operand >= count || isTarget[name] || isTarget[operand] ||
        steps[name].code != RKJITStep_PushPlaceholder || !steps[name].name)
        return false;
    const int32_t width = OperandWidth(steps, isTarget, operand);
    const int32_t store = operand + width;
    if (!width || store >= count || isTarget[store] || steps[store].code != RKJIT_SetMember ||
        steps[store].name != steps[name].name)
        return false;
    fused.code = RKJITFast_ThisStore;
    fused.right = &steps[operand];
    if (fused.right->code == RKJIT_Push)
        fused.rightConstant = fused.right->value;
    fused.assign = &steps[store];
    fused.next = &steps[store + 1];
    return true;
}

// A statement that only steps a name up or down: Push name, DuplicateStack,
// Get, SetRegister r and Increment/Decrement (either order), Set,
// GetRegister r, and Pop or (the last statement of a list) ReturnExpression.
void FuseStepName(std::vector<RKScriptJITProgram::Step>& steps, const std::vector<bool>& isTarget, int32_t p)
{
    const int32_t count = static_cast<int32_t>(steps.size());
    if (p + 7 >= count || steps[p].code != RKJITStep_PushPlaceholder)
        return;
    for (int32_t j = p + 1; j <= p + 7; ++j)
        if (isTarget[j])
            return;
    const RKString* name = steps[p].name;
    auto isStep = [](int32_t code) { return code == RKJIT_Increment || code == RKJIT_Decrement; };
    bool postfix;
    if (steps[p + 3].code == RKJIT_SetRegister && isStep(steps[p + 4].code))
        postfix = true;
    else if (isStep(steps[p + 3].code) && steps[p + 4].code == RKJIT_SetRegister)
        postfix = false;
    else
        return;
    const RKScriptJITProgram::Step& set = steps[postfix ? p + 3 : p + 4];
    int32_t reg = set.operand;
    const int32_t end = steps[p + 7].code;
    if (steps[p + 1].code != RKJIT_DuplicateStack || steps[p + 2].code != RKJIT_Get || steps[p + 2].name != name ||
        steps[p + 5].code != RKJIT_Set || steps[p + 5].name != name || steps[p + 6].code != RKJIT_GetRegister ||
        steps[p + 6].operand != reg || (end != RKJIT_Pop && end != RKJIT_ReturnExpression) || reg < 0 || reg > 3)
        return;
    RKScriptJITProgram::Step& step = steps[p];
    step.code = RKJITStep_StepName;
    step.stepOpcode = steps[postfix ? p + 4 : p + 3].code;
    step.postfix = postfix;
    step.stepRegister = reg;
    step.stepReturns = end == RKJIT_ReturnExpression;
}

// What an instruction takes from the stack and gives back, for following a
// pushed name to the instruction that uses it.
struct Effect {
    int32_t pops;
    int32_t pushes;
    int32_t nameRole; // the input (0 = top) read as a name, or -1
    bool ends;        // control leaves the straight line here
};

bool GetEffect(const std::vector<RKScriptJITProgram::Step>& steps, int32_t index, Effect& effect)
{
    const RKScriptJITProgram::Step& step = steps[index];
    effect = {0, 0, -1, false};
    switch (step.code) {
    case RKJIT_Add: case RKJIT_Subtract: case RKJIT_Multiply: case RKJIT_Divide: case RKJIT_Modulo:
    case RKJIT_BitAnd: case RKJIT_BitOr: case RKJIT_BitXor: case RKJIT_BitShiftLeft:
    case RKJIT_BitShiftRightS: case RKJIT_BitShiftRightUS: case RKJIT_Equal: case RKJIT_StrictEqual:
    case RKJIT_Less:
        effect = {2, 1, -1, false};
        return true;
    case RKJIT_Negate: case RKJIT_Not: case RKJIT_Increment: case RKJIT_Decrement: case RKJIT_TypeOf:
        effect = {1, 1, -1, false};
        return true;
    case RKJIT_Call: case RKJIT_New: case RKJIT_CallMember: case RKJIT_NewMember: {
        // The compiler pushes the argument count just before the call.
        if (index == 0 || steps[index - 1].code != RKJIT_Push || !steps[index - 1].value ||
            !steps[index - 1].value->IsNumber())
            return false;
        double n = steps[index - 1].value->GetNumber();
        if (!(n >= 0 && n < 100000))
            return false;
        int32_t count = static_cast<int32_t>(n);
        bool member = step.code == RKJIT_CallMember || step.code == RKJIT_NewMember;
        effect = {count + (member ? 3 : 2), 1, count + 1, false};
        return true;
    }
    case RKJIT_Push: case RKJIT_GetRegister: case RKJIT_This:
        effect = {0, 1, -1, false};
        return true;
    case RKJIT_Pop: case RKJIT_ReturnExpression: case RKJIT_With:
        effect = {1, 0, -1, false};
        return true;
    case RKJIT_Get:
        effect = {1, 1, 0, false};
        return true;
    case RKJIT_GetMember:
        effect = {2, 1, 0, false};
        return true;
    case RKJIT_Set:
        effect = {2, 0, 1, false};
        return true;
    case RKJIT_SetMember:
        effect = {3, 0, 1, false};
        return true;
    case RKJIT_Delete:
        effect = {1, 0, 0, false};
        return true;
    case RKJIT_DeleteMember:
        effect = {2, 0, 0, false};
        return true;
    case RKJIT_EndWith: case RKJIT_Nop:
        return true;
    default:
        // Jumps, branches, returns, enumeration, the stack shuffles (handled
        // by the caller) and anything unknown.
        effect.ends = true;
        return true;
    }
}

// Follows the string pushed at index p through the straight-line code after
// it. When every copy of it is used only as a name (or dropped), fills in the
// consumers and answers true.
bool FollowName(const std::vector<RKScriptJITProgram::Step>& steps, const std::vector<bool>& isTarget, int32_t p,
                std::vector<int32_t>& consumers)
{
    // Tags of the stack slots above the unknown part: p for a copy of the
    // name, -1 for anything else. Reads below the known part see -1.
    std::vector<int32_t> stack{p};
    int32_t live = 1;
    consumers.clear();
    auto take = [&]() {
        if (stack.empty())
            return -1;
        int32_t tag = stack.back();
        stack.pop_back();
        return tag;
    };
    auto peek = [&](size_t depth) { return depth < stack.size() ? stack[stack.size() - 1 - depth] : -1; };
    const int32_t count = static_cast<int32_t>(steps.size());
    for (int32_t j = p + 1; j < count; ++j) {
        if (isTarget[j])
            return false;
        const RKScriptJITProgram::Step& step = steps[j];
        switch (step.code) {
        case RKJIT_DuplicateStack: {
            int32_t tag = peek(0);
            if (tag == p)
                ++live;
            stack.push_back(tag);
            continue;
        }
        case RKJIT_DuplicateStack2: {
            int32_t a = peek(1), b = peek(0);
            live += (a == p) + (b == p);
            stack.push_back(a);
            stack.push_back(b);
            continue;
        }
        case RKJIT_SwapStack: {
            int32_t b = take(), a = take();
            stack.push_back(b);
            stack.push_back(a);
            continue;
        }
        case RKJIT_SetRegister:
            if (peek(0) == p)
                return false;
            continue;
        default:
            break;
        }
        Effect effect;
        if (!GetEffect(steps, j, effect) || effect.ends)
            return false;
        for (int32_t k = 0; k < effect.pops; ++k) {
            int32_t tag = take();
            if (tag != p)
                continue;
            if (k == effect.nameRole)
                consumers.push_back(j);
            else if (step.code != RKJIT_Pop)
                return false;
            --live;
        }
        for (int32_t k = 0; k < effect.pushes; ++k)
            stack.push_back(-1);
        if (live == 0)
            return true;
    }
    return false;
}

}

std::unique_ptr<RKScriptJITProgram> RKScriptJITProgram::Build(const RKScriptJITCode& code)
{
    static std::atomic<uint64_t> nextId{1};
    auto program = std::make_unique<RKScriptJITProgram>();
    program->id = nextId.fetch_add(1, std::memory_order_relaxed);
    const int32_t count = code.GetInstructionCount();
    std::vector<Step>& steps = program->steps;
    // Room for the closing End too: fast steps point at other steps.
    steps.reserve(static_cast<size_t>(count) + 1);
    steps.resize(count);
    std::vector<bool> isTarget(count + 1, false);
    for (int32_t i = 0; i < count; ++i) {
        const RKScriptJITInstruction& instruction = code.GetInstruction(i);
        Step& step = steps[i];
        step.code = instruction.GetOpcode();
        step.operand = instruction.GetOperand();
        step.value = &instruction.GetValue();
        step.name = nullptr;
        step.line = instruction.GetLine();
        if (steps[i].code < 0 || steps[i].code >= RKJIT_OpcodeCount)
            steps[i].code = RKJIT_Nop;
        if (steps[i].code == RKJIT_SetRegister)
            program->usesRegisters = true;
        if (steps[i].code == RKJIT_Jump || steps[i].code == RKJIT_BranchIf) {
            int64_t target = int64_t(i) + steps[i].operand + 1;
            if (target >= 0 && target <= count)
                isTarget[static_cast<size_t>(target)] = true;
        }
    }

    // Names that only their consumers need.
    std::vector<int32_t> consumers;
    for (int32_t p = 0; p < count; ++p) {
        if (steps[p].code != RKJIT_Push || !steps[p].value->IsString())
            continue;
        if (!FollowName(steps, isTarget, p, consumers))
            continue;
        program->names.emplace_back(steps[p].value->GetStringBuffer(), steps[p].value->GetStringLength());
        const RKString* name = &program->names.back();
        steps[p].code = RKJITStep_PushPlaceholder;
        steps[p].name = name;
        for (int32_t c : consumers)
            steps[c].name = name;
    }

    // Steps run together.
    for (int32_t p = 0; p + 1 < count; ++p) {
        if (steps[p].code != RKJITStep_PushPlaceholder)
            continue;
        Step& next = steps[p + 1];
        if (next.name != steps[p].name)
            continue;
        if (next.code == RKJIT_Get) {
            if (p + 2 < count && steps[p + 2].code == RKJIT_TypeOf && !isTarget[p + 2])
                steps[p].code = RKJITStep_TypeOfName;
            else
                steps[p].code = RKJITStep_GetName;
        } else if (next.code == RKJIT_GetMember) {
            steps[p].code = RKJITStep_GetMemberName;
        }
    }

    // for-in heads and the drop loop of their break path.
    for (int32_t i = 0; i < count; ++i) {
        if (steps[i].code == RKJIT_Enumerate && i + 3 < count && steps[i + 1].code == RKJIT_DuplicateStack &&
            steps[i + 2].code == RKJIT_Not && steps[i + 3].code == RKJIT_BranchIf && !isTarget[i + 2] &&
            !isTarget[i + 3]) {
            steps[i + 1].code = RKJITStep_ForInTest;
            steps[i + 1].operand = i + 3 + steps[i + 3].operand + 1;
        }
        if (steps[i].code == RKJIT_BranchIf && steps[i].operand == -1)
            steps[i].code = RKJITStep_ForInDrop;
    }

    for (int32_t i = 0; i < count; ++i) {
        FuseStepName(steps, isTarget, i);
        FuseCompareBranch(steps, isTarget, i);
    }

    // Names of the function's own parameters and variables.
    CollectLocals(code, *program);
    std::unordered_map<const RKString*, int32_t> localOf;
    for (Step& step : steps) {
        if (!step.name || !LooksUpScopes(step.code))
            continue;
        step.argumentsName = *step.name == ArgumentsName();
        auto found = localOf.find(step.name);
        if (found == localOf.end()) {
            int32_t local = -1;
            for (size_t k = 0; k < program->locals.size(); ++k)
                if (program->locals[k].name == *step.name)
                    local = static_cast<int32_t>(k);
            found = localOf.emplace(step.name, local).first;
        }
        step.local = found->second;
    }

    // The closing End, then the fast layer (pointers into the steps stay
    // valid: the room was reserved).
    program->count = count;
    steps.emplace_back();
    steps.back().code = RKJIT_End;
    for (int32_t i = 0; i <= count; ++i) {
        Step& step = steps[i];
        step.fast.code = step.code;
        if (step.code == RKJIT_Jump || step.code == RKJIT_BranchIf) {
            // A branch out of the code ends it, as a branch to its end does.
            int64_t target = int64_t(i) + step.operand + 1;
            step.fast.target = &steps[target >= 0 && target <= count ? static_cast<size_t>(target) : count];
        } else if (step.code == RKJITStep_CompareBranch) {
            step.fast.branch = &steps[step.branchIndex];
            step.fast.target = &steps[step.operand];
        }
    }
    for (int32_t i = 0; i < count; ++i) {
        Step::Fast& fast = steps[i].fast;
        if (!FuseOperands(steps, isTarget, i, fast) && !FuseSetElement(steps, isTarget, i, fast) &&
            !FuseElement(steps, isTarget, i, fast) && !FuseThisStore(steps, isTarget, i, fast) &&
            !FuseMember(steps, isTarget, i, fast) && !FuseCompoundHead(steps, isTarget, i, fast))
            continue;
        fast.leftLocal = fast.left && !fast.leftConstant ? fast.left->local : -1;
        fast.rightLocal = fast.right && !fast.rightConstant ? fast.right->local : -1;
        fast.assignLocal = fast.assign ? fast.assign->local : -1;
        fast.extraLocal = fast.extra && !fast.extraConstant ? fast.extra->local : -1;
        // Loop heads and steps whose operands are both locals of the
        // function (the commonest) have forms of their own.
        const bool locals = !fast.leftConstant && !fast.rightConstant && fast.leftLocal >= 0 && fast.rightLocal >= 0;
        if (fast.code == RKJITFast_Branch2 && locals)
            fast.code = RKJITFast_Branch2Locals;
        else if (fast.code == RKJITFast_Assign2 && locals && fast.assignIsLeft && fast.opcode == RKJIT_Add)
            fast.code = RKJITFast_AddToLocal;
    }
    return program;
}
