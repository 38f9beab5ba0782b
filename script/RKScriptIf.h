#pragma once
// if (condition) statement [else statement]
#include "script/RKScriptStatement.h"

class RKScriptExpression;

class RKScriptIf : public RKScriptStatement {
public:
    RKScriptIf(RKScriptExpression* condition, RKScriptStatement* statement, RKScriptStatement* elseStatement);
    ~RKScriptIf() override;

    void Accept(RKScriptVisitor& visitor) override;
    void Dump(int32_t level) override;
    // Walking the tree (tree evaluation).
    RKScriptStatus& Execute(RKScriptStatus& status, RKScriptExecutionContext* context) override;
    void Declare(RKScriptExecutionContext* context) override;

    RKScriptExpression* GetCondition() const { return m_condition; }
    RKScriptStatement* GetStatement() const { return m_statement; }
    RKScriptStatement* GetElseStatement() const { return m_elseStatement; }

private:
    RKScriptExpression* m_condition;
    RKScriptStatement* m_statement;
    RKScriptStatement* m_elseStatement;
};
