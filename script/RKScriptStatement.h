#pragma once
// A statement node: it executes itself against an execution context,
// hoists the var declarations inside it, and may make a resume record of
// its own class.
#include "script/RKScriptStatus.h"
#include "script/RKScriptTreeElement.h"

class RKScriptExecutionContext;
class RKScriptStatementPosition;

class RKScriptStatement : public RKScriptTreeElement {
public:
    RKScriptStatement() = default;

    // Runs the statement by walking the tree. Statements without a walking
    // form of their own raise run-time error 1001.
    virtual RKScriptStatus& Execute(RKScriptStatus& status, RKScriptExecutionContext* context);
    // Hoists the var declarations inside the statement (nothing here).
    virtual void Declare(RKScriptExecutionContext* context);
    // The node's own resume record; none here.
    virtual RKScriptStatementPosition* CreateStatementPosition();
};
