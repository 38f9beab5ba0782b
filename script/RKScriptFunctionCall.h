#pragma once
// callee(arguments)
#include "script/RKScriptExpression.h"
#include "script/RKScriptStatementPosition.h"
#include "script/RKScriptValue.h"

class RKScriptExpressionList;

class RKScriptFunctionCall : public RKScriptExpression {
public:
    // Resume record of a call part-way through.
    class FunctionCallStatementPosition : public RKScriptStatementPosition {
    public:
        explicit FunctionCallStatementPosition(const RKScriptStatement* statement)
            : RKScriptStatementPosition(statement) {}
        ~FunctionCallStatementPosition() override { delete[] arguments; }
        int32_t index = -1;
        RKScriptValue callee;
        RKScriptValue thisValue;
        RKScriptObject* function = nullptr; // not owned
        RKScriptValue* arguments = nullptr; // owned
        int32_t count = 0;
    };

    // The arguments are null for "()".
    RKScriptFunctionCall(RKScriptExpression* callee, RKScriptExpressionList* arguments);
    ~RKScriptFunctionCall() override;

    void Accept(RKScriptVisitor& visitor) override;
    void Dump(int32_t level) override;
    // Walking the tree (tree evaluation).
    RKScriptStatus& Evaluate(RKScriptStatus& status, RKScriptValue& result, RKScriptExecutionContext* context) override;
    RKScriptStatementPosition* CreateStatementPosition() override;

    RKScriptExpression* GetCallee() const { return m_callee; }
    RKScriptExpressionList* GetArguments() const { return m_arguments; }

private:
    RKScriptExpression* m_callee;
    RKScriptExpressionList* m_arguments;
};
