#pragma once
// for (variable in object) statement; with "var" the variable is the
// declaration (an identifier, or an assignment operator when it has an
// initialiser) and the declared flag is 1.
#include <cstdint>

#include "script/RKScriptStatement.h"
#include "script/RKScriptStatementPosition.h"
#include "script/RKScriptValue.h"
#include "script/RKScriptObject.h"

class RKScriptExpression;

class RKScriptForIn : public RKScriptStatement {
public:
    // Resume record of a for-in loop part-way through.
    class ForInStatementPosition : public RKScriptStatementPosition {
    public:
        explicit ForInStatementPosition(const RKScriptStatement* statement) : RKScriptStatementPosition(statement) {}
        ~ForInStatementPosition() override;
        int32_t index = -1;
        RKScriptValue value;
        // Not owned; the value below keeps it alive while the loop runs.
        RKScriptObject* object = nullptr;
        RKScriptValue objectValue;
        RKScriptObject::PropertyEnumerator* enumerator = nullptr;
    };

    RKScriptForIn(RKScriptExpression* variable, RKScriptExpression* object, RKScriptStatement* statement,
                  uint8_t declared);
    ~RKScriptForIn() override;

    void Accept(RKScriptVisitor& visitor) override;
    void Dump(int32_t level) override;
    // Walking the tree (tree evaluation).
    RKScriptStatus& Execute(RKScriptStatus& status, RKScriptExecutionContext* context) override;
    void Declare(RKScriptExecutionContext* context) override;
    RKScriptStatementPosition* CreateStatementPosition() override;

    RKScriptExpression* GetVariable() const { return m_variable; }
    RKScriptExpression* GetObject() const { return m_object; }
    RKScriptStatement* GetStatement() const { return m_statement; }
    uint8_t GetDeclared() const { return m_declared; }

private:
    RKScriptExpression* m_variable;
    RKScriptExpression* m_object;
    RKScriptStatement* m_statement;
    uint8_t m_declared;
};
