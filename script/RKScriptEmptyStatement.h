#pragma once
// The empty statement ";"
#include "script/RKScriptStatement.h"

class RKScriptEmptyStatement : public RKScriptStatement {
public:
    RKScriptEmptyStatement() = default;

    void Accept(RKScriptVisitor& visitor) override;
    void Dump(int32_t level) override;
    // Walking the tree (tree evaluation).
    RKScriptStatus& Execute(RKScriptStatus& status, RKScriptExecutionContext* context) override;
};
