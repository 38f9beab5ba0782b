#pragma once
// Puts a message together (subject, text, recipients, attached files) and
// hands it to the reader's mail program through the "MAPI32" module, which
// always opens its composer: the reader sends it, or not. Class code 3/112;
// finishes in one step. "SendEmail" in scripts uses Send directly.
#include <cstdint>
#include <vector>

#include "PLXCommon/Actions/PLXActionListEntry.h"
#include "rklib2/RKUtil2/RKString.h"

class PLXScriptGlobalObject;
struct RKSysMapiRecipDesc;

class PLXEmailAction : public PLXActionListEntry {
public:
    static constexpr uint32_t kLogonUI = 0x1;
    static constexpr uint32_t kDialog = 0x8;
    static constexpr int32_t kNoMail = -1;
    static constexpr int32_t kNoRecipients = 25;

    PLXEmailAction();
    // A stored object keeps its whole code.
    explicit PLXEmailAction(const PLXObjectCode& code);
    // A copy has no host.
    PLXEmailAction(const PLXEmailAction& other);

    void Read(RKFolderFile& file) override;
    bool Equals(PLXActionListEntry* other) override;
    PLXActionListEntry* Clone() override { return new PLXEmailAction(*this); }
    int32_t Attach(PLXActionHost* host) override;
    void Detach(PLXActionHost* host) override;
    int32_t Visit(Visitor visitor, intptr_t user) override { return visitor(this, user); }
    void RemapObjectCodes(PLXObjectCodeRemap&) override {}
    // Sends with the host page's variables; the result is dropped; 1.
    int32_t Execute(PLXActionNotifyCallback* callback, int32_t flag) override;

    // -1 without the mail module, 25 without recipients, else the module's
    // answer (0 when the composer opened).
    int32_t Send(PLXScriptGlobalObject* scope);

    // A recipient text ("bcc: a@b.org", "a@b.org") as its class (1 to, 2
    // copy, 3 blind copy) and address.
    static uint32_t RecipientClass(const RKString& text, RKString& address);

    void SetSubject(const RKString& s) { m_subject = s; }
    void SetText(const RKString& s) { m_text = s; }
    void AddRecipient(const RKString& s) { m_recipients.push_back(s); }
    void AddAttachment(const RKString& s) { m_attachments.push_back(s); }
    void SetFlags(uint32_t flags) { m_flags = flags; }
    uint32_t GetFlags() const { return m_flags; }
    const RKString& GetSubject() const { return m_subject; }
    const RKString& GetText() const { return m_text; }
    const std::vector<RKString>& GetRecipients() const { return m_recipients; }
    const std::vector<RKString>& GetAttachments() const { return m_attachments; }

private:
    RKString m_subject;
    RKString m_text;
    std::vector<RKString> m_recipients;
    std::vector<RKString> m_attachments;
    uint32_t m_flags = kLogonUI | kDialog;
    PLXActionHost* m_host = nullptr;
};
