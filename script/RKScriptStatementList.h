#pragma once
// Statements in source order (a program's top level, a block's body).
#include <cstdint>

#include "script/RKScriptGrowingArray.h"
#include "script/RKScriptTreeElement.h"

class RKScriptStatement;

class RKScriptStatementList : public RKScriptTreeElement {
public:
    // Takes ownership of the first element (may be null).
    explicit RKScriptStatementList(RKScriptStatement* first);
    ~RKScriptStatementList() override;

    void Accept(RKScriptVisitor& visitor) override;
    void Dump(int32_t level) override;

    // Appends an element at the end; the list owns it.
    void Append(RKScriptStatement* element);
    int32_t GetCount() const { return m_elements.GetSize(); }
    int32_t GetCapacity() const { return m_elements.GetCapacity(); }
    RKScriptStatement* GetAt(int32_t index) const { return m_elements.GetAt(index); }
    // Deletes the statements from index count on.
    void Truncate(int32_t count);

private:
    RKScriptGrowingArray<RKScriptStatement*> m_elements;
};
