#pragma once
// var declarations; the list holds identifiers and assignment operators
// (code 23) of an identifier and its initial value.
#include "script/RKScriptStatement.h"

class RKScriptExpressionList;

class RKScriptVar : public RKScriptStatement {
public:
    explicit RKScriptVar(RKScriptExpressionList* declarations);
    ~RKScriptVar() override;

    void Accept(RKScriptVisitor& visitor) override;
    void Dump(int32_t level) override;
    // Walking the tree (tree evaluation).
    RKScriptStatus& Execute(RKScriptStatus& status, RKScriptExecutionContext* context) override;
    void Declare(RKScriptExecutionContext* context) override;

    RKScriptExpressionList* GetDeclarations() const { return m_declarations; }

private:
    RKScriptExpressionList* m_declarations;
};
