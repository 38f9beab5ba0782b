#pragma once
// Sends a named custom message to an object. Class code 3/104, action code 1600.
#include "PLXCommon/Actions/PLXObjectAction.h"
#include "PLXCommon/Files/PLXStringField.h"

class PLXCustomAction : public PLXObjectAction {
public:
    static constexpr int32_t kCode = 1600;

    PLXCustomAction() : PLXObjectAction(PLXObjectCode(3, 104, 0)), m_name("Default") { SetActionCode(kCode); }
    explicit PLXCustomAction(const PLXObjectCode& classCode) : PLXObjectAction(classCode), m_name("Default") { SetActionCode(kCode); }
    PLXCustomAction(const PLXCustomAction& other) = default;

    void Read(RKFolderFile& file) override;
    bool Equals(PLXActionListEntry* other) override;
    PLXActionListEntry* Clone() override { return new PLXCustomAction(*this); }

    const PLXStringField& GetMessageName() const { return m_name; }
    void SetMessageName(const char* name) { m_name = name; }

private:
    PLXStringField m_name;
};
