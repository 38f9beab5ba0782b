#pragma once
// Expressions in source order (call arguments, var declarations).
#include <cstdint>

#include "script/RKScriptGrowingArray.h"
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
    int32_t GetCapacity() const { return m_elements.GetCapacity(); }
    RKScriptExpression* GetAt(int32_t index) const { return m_elements.GetAt(index); }

private:
    RKScriptGrowingArray<RKScriptExpression*> m_elements;
};
