#pragma once
// Identifiers in source order (formal parameters).
#include <cstdint>

#include "rklib2/RKUtil2/RKArray.h"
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
    RKScriptIdentifier* GetAt(int32_t index) const { return m_elements.GetAt(index); }

private:
    RKArray<RKScriptIdentifier*, 1> m_elements;
};
