#pragma once
// A name: evaluated, it gives a Reference to the first object of the scope
// chain that has the property.
#include "rklib2/RKUtil2/RKString.h"
#include "script/RKScriptExpression.h"

class RKScriptIdentifier : public RKScriptExpression {
public:
    explicit RKScriptIdentifier(const char* name) : m_name(name) {}

    void Accept(RKScriptVisitor& visitor) override;
    void Dump(int32_t level) override;
    // Walking the tree (tree evaluation).
    RKScriptStatus& Evaluate(RKScriptStatus& status, RKScriptValue& result, RKScriptExecutionContext* context) override;

    const char* GetName() const { return m_name.GetText(); }
    const RKString& GetNameString() const { return m_name; }

private:
    RKString m_name;
};
