#pragma once
// Double dispatch over the syntax tree: every node's Accept calls the
// operation of its class here. The default operations walk the node's
// children (optional ones only when present), so a derived visitor overrides
// only the node kinds it cares about.
class RKScriptExpressionList;
class RKScriptIdentifierList;
class RKScriptStatementList;
class RKScriptFunctionDefinition;
class RKScriptBreak;
class RKScriptContinue;
class RKScriptEmptyStatement;
class RKScriptFor;
class RKScriptForIn;
class RKScriptIf;
class RKScriptReturn;
class RKScriptStatementBlock;
class RKScriptVar;
class RKScriptWhile;
class RKScriptWith;
class RKScriptSwitch;
class RKScriptCaseBlock;
class RKScriptCase;
class RKScriptConditionalOperator;
class RKScriptConstant;
class RKScriptFunctionCall;
class RKScriptIdentifier;
class RKScriptMemberSelection;
class RKScriptNew;
class RKScriptOperator;
class RKScriptThis;

class RKScriptVisitor {
public:
    virtual void VisitExpressionList(RKScriptExpressionList* node);
    virtual void VisitIdentifierList(RKScriptIdentifierList* node);
    virtual void VisitStatementList(RKScriptStatementList* node);
    virtual void VisitFunctionDefinition(RKScriptFunctionDefinition* node);
    virtual void VisitBreak(RKScriptBreak* node);
    virtual void VisitContinue(RKScriptContinue* node);
    virtual void VisitEmptyStatement(RKScriptEmptyStatement* node);
    virtual void VisitFor(RKScriptFor* node);
    virtual void VisitForIn(RKScriptForIn* node);
    virtual void VisitIf(RKScriptIf* node);
    virtual void VisitReturn(RKScriptReturn* node);
    virtual void VisitStatementBlock(RKScriptStatementBlock* node);
    virtual void VisitVar(RKScriptVar* node);
    virtual void VisitWhile(RKScriptWhile* node);
    virtual void VisitWith(RKScriptWith* node);
    virtual void VisitSwitch(RKScriptSwitch* node);
    virtual void VisitCaseBlock(RKScriptCaseBlock* node);
    virtual void VisitCase(RKScriptCase* node);
    virtual void VisitConditionalOperator(RKScriptConditionalOperator* node);
    virtual void VisitConstant(RKScriptConstant* node);
    virtual void VisitFunctionCall(RKScriptFunctionCall* node);
    virtual void VisitIdentifier(RKScriptIdentifier* node);
    virtual void VisitMemberSelection(RKScriptMemberSelection* node);
    virtual void VisitNew(RKScriptNew* node);
    virtual void VisitOperator(RKScriptOperator* node);
    virtual void VisitThis(RKScriptThis* node);

protected:
    // Visitors are used as objects of their derived classes; the interface
    // itself has no virtual destructor.
    ~RKScriptVisitor() = default;
};
