#pragma once
// Keeps small pieces of the reader's data in the registry between runs:
// writes a text, reads a value into a variable, deletes a value, or
// deletes everything the publication keeps there (its bookmarks too), all
// under the publication's own key. Finishes at once. Class code 3/103.
#include "PLXCommon/Actions/PLXActionListEntry.h"
#include "PLXCommon/Files/PLXStringField.h"

class PLXRegistryAction : public PLXActionListEntry {
public:
    enum : int32_t { kWrite = 1502, kRead = 1503, kDeleteValue = 1511, kDeleteAll = 1512 };
    // Values longer than this (terminator included) are not read.
    static constexpr uint32_t kReadBuffer = 1023;

    PLXRegistryAction();
    explicit PLXRegistryAction(const PLXObjectCode& code);
    // A copy has no host.
    PLXRegistryAction(const PLXRegistryAction& other);

    // Every field is required.
    void Read(RKFolderFile& file) override;
    bool Equals(PLXActionListEntry* other) override;
    PLXActionListEntry* Clone() override { return new PLXRegistryAction(*this); }
    int32_t Attach(PLXActionHost* host) override;
    void Detach(PLXActionHost* host) override;
    int32_t Visit(Visitor visitor, intptr_t user) override { return visitor(this, user); }
    void RemapObjectCodes(PLXObjectCodeRemap&) override {}
    // Always 1; failures only reach the trace.
    int32_t Execute(PLXActionNotifyCallback* callback, int32_t flag) override;

    // The low 20 bits of the stored word.
    int32_t GetOperation() const { return int32_t(m_operation & 0xFFFFF); }
    void SetOperation(uint32_t operation) { m_operation = operation; }
    void SetVariableName(const char* name) { m_variable = name; }
    void SetValueName(const char* name) { m_valueName = name; }
    void SetText(const char* text) { m_text = text; }
    void SetFromVariable(bool on) { m_fromVariable = on ? 1 : 0; }
    void SetAllUsers(bool on) { m_allUsers = on ? 1 : 0; }

private:
    uint32_t m_operation = 0x010005DE;
    PLXStringField m_variable;
    PLXStringField m_valueName;
    PLXStringField m_text;
    uint8_t m_fromVariable = 0;
    uint8_t m_allUsers = 0;
    PLXActionHost* m_host = nullptr;
};
