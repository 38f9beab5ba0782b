#pragma once
// while (condition) statement
#include "script/RKScriptStatement.h"

class RKScriptExpression;

class RKScriptWhile : public RKScriptStatement {
public:
    RKScriptWhile(RKScriptExpression* condition, RKScriptStatement* statement);
    ~RKScriptWhile() override;

    void Accept(RKScriptVisitor& visitor) override;
    void Dump(int32_t level) override;
    // Walking the tree (tree evaluation).
    RKScriptStatus& Execute(RKScriptStatus& status, RKScriptExecutionContext* context) override;
    void Declare(RKScriptExecutionContext* context) override;

    RKScriptExpression* GetCondition() const { return m_condition; }
    RKScriptStatement* GetStatement() const { return m_statement; }

private:
    RKScriptExpression* m_condition;
    RKScriptStatement* m_statement;
};
