#pragma once
// new constructor(arguments); "new X" and "new X()" both have null arguments.
#include "script/RKScriptExpression.h"
#include "script/RKScriptStatementPosition.h"
#include "script/RKScriptValue.h"

class RKScriptExpressionList;

class RKScriptNew : public RKScriptExpression {
public:
    // Resume record of a construction part-way through.
    class NewStatementPosition : public RKScriptStatementPosition {
    public:
        explicit NewStatementPosition(const RKScriptStatement* statement) : RKScriptStatementPosition(statement) {}
        ~NewStatementPosition() override { delete[] arguments; }
        int32_t index = -1;
        RKScriptValue constructor;
        RKScriptValue second;
        RKScriptObject* object = nullptr; // not owned
        RKScriptValue* arguments = nullptr; // owned
        int32_t count = 0;
    };

    RKScriptNew(RKScriptExpression* constructor, RKScriptExpressionList* arguments);
    ~RKScriptNew() override;

    void Accept(RKScriptVisitor& visitor) override;
    void Dump(int32_t level) override;
    // Walking the tree (tree evaluation).
    RKScriptStatus& Evaluate(RKScriptStatus& status, RKScriptValue& result, RKScriptExecutionContext* context) override;
    RKScriptStatementPosition* CreateStatementPosition() override;

    RKScriptExpression* GetConstructor() const { return m_constructor; }
    RKScriptExpressionList* GetArguments() const { return m_arguments; }

private:
    RKScriptExpression* m_constructor;
    RKScriptExpressionList* m_arguments;
};
