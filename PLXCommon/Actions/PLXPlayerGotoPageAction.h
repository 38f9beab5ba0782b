#pragma once
// The object action that asks the player to change page.
#include "PLXCommon/Actions/PLXObjectAction.h"
#include "PLXCommon/Files/PLXString.h"

class PLXPlayerGotoPageAction : public PLXObjectAction {
public:
    // Navigate by a script expression that names the page.
    static constexpr int32_t kExpressionCode = 121;

    PLXPlayerGotoPageAction() : PLXObjectAction(PLXObjectCode(3, 3, 0)) {}
    explicit PLXPlayerGotoPageAction(const PLXObjectCode& classCode) : PLXObjectAction(classCode) {}
    PLXPlayerGotoPageAction(const PLXPlayerGotoPageAction& other) = default;

    void Read(RKFolderFile& file) override;
    bool Equals(PLXActionListEntry* other) override;
    PLXActionListEntry* Clone() override { return new PLXPlayerGotoPageAction(*this); }
    int32_t GetDuration(PLXRecursiveObjectContainer* page, int32_t& kind) override
    {
        (void)page;
        kind = 4;
        return 0;
    }
    void RemapObjectCodes(PLXObjectCodeRemap& remap) override;

    const PLXObjectCode& GetSecondCode() const { return m_second; }
    void SetSecondCode(const PLXObjectCode& code) { m_second = code; }
    const PLXObjectCode& GetDestination() const { return m_destination; }
    void SetDestination(const PLXObjectCode& code) { m_destination = code; }
    const PLXString& GetExpression() const { return m_expression; }
    void SetExpression(const char* text) { m_expression = text; }

private:
    PLXObjectCode m_second;      // null until read or set
    PLXObjectCode m_destination; // null until read or set
    PLXString m_expression;
};
