#pragma once
// One clause of a switch: "case expression:" or "default:" (no expression)
// with its statements, wrapped in an owning statement block whose list is
// null for an empty clause.
#include "script/RKScriptTreeElement.h"

class RKScriptExpression;
class RKScriptStatementBlock;
class RKScriptStatementList;

class RKScriptCase : public RKScriptTreeElement {
public:
    RKScriptCase(RKScriptExpression* expression, RKScriptStatementList* statements);
    ~RKScriptCase() override;

    void Accept(RKScriptVisitor& visitor) override;
    // The switch parts dump nothing.
    void Dump(int32_t level) override;

    RKScriptExpression* GetExpression() const { return m_expression; }
    RKScriptStatementBlock* GetBody() const { return m_body; }
    bool IsDefault() const { return m_expression == nullptr; }

private:
    RKScriptExpression* m_expression;
    RKScriptStatementBlock* m_body;
};
