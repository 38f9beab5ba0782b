#pragma once
// "break"
#include "script/RKScriptStatement.h"

class RKScriptBreak : public RKScriptStatement {
public:
    RKScriptBreak() = default;

    void Accept(RKScriptVisitor& visitor) override;
    void Dump(int32_t level) override;
    // Walking the tree (tree evaluation).
    RKScriptStatus& Execute(RKScriptStatus& status, RKScriptExecutionContext* context) override;
};
