#include "script/RKScriptJITCompiler.h"

#include <limits>
#include <memory>

#include "script/RKScriptBreak.h"
#include "script/RKScriptCase.h"
#include "script/RKScriptCaseBlock.h"
#include "script/RKScriptConditionalOperator.h"
#include "script/RKScriptConstant.h"
#include "script/RKScriptContinue.h"
#include "script/RKScriptEmptyStatement.h"
#include "script/RKScriptExpressionList.h"
#include "script/RKScriptFor.h"
#include "script/RKScriptForIn.h"
#include "script/RKScriptFunctionCall.h"
#include "script/RKScriptFunctionDefinition.h"
#include "script/RKScriptIdentifier.h"
#include "script/RKScriptIdentifierList.h"
#include "script/RKScriptIf.h"
#include "script/RKScriptJITInstructionPrinter.h"
#include "script/RKScriptJITStandardFunctionInstance.h"
#include "script/RKScriptMemberSelection.h"
#include "script/RKScriptNew.h"
#include "script/RKScriptOperator.h"
#include "script/RKScriptReturn.h"
#include "script/RKScriptRuntimeException.h"
#include "script/RKScriptStackGuard.h"
#include "script/RKScriptStatementBlock.h"
#include "script/RKScriptStatementList.h"
#include "script/RKScriptSwitch.h"
#include "script/RKScriptThis.h"
#include "script/RKScriptVar.h"
#include "script/RKScriptWhile.h"
#include "script/RKScriptWith.h"

namespace {

// Stack effect of each opcode as the compiler counts it; calls are adjusted
// per call.
const int8_t kStackEffect[RKJIT_OpcodeCount] = {
#define RK_JIT_EFFECT(name, effect, operand, handler) effect,
    RK_JIT_INSTRUCTIONS(RK_JIT_EFFECT)
#undef RK_JIT_EFFECT
};

// Operator codes of the syntax tree.
enum : int32_t {
    OpPlus = 0, OpMinus = 1, OpAdd = 2, OpSubtract = 3, OpMultiply = 4, OpDivide = 5, OpModulo = 6,
    OpEqual = 7, OpNotEqual = 8, OpLess = 9, OpLessEqual = 10, OpGreater = 11, OpGreaterEqual = 12,
    OpOr = 13, OpAnd = 14, OpNot = 15, OpComplement = 16, OpBitAnd = 17, OpBitXor = 18, OpBitOr = 19,
    OpShiftLeft = 20, OpShiftRight = 21, OpShiftRightUnsigned = 22, OpAssign = 23,
    OpAddAssign = 24, OpShiftRightUnsignedAssign = 34,
    OpDelete = 35, OpVoid = 36, OpTypeOf = 37, OpComma = 38,
    OpPostIncrement = 39, OpPreIncrement = 40, OpPostDecrement = 41, OpPreDecrement = 42,
    OpStrictEqual = 43, OpStrictNotEqual = 44,
};

// The instruction of each compound assignment, codes 24 to 34.
const int32_t kCompoundOpcode[11] = {
    RKJIT_Add,    RKJIT_Subtract, RKJIT_Multiply,     RKJIT_Divide,         RKJIT_BitAnd,          RKJIT_BitOr,
    RKJIT_BitXor, RKJIT_Modulo,   RKJIT_BitShiftLeft, RKJIT_BitShiftRightS, RKJIT_BitShiftRightUS,
};

bool IsCompoundAssignment(RKScriptExpression* expression)
{
    auto* op = dynamic_cast<RKScriptOperator*>(expression);
    return op && op->GetCode() >= OpAddAssign && op->GetCode() <= OpShiftRightUnsignedAssign;
}

int32_t LineOf(const RKScriptTreeElement* node)
{
    return node ? node->GetPosition().GetLine() : 0;
}

// Registers the compiler uses: 0 for ++ and --, 1 and 2 for values kept
// across a store.
constexpr int32_t kRegisterIncrement = 0;
constexpr int32_t kRegisterKeep = 1;
constexpr int32_t kRegisterSpare = 2;

// Deepest expression or statement nesting compiled; deeper source gets a
// compile error instead of running the compiler out of stack.
constexpr int32_t kMaxRecursion = 10000;

}

RKScriptJITCompiler::RKScriptJITCompiler(const char*)
{
}

RKScriptJITCompiler::~RKScriptJITCompiler()
{
    for (Target* target : m_targets)
        delete target;
}

bool RKScriptJITCompiler::Compile(RKScriptStatementList* statements, RKScriptJITCodePtr& code)
{
    m_kind = Nothing;
    m_pendingExits.clear();
    for (Target* target : m_targets)
        delete target;
    m_targets.clear();
    m_nesting = 0;
    m_depth = 0;
    m_maxDepth = 0;
    m_openSwitches = 0;
    m_openWiths = 0;
    m_recursion = 0;
    m_code = new RKScriptJITCode();
    if (statements)
        m_code.Get()->SetSourceName(statements->GetPosition().GetSourceName());
    if (statements)
        Visit(statements);
    Emit(RKJIT_End, nullptr);
    if (m_depth != 0) {
        RKScriptJITInstructionPrinter printer;
        printer.PrintCode(*m_code.Get());
    }
    m_code.Get()->SetMaxStackDepth(m_maxDepth);
    code = m_code.Release();
    return true;
}

bool RKScriptJITCompiler::CompileFunction(RKScriptFunctionDefinition* definition, RKScriptJITCodePtr& code)
{
    RKScriptStatementBlock* body = definition ? definition->GetBody() : nullptr;
    bool compiled = Compile(body ? body->GetStatementList() : nullptr, code);
    std::vector<RKString> parameters;
    if (RKScriptIdentifierList* list = definition ? definition->GetParameters() : nullptr) {
        for (int32_t i = 0; i < list->GetCount(); ++i) {
            RKScriptIdentifier* identifier = list->GetAt(i);
            parameters.push_back(identifier ? identifier->GetNameString() : RKString());
        }
    }
    if (code.Get())
        code.Get()->SetFunctionBody(std::move(parameters));
    return compiled;
}

// Emission and fix-ups.

int32_t RKScriptJITCompiler::Emit(int32_t opcode, const RKScriptTreeElement* node, int32_t operand)
{
    RKScriptJITInstruction instruction(opcode, LineOf(node));
    instruction.SetOperand(operand);
    int32_t index = m_code.Get()->Append(std::move(instruction));
    m_depth += kStackEffect[opcode];
    if (m_depth > m_maxDepth)
        m_maxDepth = m_depth;
    return index;
}

int32_t RKScriptJITCompiler::EmitPush(const RKScriptValue& value, const RKScriptTreeElement* node)
{
    int32_t index = Emit(RKJIT_Push, node);
    m_code.Get()->EditInstruction(index).GetValue().Assign(value);
    return index;
}

int32_t RKScriptJITCompiler::Next() const
{
    return m_code.Get()->GetInstructionCount();
}

void RKScriptJITCompiler::FixHere(int32_t index)
{
    FixTo(index, Next());
}

void RKScriptJITCompiler::FixTo(int32_t index, int32_t target)
{
    m_code.Get()->EditInstruction(index).SetOperand(target - index - 1);
}

void RKScriptJITCompiler::FixList(std::vector<int32_t>& list)
{
    for (int32_t index : list)
        FixHere(index);
    list.clear();
}

// Reference helpers.

bool RKScriptJITCompiler::EnterNesting(RKScriptTreeElement* node)
{
    // Half the reserve of calls and eval, so that a recursion through them
    // stops there, with a reported error, before the compiler gives up.
    if (m_recursion >= kMaxRecursion || !RKScriptStackGuard::HasRoom(RKScriptStackGuard::Reserve / 2)) {
        if (m_recursion != std::numeric_limits<int32_t>::max()) {
            CompileError(node, RKScriptErrorInternal);
            // One report is enough: everything deeper is dropped.
            m_recursion = std::numeric_limits<int32_t>::max();
        }
        return false;
    }
    ++m_recursion;
    return true;
}

void RKScriptJITCompiler::Visit(RKScriptTreeElement* node)
{
    if (!node)
        return;
    if (!EnterNesting(node)) {
        m_kind = Nothing;
        return;
    }
    node->Accept(*this);
    --m_recursion;
}

void RKScriptJITCompiler::ToValue(const RKScriptTreeElement* node)
{
    if (m_kind == Name)
        Emit(RKJIT_Get, node);
    else if (m_kind == Member)
        Emit(RKJIT_GetMember, node);
    if (m_kind == Name || m_kind == Member)
        m_kind = Value;
}

void RKScriptJITCompiler::CompileValueOrNothing(RKScriptExpression* expression)
{
    ++m_nesting;
    Visit(expression);
    ToValue(expression);
    --m_nesting;
}

void RKScriptJITCompiler::CompileValue(RKScriptExpression* expression)
{
    if (IsCompoundAssignment(expression)) {
        auto* op = static_cast<RKScriptOperator*>(expression);
        ++m_nesting;
        if (EnterNesting(op)) {
            CompileCompoundAssignment(op, kCompoundOpcode[op->GetCode() - OpAddAssign], true);
            --m_recursion;
        } else {
            m_kind = Nothing;
        }
        --m_nesting;
    } else {
        CompileValueOrNothing(expression);
    }
    // Whatever consumes the value expects one slot.
    if (m_kind == Nothing) {
        EmitPush(RKScriptValue::Undefined(), expression);
        m_kind = Value;
    }
}

void RKScriptJITCompiler::Discard(const RKScriptTreeElement* node)
{
    if (m_kind == Value || m_kind == Name) {
        Emit(RKJIT_Pop, node);
    } else if (m_kind == Member) {
        Emit(RKJIT_Pop, node);
        Emit(RKJIT_Pop, node);
    }
    m_kind = Nothing;
}

void RKScriptJITCompiler::DuplicateReference(const RKScriptTreeElement* node, int32_t kind)
{
    if (kind == Value || kind == Name)
        Emit(RKJIT_DuplicateStack, node);
    else if (kind == Member)
        Emit(RKJIT_DuplicateStack2, node);
}

void RKScriptJITCompiler::Store(const RKScriptTreeElement* node, int32_t target)
{
    if (m_kind == Value && target == Name) {
        Emit(RKJIT_Set, node);
    } else if (m_kind == Value && target == Member) {
        Emit(RKJIT_SetMember, node);
    } else {
        Discard(node);
        m_kind = target;
        Discard(node);
    }
    m_kind = Nothing;
}

void RKScriptJITCompiler::CompileError(const RKScriptTreeElement* node, int32_t number)
{
    RKScriptRuntimeException error(number);
    RKString message;
    error.FormatMessage(message);
    RKString line;
    line.Format("(%d) : ", static_cast<int>(LineOf(node)));
    m_errors += line;
    m_errors += message;
    m_errors += "\n";
}

// Statements.

void RKScriptJITCompiler::VisitExpressionList(RKScriptExpressionList*)
{
}

void RKScriptJITCompiler::VisitIdentifierList(RKScriptIdentifierList*)
{
}

void RKScriptJITCompiler::VisitStatementList(RKScriptStatementList* node)
{
    for (int32_t i = 0; i < node->GetCount(); ++i) {
        RKScriptStatement* statement = node->GetAt(i);
        int32_t depth = m_depth;
        Visit(statement);
        switch (m_kind) {
        case Value:
            Emit(RKJIT_ReturnExpression, statement);
            break;
        case Name:
            Emit(RKJIT_Get, statement);
            Emit(RKJIT_ReturnExpression, statement);
            break;
        case Member:
            Emit(RKJIT_GetMember, statement);
            Emit(RKJIT_ReturnExpression, statement);
            break;
        default:
            break;
        }
        m_kind = Nothing;
        FixList(m_pendingExits);
        // A statement leaves the stack as it found it, whatever paths the
        // count followed (jumps out of loops and switches).
        m_depth = depth;
    }
}

void RKScriptJITCompiler::VisitStatementBlock(RKScriptStatementBlock* node)
{
    if (RKScriptStatementList* list = node->GetStatementList())
        Visit(list);
    m_kind = Nothing;
}

void RKScriptJITCompiler::VisitEmptyStatement(RKScriptEmptyStatement*)
{
    m_kind = Nothing;
}

void RKScriptJITCompiler::CompileDeclarations(RKScriptExpressionList* list)
{
    for (int32_t i = 0; list && i < list->GetCount(); ++i) {
        RKScriptExpression* declaration = list->GetAt(i);
        if (auto* identifier = dynamic_cast<RKScriptIdentifier*>(declaration)) {
            m_code.Get()->AddVariableName(RKString(identifier->GetName()));
        } else if (auto* op = dynamic_cast<RKScriptOperator*>(declaration)) {
            if (auto* name = dynamic_cast<RKScriptIdentifier*>(op->GetFirst()))
                m_code.Get()->AddVariableName(RKString(name->GetName()));
            CompileInitialiser(op);
        }
    }
    m_kind = Nothing;
}

void RKScriptJITCompiler::VisitVar(RKScriptVar* node)
{
    CompileDeclarations(node->GetDeclarations());
}

void RKScriptJITCompiler::VisitIf(RKScriptIf* node)
{
    CompileValue(node->GetCondition());
    Emit(RKJIT_Not, node);
    int32_t branch = Emit(RKJIT_BranchIf, node);
    m_kind = Nothing;
    Visit(node->GetStatement());
    Discard(node);
    if (RKScriptStatement* otherwise = node->GetElseStatement()) {
        int32_t jump = Emit(RKJIT_Jump, node);
        FixHere(branch);
        Visit(otherwise);
        Discard(node);
        m_pendingExits.insert(m_pendingExits.begin(), jump);
    } else {
        m_pendingExits.insert(m_pendingExits.begin(), branch);
    }
    m_kind = Nothing;
}

void RKScriptJITCompiler::CompileLoopBody(RKScriptStatement* body)
{
    Visit(body);
    Discard(body);
    FixList(m_pendingExits);
    FixList(m_targets.back()->continues);
}

RKScriptJITCompiler::Target* RKScriptJITCompiler::OpenTarget(bool isLoop)
{
    auto target = std::make_unique<Target>(Target{isLoop, {}, {}, m_openSwitches, m_openWiths});
    m_targets.push_back(target.get());
    return target.release();
}

void RKScriptJITCompiler::CloseTarget(Target* target)
{
    m_targets.pop_back();
    delete target;
}

void RKScriptJITCompiler::CloseLoop(Target* target, const RKScriptTreeElement* node, int32_t loop, int32_t exit,
                                    int32_t depth)
{
    int32_t back = Emit(RKJIT_Jump, node);
    FixTo(back, loop);
    if (exit >= 0)
        m_pendingExits.insert(m_pendingExits.begin(), exit);
    m_pendingExits.insert(m_pendingExits.begin(), target->breaks.begin(), target->breaks.end());
    CloseTarget(target);
    m_depth = depth;
    m_kind = Nothing;
}

void RKScriptJITCompiler::CompileInitialiser(RKScriptOperator* assignment)
{
    int32_t nesting = m_nesting;
    m_nesting = 0;
    Visit(assignment);
    m_nesting = nesting;
    Discard(assignment);
}

void RKScriptJITCompiler::VisitWhile(RKScriptWhile* node)
{
    Target* target = OpenTarget(true);
    int32_t loop = Next();
    int32_t depth = m_depth;
    CompileValue(node->GetCondition());
    Emit(RKJIT_Not, node);
    int32_t exit = Emit(RKJIT_BranchIf, node);
    m_kind = Nothing;
    CompileLoopBody(node->GetStatement());
    CloseLoop(target, node, loop, exit, depth);
}

void RKScriptJITCompiler::VisitFor(RKScriptFor* node)
{
    Target* target = OpenTarget(true);
    int32_t depth = m_depth;
    if (RKScriptExpression* initial = node->GetInitial()) {
        Visit(initial);
        Discard(node);
    }
    if (node->GetDeclarations()) {
        // The declarations compile as a var statement over the node's list.
        m_kind = Nothing;
        CompileDeclarations(node->GetDeclarations());
        Discard(node);
    }
    int32_t loop = Next();
    int32_t exit = -1;
    if (RKScriptExpression* condition = node->GetCondition()) {
        CompileValue(condition);
        Emit(RKJIT_Not, node);
        exit = Emit(RKJIT_BranchIf, node);
        m_kind = Nothing;
    }
    CompileLoopBody(node->GetStatement());
    if (RKScriptExpression* increment = node->GetIncrement()) {
        Visit(increment);
        Discard(node);
    }
    CloseLoop(target, node, loop, exit, depth);
}

void RKScriptJITCompiler::VisitForIn(RKScriptForIn* node)
{
    Target* target = OpenTarget(true);
    int32_t depth = m_depth;

    // "for (var x = init in o)": the initialiser runs once, before the object
    // is evaluated, and x is the loop variable.
    RKScriptExpression* variable = node->GetVariable();
    if (node->GetDeclared()) {
        if (auto* op = dynamic_cast<RKScriptOperator*>(variable)) {
            if (op->GetCode() == OpAssign) {
                CompileInitialiser(op);
                variable = op->GetFirst();
            }
        }
    }

    CompileValue(node->GetObject());
    Emit(RKJIT_Enumerate, node);
    int32_t loop = Emit(RKJIT_DuplicateStack, node);
    Emit(RKJIT_Not, node);
    int32_t exit = Emit(RKJIT_BranchIf, node);
    m_kind = Nothing;
    Visit(variable);
    int32_t kind = m_kind;
    if (kind == Value || kind == Name) {
        Emit(RKJIT_SwapStack, node);
    } else if (kind == Member) {
        // name object member -> object member name
        Emit(RKJIT_SetRegister, node, kRegisterKeep);
        Emit(RKJIT_Pop, node);
        Emit(RKJIT_SwapStack, node);
        Emit(RKJIT_SetRegister, node, kRegisterSpare);
        Emit(RKJIT_Pop, node);
        Emit(RKJIT_GetRegister, node, kRegisterKeep);
        Emit(RKJIT_GetRegister, node, kRegisterSpare);
    }
    if (kind != Name && kind != Member)
        CompileError(node, RKScriptErrorNotAReference);
    m_kind = Value;
    Store(node, kind);
    CompileLoopBody(node->GetStatement());
    int32_t back = Emit(RKJIT_Jump, node);
    FixTo(back, loop);
    int32_t skip = -1;
    int32_t end = -1;
    if (!target->breaks.empty()) {
        skip = Emit(RKJIT_Jump, node);
        FixList(target->breaks);
        // Drops the names left and the end marker.
        Emit(RKJIT_BranchIf, node, -1);
        end = Emit(RKJIT_Jump, node);
    }
    if (skip >= 0)
        FixHere(skip);
    FixHere(exit);
    Emit(RKJIT_Pop, node);
    m_kind = Nothing;
    if (end >= 0)
        FixHere(end);
    Emit(RKJIT_EndEnumerate, node);
    CloseTarget(target);
    m_depth = depth;
    m_kind = Nothing;
}

void RKScriptJITCompiler::VisitSwitch(RKScriptSwitch* node)
{
    int32_t depth = m_depth;
    CompileValue(node->GetDiscriminant());
    ++m_openSwitches;
    // A break lands on the final Pop, so it drops nothing itself.
    Target* target = OpenTarget(false);
    int32_t previous = -1;
    RKScriptCaseBlock* cases = node->GetCaseBlock();
    for (int32_t i = 0; cases && i < cases->GetCount(); ++i) {
        RKScriptCase* clause = cases->GetAt(i);
        if (RKScriptExpression* test = clause->GetExpression()) {
            Emit(RKJIT_DuplicateStack, clause);
            CompileValue(test);
            Emit(RKJIT_StrictEqual, clause);
            Emit(RKJIT_Not, clause);
            int32_t miss = Emit(RKJIT_BranchIf, clause);
            if (previous >= 0)
                FixHere(previous);
            m_kind = Nothing;
            Visit(clause->GetBody());
            Discard(clause);
            previous = Emit(RKJIT_Jump, clause);
            FixHere(miss);
        } else {
            if (previous >= 0)
                FixHere(previous);
            previous = -1;
            m_kind = Nothing;
            Visit(clause->GetBody());
            Discard(clause);
        }
    }
    FixList(target->breaks);
    --m_openSwitches;
    Emit(RKJIT_Pop, node);
    m_kind = Nothing;
    CloseTarget(target);
    m_depth = depth;
}

void RKScriptJITCompiler::CompileJumpOut(const RKScriptTreeElement* node, bool isContinue)
{
    Target* target = nullptr;
    for (auto it = m_targets.rbegin(); it != m_targets.rend(); ++it) {
        if (!isContinue || (*it)->isLoop) {
            target = *it;
            break;
        }
    }
    if (!target) {
        m_kind = Nothing;
        return;
    }
    // Leave the with scopes and switch discriminants between here and the
    // target, which the jump would otherwise skip.
    int32_t depth = m_depth;
    for (int32_t i = target->withs; i < m_openWiths; ++i)
        Emit(RKJIT_EndWith, node);
    for (int32_t i = target->switches; i < m_openSwitches; ++i)
        Emit(RKJIT_Pop, node);
    int32_t jump = Emit(RKJIT_Jump, node);
    if (isContinue)
        target->continues.insert(target->continues.begin(), jump);
    else
        target->breaks.insert(target->breaks.begin(), jump);
    m_depth = depth;
    m_kind = Nothing;
}

void RKScriptJITCompiler::VisitBreak(RKScriptBreak* node)
{
    CompileJumpOut(node, false);
}

void RKScriptJITCompiler::VisitContinue(RKScriptContinue* node)
{
    CompileJumpOut(node, true);
}

void RKScriptJITCompiler::VisitReturn(RKScriptReturn* node)
{
    if (RKScriptExpression* value = node->GetValue())
        CompileValue(value);
    else
        EmitPush(RKScriptValue::Undefined(), node);
    Emit(RKJIT_Return, node);
    m_kind = Nothing;
}

void RKScriptJITCompiler::VisitWith(RKScriptWith* node)
{
    CompileValue(node->GetObject());
    Emit(RKJIT_With, node);
    m_kind = Nothing;
    ++m_openWiths;
    Visit(node->GetStatement());
    Discard(node);
    FixList(m_pendingExits);
    --m_openWiths;
    Emit(RKJIT_EndWith, node);
    m_kind = Nothing;
}

// Expressions.

void RKScriptJITCompiler::VisitConstant(RKScriptConstant* node)
{
    EmitPush(node->GetValue(), node);
    m_kind = Value;
}

void RKScriptJITCompiler::VisitIdentifier(RKScriptIdentifier* node)
{
    EmitPush(RKScriptValue(node->GetName()), node);
    m_kind = Name;
}

void RKScriptJITCompiler::VisitThis(RKScriptThis* node)
{
    Emit(RKJIT_This, node);
    m_kind = Value;
}

void RKScriptJITCompiler::VisitMemberSelection(RKScriptMemberSelection* node)
{
    CompileValue(node->GetObject());
    if (node->IsBracketForm()) {
        CompileValue(node->GetMember());
    } else {
        Visit(node->GetMember());
        if (m_kind == Nothing)
            EmitPush(RKScriptValue(""), node);
    }
    m_kind = Member;
}

void RKScriptJITCompiler::VisitFunctionDefinition(RKScriptFunctionDefinition* node)
{
    auto* function = new RKScriptJITStandardFunctionInstance(node);
    RKScriptValue value(function);
    EmitPush(value, node);
    m_kind = Value;
}

void RKScriptJITCompiler::CompileCall(const RKScriptTreeElement* node, RKScriptExpression* callee,
                                      RKScriptExpressionList* arguments, bool construct)
{
    // The callee is compiled as part of an expression, so an assignment used
    // as the callee leaves its reference.
    ++m_nesting;
    Visit(callee);
    --m_nesting;
    int32_t kind = m_kind;
    if (kind == Nothing) {
        EmitPush(RKScriptValue::Undefined(), node);
        kind = Value;
    }
    int32_t count = arguments ? arguments->GetCount() : 0;
    for (int32_t i = 0; i < count; ++i)
        CompileValue(arguments->GetAt(i));
    EmitPush(RKScriptValue(static_cast<int>(count)), node);
    if (kind == Member)
        Emit(construct ? RKJIT_NewMember : RKJIT_CallMember, node);
    else
        Emit(construct ? RKJIT_New : RKJIT_Call, node);
    m_depth -= 1 + count + (kind == Member ? 1 : 0);
    m_kind = Value;
}

void RKScriptJITCompiler::VisitFunctionCall(RKScriptFunctionCall* node)
{
    CompileCall(node, node->GetCallee(), node->GetArguments(), false);
}

void RKScriptJITCompiler::VisitNew(RKScriptNew* node)
{
    CompileCall(node, node->GetConstructor(), node->GetArguments(), true);
}

void RKScriptJITCompiler::VisitConditionalOperator(RKScriptConditionalOperator* node)
{
    CompileValue(node->GetCondition());
    int32_t toTrue = Emit(RKJIT_BranchIf, nullptr);
    int32_t depth = m_depth;
    CompileValue(node->GetFalseValue());
    int32_t toEnd = Emit(RKJIT_Jump, nullptr);
    FixHere(toTrue);
    m_depth = depth;
    CompileValue(node->GetTrueValue());
    FixHere(toEnd);
    m_kind = Value;
}

void RKScriptJITCompiler::CompileAssignment(RKScriptOperator* node)
{
    Visit(node->GetFirst());
    int32_t target = m_kind;
    if (target != Name && target != Member) {
        CompileError(node, RKScriptErrorNotAReference);
        Discard(node);
        // The right side still runs for its effects.
        CompileValueOrNothing(node->GetSecond());
        Discard(node);
        return;
    }
    if (m_nesting == 0) {
        CompileValueOrNothing(node->GetSecond());
        Store(node, target);
    } else {
        DuplicateReference(node, target);
        CompileValueOrNothing(node->GetSecond());
        Store(node, target);
        m_kind = target;
    }
}

void RKScriptJITCompiler::CompileCompoundAssignment(RKScriptOperator* node, int32_t opcode, bool keepValue)
{
    Visit(node->GetFirst());
    int32_t target = m_kind;
    if (target != Name && target != Member) {
        CompileError(node, RKScriptErrorNotAReference);
        Discard(node);
        CompileValueOrNothing(node->GetSecond());
        Discard(node);
        return;
    }
    DuplicateReference(node, target);
    ToValue(node);
    CompileValue(node->GetSecond());
    Emit(opcode, node);
    if (keepValue)
        Emit(RKJIT_SetRegister, node, kRegisterKeep);
    Store(node, target);
    if (keepValue) {
        Emit(RKJIT_GetRegister, node, kRegisterKeep);
        m_kind = Value;
    }
}

void RKScriptJITCompiler::CompileIncrement(RKScriptOperator* node, bool increment, bool postfix)
{
    Visit(node->GetFirst());
    int32_t target = m_kind;
    if (target != Name && target != Member) {
        CompileError(node, RKScriptErrorNotAReference);
        Discard(node);
        return;
    }
    DuplicateReference(node, target);
    ToValue(node);
    if (postfix)
        Emit(RKJIT_SetRegister, node, kRegisterIncrement);
    Emit(increment ? RKJIT_Increment : RKJIT_Decrement, node);
    if (!postfix)
        Emit(RKJIT_SetRegister, node, kRegisterIncrement);
    Store(node, target);
    Emit(RKJIT_GetRegister, node, kRegisterIncrement);
    m_kind = Value;
}

void RKScriptJITCompiler::CompileChainRest(RKScriptOperator* node)
{
    int32_t code = node->GetCode();
    RKScriptExpression* second = node->GetSecond();
    auto binary = [&](int32_t opcode) {
        CompileValue(second);
        Emit(opcode, node);
        m_kind = Value;
    };
    // a > b is b < a, and a <= b is !(b < a).
    auto swappedLess = [&](bool negated) {
        CompileValue(second);
        Emit(RKJIT_SwapStack, node);
        Emit(RKJIT_Less, node);
        if (negated)
            Emit(RKJIT_Not, node);
        m_kind = Value;
    };
    switch (code) {
    case OpAdd: binary(RKJIT_Add); break;
    case OpSubtract: binary(RKJIT_Subtract); break;
    case OpMultiply: binary(RKJIT_Multiply); break;
    case OpDivide: binary(RKJIT_Divide); break;
    case OpModulo: binary(RKJIT_Modulo); break;
    case OpEqual: binary(RKJIT_Equal); break;
    case OpNotEqual:
        binary(RKJIT_Equal);
        Emit(RKJIT_Not, node);
        break;
    case OpLess: binary(RKJIT_Less); break;
    case OpLessEqual: swappedLess(true); break;
    case OpGreater: swappedLess(false); break;
    case OpGreaterEqual:
        binary(RKJIT_Less);
        Emit(RKJIT_Not, node);
        break;
    case OpOr:
    case OpAnd: {
        Emit(RKJIT_DuplicateStack, node);
        if (code == OpAnd)
            Emit(RKJIT_Not, node);
        int32_t skip = Emit(RKJIT_BranchIf, node);
        Emit(RKJIT_Pop, node);
        CompileValue(second);
        FixHere(skip);
        m_kind = Value;
        break;
    }
    case OpBitAnd: binary(RKJIT_BitAnd); break;
    case OpBitXor: binary(RKJIT_BitXor); break;
    case OpBitOr: binary(RKJIT_BitOr); break;
    case OpShiftLeft: binary(RKJIT_BitShiftLeft); break;
    case OpShiftRight: binary(RKJIT_BitShiftRightS); break;
    case OpShiftRightUnsigned: binary(RKJIT_BitShiftRightUS); break;
    case OpStrictEqual: binary(RKJIT_StrictEqual); break;
    case OpStrictNotEqual:
        binary(RKJIT_StrictEqual);
        Emit(RKJIT_Not, node);
        break;
    default: break;
    }
}

void RKScriptJITCompiler::VisitOperator(RKScriptOperator* node)
{
    int32_t code = node->GetCode();
    RKScriptExpression* first = node->GetFirst();
    if (RKScriptOperator::IsChainCode(code)) {
        // The innermost first operand, then the rest of each link from the
        // inside out: the instructions of the recursive walk, without its
        // depth.
        std::vector<RKScriptOperator*> links;
        for (RKScriptOperator* link = node; link; link = RKScriptOperator::AsChainLink(link->GetFirst()))
            links.push_back(link);
        CompileValue(links.back()->GetFirst());
        for (size_t i = links.size(); i-- > 0;)
            CompileChainRest(links[i]);
        return;
    }
    RKScriptExpression* second = node->GetSecond();
    // -a is 0 - a, and ~a is -1 ^ a.
    auto withConstant = [&](int constant, int32_t opcode) {
        EmitPush(RKScriptValue(constant), node);
        CompileValue(first);
        Emit(opcode, node);
        m_kind = Value;
    };
    switch (code) {
    case OpPlus:
        CompileValue(first);
        m_kind = Value;
        break;
    case OpMinus: withConstant(0, RKJIT_Subtract); break;
    case OpNot:
        CompileValue(first);
        Emit(RKJIT_Not, node);
        m_kind = Value;
        break;
    case OpComplement: withConstant(-1, RKJIT_BitXor); break;
    case OpAssign:
        CompileAssignment(node);
        break;
    case OpDelete:
        Visit(first);
        if (m_kind == Name) {
            Emit(RKJIT_Delete, node);
            m_kind = Nothing;
        } else if (m_kind == Member) {
            Emit(RKJIT_DeleteMember, node);
            m_kind = Nothing;
        }
        break;
    case OpVoid:
        CompileValue(first);
        Emit(RKJIT_Pop, node);
        EmitPush(RKScriptValue::Undefined(), node);
        m_kind = Value;
        break;
    case OpTypeOf:
        CompileValue(first);
        Emit(RKJIT_TypeOf, node);
        m_kind = Value;
        break;
    case OpComma:
        CompileValue(first);
        Emit(RKJIT_Pop, node);
        CompileValue(second);
        m_kind = Value;
        break;
    case OpPostIncrement: CompileIncrement(node, true, true); break;
    case OpPreIncrement: CompileIncrement(node, true, false); break;
    case OpPostDecrement: CompileIncrement(node, false, true); break;
    case OpPreDecrement: CompileIncrement(node, false, false); break;
    default:
        if (code >= OpAddAssign && code <= OpShiftRightUnsignedAssign)
            CompileCompoundAssignment(node, kCompoundOpcode[code - OpAddAssign], false);
        break;
    }
}
