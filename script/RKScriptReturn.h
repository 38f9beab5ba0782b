#pragma once
// return [value]
#include "script/RKScriptStatement.h"

class RKScriptExpression;

class RKScriptReturn : public RKScriptStatement {
public:
    explicit RKScriptReturn(RKScriptExpression* value);
    ~RKScriptReturn() override;

    void Accept(RKScriptVisitor& visitor) override;
    void Dump(int32_t level) override;
    // Walking the tree (tree evaluation).
    RKScriptStatus& Execute(RKScriptStatus& status, RKScriptExecutionContext* context) override;

    RKScriptExpression* GetValue() const { return m_value; }

private:
    RKScriptExpression* m_value;
};
