#pragma once
// function name(parameters) { body }, a declaration (top level, with a name)
// or a function expression (no name). Reference counted: function objects
// made from the definition keep it alive after the parser that built it is
// gone. A definition inside an expression is deleted with its parent.
#include "rklib2/RKUtil2/RKReferenceClass.h"
#include "script/RKScriptExpression.h"

class RKScriptIdentifier;
class RKScriptIdentifierList;
class RKScriptStatementBlock;

class RKScriptFunctionDefinition : public RKScriptExpression, public RKReferenceClass {
public:
    // Takes ownership of the children; the body is kept only when it is a
    // statement block (null otherwise).
    RKScriptFunctionDefinition(RKScriptIdentifier* name, RKScriptIdentifierList* parameters, RKScriptStatement* body);
    ~RKScriptFunctionDefinition() override;

    void Accept(RKScriptVisitor& visitor) override;
    void Dump(int32_t level) override;
    // Walking the tree (tree evaluation).
    RKScriptStatus& Evaluate(RKScriptStatus& status, RKScriptValue& result, RKScriptExecutionContext* context) override;

    // The name text, or null for a function expression.
    const char* GetName() const;
    RKScriptIdentifier* GetNameIdentifier() const { return m_name; }
    RKScriptIdentifierList* GetParameters() const { return m_parameters; }
    RKScriptStatementBlock* GetBody() const { return m_body; }

private:
    RKScriptIdentifier* m_name;
    RKScriptIdentifierList* m_parameters;
    RKScriptStatementBlock* m_body;
};
