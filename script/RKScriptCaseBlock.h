#pragma once
// The clauses of a switch in source order, the default clause last.
#include <cstdint>
#include <vector>

#include "script/RKScriptTreeElement.h"

class RKScriptCase;

class RKScriptCaseBlock : public RKScriptTreeElement {
public:
    explicit RKScriptCaseBlock(RKScriptCase* first);
    ~RKScriptCaseBlock() override;

    void Accept(RKScriptVisitor& visitor) override;
    // The switch parts dump nothing.
    void Dump(int32_t level) override;

    void Append(RKScriptCase* element);
    int32_t GetCount() const { return static_cast<int32_t>(m_cases.size()); }
    RKScriptCase* GetAt(int32_t index) const { return m_cases[static_cast<size_t>(index)]; }

private:
    std::vector<RKScriptCase*> m_cases;
};
