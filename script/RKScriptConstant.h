#pragma once
// A literal: evaluating it gives a copy of its value.
#include "script/RKScriptExpression.h"
#include "script/RKScriptValue.h"

class RKScriptConstant : public RKScriptExpression {
public:
    explicit RKScriptConstant(const RKScriptValue& value) : m_value(value) {}

    void Accept(RKScriptVisitor& visitor) override;
    // "Constant - value = %s\n" with the value's ToString text.
    void Dump(int32_t level) override;
    RKScriptStatus& Evaluate(RKScriptStatus& status, RKScriptValue& result, RKScriptExecutionContext* context) override;

    const RKScriptValue& GetValue() const { return m_value; }

private:
    RKScriptValue m_value;
};
