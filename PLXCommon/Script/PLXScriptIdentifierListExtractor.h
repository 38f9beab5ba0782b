#pragma once
// Lists the identifiers of a parsed expression in the order met (duplicates
// kept) and whether it calls anything, so a text expression without calls
// is evaluated again only when one of its variables changes.
#include <cstdint>
#include <vector>

#include "rklib2/RKUtil2/RKString.h"
#include "script/RKScriptVisitor.h"

class PLXScriptParser;

class PLXScriptIdentifierListExtractor : public RKScriptVisitor {
public:
    explicit PLXScriptIdentifierListExtractor(PLXScriptParser& parser);
    ~PLXScriptIdentifierListExtractor();
    PLXScriptIdentifierListExtractor(const PLXScriptIdentifierListExtractor&) = delete;
    PLXScriptIdentifierListExtractor& operator=(const PLXScriptIdentifierListExtractor&) = delete;

    void VisitIdentifier(RKScriptIdentifier* node) override;
    void VisitFunctionCall(RKScriptFunctionCall* node) override;
    void VisitMemberSelection(RKScriptMemberSelection* node) override;

    const std::vector<RKString>& GetIdentifiers() const { return m_identifiers; }
    uint8_t HasCalls() const { return m_hasCalls; }

private:
    std::vector<RKString> m_identifiers;
    uint8_t m_hasCalls = 0;
};
