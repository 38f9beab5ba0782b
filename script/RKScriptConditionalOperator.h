#pragma once
// condition ? value if true : value if false
#include "script/RKScriptExpression.h"

class RKScriptConditionalOperator : public RKScriptExpression {
public:
    RKScriptConditionalOperator(RKScriptExpression* condition, RKScriptExpression* ifTrue, RKScriptExpression* ifFalse);
    ~RKScriptConditionalOperator() override;

    void Accept(RKScriptVisitor& visitor) override;
    void Dump(int32_t level) override;
    // Walking the tree (tree evaluation).
    RKScriptStatus& Evaluate(RKScriptStatus& status, RKScriptValue& result, RKScriptExecutionContext* context) override;

    RKScriptExpression* GetCondition() const { return m_condition; }
    RKScriptExpression* GetTrueValue() const { return m_ifTrue; }
    RKScriptExpression* GetFalseValue() const { return m_ifFalse; }

private:
    RKScriptExpression* m_condition;
    RKScriptExpression* m_ifTrue;
    RKScriptExpression* m_ifFalse;
};
