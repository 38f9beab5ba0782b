#pragma once
// object.name (the member is the identifier node, bracket flag 0) or
// object[expression] (any expression, bracket flag 1).
#include <cstdint>

#include "script/RKScriptExpression.h"

class RKScriptMemberSelection : public RKScriptExpression {
public:
    RKScriptMemberSelection(RKScriptExpression* object, RKScriptExpression* member, int32_t brackets);
    ~RKScriptMemberSelection() override;

    void Accept(RKScriptVisitor& visitor) override;
    void Dump(int32_t level) override;
    // Walking the tree (tree evaluation).
    RKScriptStatus& Evaluate(RKScriptStatus& status, RKScriptValue& result, RKScriptExecutionContext* context) override;

    RKScriptExpression* GetObject() const { return m_object; }
    RKScriptExpression* GetMember() const { return m_member; }
    int32_t GetBrackets() const { return m_brackets; }
    bool IsBracketForm() const { return m_brackets != 0; }

private:
    RKScriptExpression* m_object;
    RKScriptExpression* m_member;
    int32_t m_brackets;
};
