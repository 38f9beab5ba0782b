#pragma once
// Expressions in source order (call arguments, var declarations).
#include <cstdint>

#include "rklib2/RKUtil2/RKArray.h"
#include "script/RKScriptTreeElement.h"

class RKScriptExpression;

class RKScriptExpressionList : public RKScriptTreeElement {
public:
    // Takes ownership of the first element (may be null).
    explicit RKScriptExpressionList(RKScriptExpression* first);
    ~RKScriptExpressionList() override;

    void Accept(RKScriptVisitor& visitor) override;
    void Dump(int32_t level) override;

    // Appends an element at the end; the list owns it.
    void Append(RKScriptExpression* element);
    int32_t GetCount() const { return m_elements.GetSize(); }
    RKScriptExpression* GetAt(int32_t index) const { return m_elements.GetAt(index); }

private:
    RKArray<RKScriptExpression*, 1> m_elements;
};
