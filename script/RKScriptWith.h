#pragma once
// with (object) statement
#include "script/RKScriptStatement.h"
#include "script/RKScriptStatementPosition.h"
#include "script/RKScriptValue.h"

class RKScriptExpression;

class RKScriptWith : public RKScriptStatement {
public:
    // Resume record of a with statement; destroying it pops the object it
    // pushed on the context's scope chain.
    class WithStatementPosition : public RKScriptStatementPosition {
    public:
        explicit WithStatementPosition(const RKScriptStatement* statement) : RKScriptStatementPosition(statement) {}
        ~WithStatementPosition() override;
        void Push(RKScriptExecutionContext* context, RKScriptObject* object);
        int32_t index = -1;
        RKScriptExecutionContext* context = nullptr;
        RKScriptObject* object = nullptr;
    };

    RKScriptWith(RKScriptExpression* object, RKScriptStatement* statement);
    ~RKScriptWith() override;

    void Accept(RKScriptVisitor& visitor) override;
    void Dump(int32_t level) override;
    // Walking the tree (tree evaluation).
    RKScriptStatus& Execute(RKScriptStatus& status, RKScriptExecutionContext* context) override;
    void Declare(RKScriptExecutionContext* context) override;
    RKScriptStatementPosition* CreateStatementPosition() override;

    RKScriptExpression* GetObject() const { return m_object; }
    RKScriptStatement* GetStatement() const { return m_statement; }

private:
    RKScriptExpression* m_object;
    RKScriptStatement* m_statement;
};
