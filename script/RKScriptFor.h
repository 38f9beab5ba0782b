#pragma once
// for ([init]; [condition]; [increment]) statement, and the form with
// "var" whose declaration list takes the place of the initial expression.
#include "script/RKScriptStatement.h"

class RKScriptExpression;
class RKScriptExpressionList;

class RKScriptFor : public RKScriptStatement {
public:
    // The children in field order; any of the three expressions may be null.
    RKScriptFor(RKScriptExpression* initial, RKScriptExpression* increment, RKScriptExpression* condition,
                RKScriptStatement* statement);
    RKScriptFor(RKScriptExpressionList* declarations, RKScriptExpression* increment, RKScriptExpression* condition,
                RKScriptStatement* statement);
    ~RKScriptFor() override;

    void Accept(RKScriptVisitor& visitor) override;
    void Dump(int32_t level) override;
    // Walking the tree (tree evaluation).
    RKScriptStatus& Execute(RKScriptStatus& status, RKScriptExecutionContext* context) override;
    void Declare(RKScriptExecutionContext* context) override;

    RKScriptExpression* GetInitial() const { return m_initial; }
    RKScriptExpressionList* GetDeclarations() const { return m_declarations; }
    RKScriptExpression* GetIncrement() const { return m_increment; }
    RKScriptExpression* GetCondition() const { return m_condition; }
    RKScriptStatement* GetStatement() const { return m_statement; }

private:
    RKScriptExpression* m_initial = nullptr;
    RKScriptExpressionList* m_declarations = nullptr;
    RKScriptExpression* m_increment;
    RKScriptExpression* m_condition;
    RKScriptStatement* m_statement;
};
