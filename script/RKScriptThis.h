#pragma once
// "this": the context's this value.
#include "script/RKScriptExpression.h"

class RKScriptThis : public RKScriptExpression {
public:
    RKScriptThis() = default;

    void Accept(RKScriptVisitor& visitor) override;
    void Dump(int32_t level) override;
    // Walking the tree (tree evaluation).
    RKScriptStatus& Evaluate(RKScriptStatus& status, RKScriptValue& result, RKScriptExecutionContext* context) override;
};
