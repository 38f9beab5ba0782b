#pragma once
// Assigns a publication variable (or a numbered property of the object it
// holds) a stored value, another variable's value or an expression's
// result, optionally appending it as text. Class code 3/86.
#include <memory>

#include "PLXCommon/Actions/PLXActionListEntry.h"
#include "PLXCommon/Actions/PLXExpressionValue.h"
#include "PLXCommon/Files/PLXStringField.h"

class PLXScriptGlobalObject;
class PLXScriptParser;

class PLXSetVariableAction : public PLXActionListEntry {
public:
    enum : uint8_t { kStored = 1, kVariable = 2, kExpression = 3 };
    static constexpr int32_t kWholeVariable = -1;

    PLXSetVariableAction();
    explicit PLXSetVariableAction(const PLXObjectCode& code);
    // A copy has no host and no parser.
    PLXSetVariableAction(const PLXSetVariableAction& other);
    ~PLXSetVariableAction() override;

    void Read(RKFolderFile& file) override;
    bool Equals(PLXActionListEntry* other) override;
    PLXActionListEntry* Clone() override { return new PLXSetVariableAction(*this); }
    int32_t Attach(PLXActionHost* host) override;
    void Detach(PLXActionHost* host) override;
    int32_t Visit(Visitor visitor, intptr_t user) override { return visitor(this, user); }
    void RemapObjectCodes(PLXObjectCodeRemap&) override {}
    // 2 without a host; otherwise 1, the assignment made.
    int32_t Execute(PLXActionNotifyCallback* callback, int32_t flag) override;

    const PLXStringField& GetVariableName() const { return m_name; }
    uint8_t GetSourceKind() const { return m_source; }
    const PLXExpressionValue& GetStoredValue() const { return m_value; }
    const PLXStringField& GetSourceText() const { return m_text; }
    bool GetAppend() const { return m_append != 0; }
    int32_t GetElementIndex() const { return m_index; }
    uint32_t GetExpressionStyle() const { return m_style; }
    void SetVariableName(const char* name) { m_name = name; }
    void SetStoredValue(const RKScriptValue& value);
    void SetSourceVariable(const char* name);
    void SetExpression(const char* text);
    void SetAppend(bool on) { m_append = on ? 1 : 0; }
    void SetElementIndex(int32_t index) { m_index = index; }
    void SetExpressionStyle(uint32_t style) { m_style = style; }

private:
    // False when no value could be made (an expression that does not
    // parse): the variable is then assigned undefined.
    bool MakeValue(PLXScriptGlobalObject* scope, RKScriptValue& value);

    PLXStringField m_name;
    uint8_t m_source = kStored;
    PLXExpressionValue m_value;
    // The source variable's name (kind 2) or the expression (kind 3).
    PLXStringField m_text;
    uint8_t m_append = 0;
    int32_t m_index = kWholeVariable;
    uint32_t m_style = 108;
    PLXActionHost* m_host = nullptr;
    std::unique_ptr<PLXScriptParser> m_parser;
};
