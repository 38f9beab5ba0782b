#pragma once
// Counts the words or lines of a text object of the page, or of a
// variable's text, into a variable. Finishes at once. Class code 3/113.
#include "PLXCommon/Actions/PLXActionListEntry.h"
#include "PLXCommon/Files/PLXStringField.h"
#include "PLXCommon/Objects/PLXObjectCode.h"

class PLXTextInfoAction : public PLXActionListEntry {
public:
    enum : int32_t { kWords = 1900, kLines = 1901 };
    static constexpr uint32_t kTextObject = 0, kVariable = 1;

    PLXTextInfoAction();
    explicit PLXTextInfoAction(const PLXObjectCode& code);
    // A copy has no host.
    PLXTextInfoAction(const PLXTextInfoAction& other);

    void Read(RKFolderFile& file) override;
    bool Equals(PLXActionListEntry* other) override;
    PLXActionListEntry* Clone() override { return new PLXTextInfoAction(*this); }
    int32_t Attach(PLXActionHost* host) override;
    void Detach(PLXActionHost* host) override;
    int32_t Visit(Visitor visitor, intptr_t user) override { return visitor(this, user); }
    // The object code stays as stored when a page is copied.
    void RemapObjectCodes(PLXObjectCodeRemap&) override {}
    // 2 without a host; otherwise 1.
    int32_t Execute(PLXActionNotifyCallback* callback, int32_t flag) override;

    void SetOperation(int32_t operation) { m_operation = operation; }
    void SetResult(const char* name) { m_result = name; }
    void SetTextObject(const PLXObjectCode& code)
    {
        m_kind = kTextObject;
        m_object = code;
        m_source = "";
    }
    void SetSourceVariable(const char* name)
    {
        m_kind = kVariable;
        m_source = name;
        m_object = PLXObjectCode(0, 0, 0);
    }

private:
    int32_t m_operation = kWords;
    PLXStringField m_result;
    uint32_t m_kind = kTextObject;
    PLXObjectCode m_object{0, 0, 0};
    PLXStringField m_source;
    PLXActionHost* m_host = nullptr;
};
