#pragma once
// "continue"
#include "script/RKScriptStatement.h"

class RKScriptContinue : public RKScriptStatement {
public:
    RKScriptContinue() = default;

    void Accept(RKScriptVisitor& visitor) override;
    void Dump(int32_t level) override;
    // Walking the tree (tree evaluation).
    RKScriptStatus& Execute(RKScriptStatus& status, RKScriptExecutionContext* context) override;
};
