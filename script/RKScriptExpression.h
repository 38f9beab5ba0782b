#pragma once
// An expression node; it is also a statement, so that an expression can
// stand where a statement is expected. Executed as a statement it evaluates
// itself and makes its value the context's return value.
#include "script/RKScriptStatement.h"

class RKScriptValue;

class RKScriptExpression : public RKScriptStatement {
public:
    RKScriptExpression() = default;

    RKScriptStatus& Execute(RKScriptStatus& status, RKScriptExecutionContext* context) override;
    void Declare(RKScriptExecutionContext* context) override;
    // Evaluates the expression into a value (possibly a Reference).
    // Expressions without a walking form of their own raise run-time error 1001.
    virtual RKScriptStatus& Evaluate(RKScriptStatus& status, RKScriptValue& result, RKScriptExecutionContext* context);
};
