#pragma once
// Identifiers in source order (formal parameters).
#include <cstdint>

#include "script/RKScriptGrowingArray.h"
#include "script/RKScriptTreeElement.h"

class RKScriptIdentifier;

class RKScriptIdentifierList : public RKScriptTreeElement {
public:
    // Takes ownership of the first element (may be null).
    explicit RKScriptIdentifierList(RKScriptIdentifier* first);
    ~RKScriptIdentifierList() override;

    void Accept(RKScriptVisitor& visitor) override;
    void Dump(int32_t level) override;

    // Appends an element at the end; the list owns it.
    void Append(RKScriptIdentifier* element);
    int32_t GetCount() const { return m_elements.GetSize(); }
    int32_t GetCapacity() const { return m_elements.GetCapacity(); }
    RKScriptIdentifier* GetAt(int32_t index) const { return m_elements.GetAt(index); }

private:
    RKScriptGrowingArray<RKScriptIdentifier*> m_elements;
};
