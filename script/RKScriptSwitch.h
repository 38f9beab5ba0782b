#pragma once
// switch (discriminant) { case ...: ... [default: ...] }
#include "script/RKScriptStatement.h"

class RKScriptCaseBlock;
class RKScriptExpression;

class RKScriptSwitch : public RKScriptStatement {
public:
    RKScriptSwitch(RKScriptExpression* discriminant, RKScriptCaseBlock* cases);
    ~RKScriptSwitch() override;

    void Accept(RKScriptVisitor& visitor) override;
    void Dump(int32_t level) override;
    // Walking the tree (tree evaluation).
    RKScriptStatus& Execute(RKScriptStatus& status, RKScriptExecutionContext* context) override;

    RKScriptExpression* GetDiscriminant() const { return m_discriminant; }
    RKScriptCaseBlock* GetCaseBlock() const { return m_cases; }

private:
    RKScriptExpression* m_discriminant;
    RKScriptCaseBlock* m_cases;
};
