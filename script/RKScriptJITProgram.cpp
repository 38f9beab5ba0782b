#include "script/RKScriptJITProgram.h"

#include "script/RKScriptJITCode.h"

namespace {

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
    auto program = std::make_unique<RKScriptJITProgram>();
    const int32_t count = code.GetInstructionCount();
    std::vector<Step>& steps = program->steps;
    steps.resize(count);
    std::vector<bool> isTarget(count + 1, false);
    for (int32_t i = 0; i < count; ++i) {
        const RKScriptJITInstruction& instruction = code.GetInstruction(i);
        steps[i] = {instruction.GetOpcode(), instruction.GetOperand(), &instruction.GetValue(), nullptr,
                    instruction.GetLine()};
        if (steps[i].code < 0 || steps[i].code >= RKJIT_OpcodeCount)
            steps[i].code = RKJIT_Nop;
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
    return program;
}
