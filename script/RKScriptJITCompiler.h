#pragma once
// Compiles a syntax tree into stack-machine instructions. An identifier or a
// member expression is not read at once: a reference (the name, or the object
// and the name) is left on the operand stack and the construct that follows
// decides whether to read, write or call it. Compile errors never stop
// compilation; they are collected in the error text.
#include <cstdint>
#include <vector>

#include "rklib2/RKUtil2/RKString.h"
#include "script/RKScriptJITCode.h"
#include "script/RKScriptVisitor.h"

class RKScriptTreeElement;
class RKScriptExpression;
class RKScriptStatement;

class RKScriptJITCompiler : public RKScriptVisitor {
public:
    explicit RKScriptJITCompiler(const char* sourceName = "");
    ~RKScriptJITCompiler();

    // Compiles a statement list (none gives code that only ends) into new code
    // handed to the owning pointer; always true.
    bool Compile(RKScriptStatementList* statements, RKScriptJITCodePtr& code);
    bool CompileFunction(RKScriptFunctionDefinition* definition, RKScriptJITCodePtr& code);
    const RKString& GetErrorText() const { return m_errors; }

    void VisitExpressionList(RKScriptExpressionList* node) override;
    void VisitIdentifierList(RKScriptIdentifierList* node) override;
    void VisitStatementList(RKScriptStatementList* node) override;
    void VisitFunctionDefinition(RKScriptFunctionDefinition* node) override;
    void VisitBreak(RKScriptBreak* node) override;
    void VisitContinue(RKScriptContinue* node) override;
    void VisitEmptyStatement(RKScriptEmptyStatement* node) override;
    void VisitFor(RKScriptFor* node) override;
    void VisitForIn(RKScriptForIn* node) override;
    void VisitIf(RKScriptIf* node) override;
    void VisitReturn(RKScriptReturn* node) override;
    void VisitStatementBlock(RKScriptStatementBlock* node) override;
    void VisitVar(RKScriptVar* node) override;
    void VisitWhile(RKScriptWhile* node) override;
    void VisitWith(RKScriptWith* node) override;
    void VisitSwitch(RKScriptSwitch* node) override;
    void VisitConditionalOperator(RKScriptConditionalOperator* node) override;
    void VisitConstant(RKScriptConstant* node) override;
    void VisitFunctionCall(RKScriptFunctionCall* node) override;
    void VisitIdentifier(RKScriptIdentifier* node) override;
    void VisitMemberSelection(RKScriptMemberSelection* node) override;
    void VisitNew(RKScriptNew* node) override;
    void VisitOperator(RKScriptOperator* node) override;
    void VisitThis(RKScriptThis* node) override;

private:
    // Reference kinds of the last compiled expression.
    enum Kind : int32_t { Value = 0, Name = 1, Member = 2, Nothing = 3 };

    // A loop or switch being compiled: where break and continue go, and how
    // many switch discriminants and with scopes lie above it, so that a jump
    // out of them can drop them first.
    struct Target {
        bool isLoop;
        std::vector<int32_t> breaks;
        std::vector<int32_t> continues;
        int32_t switches;
        int32_t withs;
    };

    // The break and continue lists of a loop or switch being compiled.
    Target* OpenTarget(bool isLoop);
    void CloseTarget(Target* target);
    // The end of a while or for loop: the jump back to its start, its exit
    // and breaks to the pending exits.
    void CloseLoop(Target* target, const RKScriptTreeElement* node, int32_t loop, int32_t exit, int32_t depth);
    // An initialising assignment of a var list (compiled at statement level),
    // and a whole list: its names declared, its initialisers compiled.
    void CompileInitialiser(RKScriptOperator* assignment);
    void CompileDeclarations(RKScriptExpressionList* list);

    int32_t Emit(int32_t opcode, const RKScriptTreeElement* node, int32_t operand = 0);
    int32_t EmitPush(const RKScriptValue& value, const RKScriptTreeElement* node);
    void FixHere(int32_t index);
    void FixTo(int32_t index, int32_t target);
    void FixList(std::vector<int32_t>& list);
    // The part of a chain operator after its first operand.
    void CompileChainRest(RKScriptOperator* node);
    int32_t Next() const;

    void Visit(RKScriptTreeElement* node);
    void ToValue(const RKScriptTreeElement* node);
    // The expression's value on the stack; an expression that leaves nothing
    // (a compound assignment gives its value here) leaves undefined.
    void CompileValue(RKScriptExpression* expression);
    // As CompileValue, but an expression that leaves nothing leaves nothing
    // (the right side of "=").
    void CompileValueOrNothing(RKScriptExpression* expression);
    void Discard(const RKScriptTreeElement* node);
    void DuplicateReference(const RKScriptTreeElement* node, int32_t kind);
    void Store(const RKScriptTreeElement* node, int32_t target);
    void CompileError(const RKScriptTreeElement* node, int32_t number);
    void CompileAssignment(RKScriptOperator* node);
    void CompileCompoundAssignment(RKScriptOperator* node, int32_t opcode, bool keepValue);
    void CompileIncrement(RKScriptOperator* node, bool increment, bool postfix);
    void CompileCall(const RKScriptTreeElement* node, RKScriptExpression* callee, RKScriptExpressionList* arguments,
                     bool construct);
    void CompileJumpOut(const RKScriptTreeElement* node, bool isContinue);
    void CompileLoopBody(RKScriptStatement* body);
    bool EnterNesting(RKScriptTreeElement* node);

    RKScriptJITCodePtr m_code;
    int32_t m_kind = Nothing;
    std::vector<int32_t> m_pendingExits;
    std::vector<Target*> m_targets;
    int32_t m_nesting = 0;
    int32_t m_depth = 0;
    int32_t m_maxDepth = 0;
    int32_t m_openSwitches = 0;
    int32_t m_openWiths = 0;
    int32_t m_recursion = 0;
    RKString m_errors;
};
