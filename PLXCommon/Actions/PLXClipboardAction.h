#pragma once
// Copies an object, a variable's text or a picture of the page to the
// clipboard, or pastes the clipboard's text into a variable. Finishes at
// once. Class code 3/116.
#include <string>

#include "PLXCommon/Actions/PLXActionListEntry.h"
#include "PLXCommon/Files/PLXStringField.h"
#include "PLXCommon/Objects/PLXObjectCode.h"
#include "platform/RKSysWindowDefs.h"

class PLXClipboardAction : public PLXActionListEntry {
public:
    enum : int32_t { kCopyObject = 2200, kCopyVariable = 2201, kCopyPage = 2202, kPasteText = 2203 };

    PLXClipboardAction();
    explicit PLXClipboardAction(const PLXObjectCode& code);
    // A copy has no host.
    PLXClipboardAction(const PLXClipboardAction& other);

    void Read(RKFolderFile& file) override;
    bool Equals(PLXActionListEntry* other) override;
    PLXActionListEntry* Clone() override { return new PLXClipboardAction(*this); }
    int32_t Attach(PLXActionHost* host) override;
    void Detach(PLXActionHost* host) override;
    int32_t Visit(Visitor visitor, intptr_t user) override { return visitor(this, user); }
    void RemapObjectCodes(PLXObjectCodeRemap&) override {}
    // 2 without a host; otherwise 1.
    int32_t Execute(PLXActionNotifyCallback* callback, int32_t flag) override;

    // The clipboard's text as 2203 pastes it: up to its first zero byte or
    // the end of its block; false without text.
    static bool ReadClipboardText(RKSysHWND owner, std::string& text);

    void SetOperation(int32_t operation) { m_operation = operation; }
    void SetVariable(const char* name) { m_variable = name; }
    void SetObject(const PLXObjectCode& code, bool flag)
    {
        m_object = code;
        m_objectFlag = flag ? 1 : 0;
    }

private:
    int32_t m_operation = kCopyObject;
    PLXObjectCode m_object{0, 0, 0};
    uint8_t m_objectFlag = 1;
    PLXStringField m_variable;
    PLXActionHost* m_host = nullptr;
};
