#pragma once
// Writes the publication's report files (a log of the reader's answers):
// opens a numbered report file, writes a line to it, or closes it, through
// the player's report file list. Finishes at once. Class code 3/125.
#include "PLXCommon/Actions/PLXActionListEntry.h"
#include "PLXCommon/Files/PLXStringField.h"

class PLXReportAction : public PLXActionListEntry {
public:
    enum : int32_t { kOpen = 2600, kWrite = 2601, kClose = 2602 };

    PLXReportAction();
    explicit PLXReportAction(const PLXObjectCode& code);
    // A copy has no host.
    PLXReportAction(const PLXReportAction& other);

    // A record without a command writes a line.
    void Read(RKFolderFile& file) override;
    bool Equals(PLXActionListEntry* other) override;
    PLXActionListEntry* Clone() override { return new PLXReportAction(*this); }
    int32_t Attach(PLXActionHost* host) override;
    void Detach(PLXActionHost* host) override;
    int32_t Visit(Visitor visitor, intptr_t user) override { return visitor(this, user); }
    void RemapObjectCodes(PLXObjectCodeRemap&) override {}
    // 2 without a host; otherwise 1.
    int32_t Execute(PLXActionNotifyCallback* callback, int32_t flag) override;

    void SetCommand(int32_t command) { m_command = command; }
    void SetText(const char* text) { m_text = text; }
    void SetAppend(bool on) { m_append = on; }
    void SetFormat(const char* text, bool use)
    {
        m_formatText = text;
        m_useFormat = use;
    }
    void SetNumber(int32_t number) { m_number = number; }
    void SetSubstitution(bool on, bool option)
    {
        m_substitute = on;
        m_option = option;
    }
    int32_t GetCommand() const { return m_command; }
    const RKString& GetText() const { return m_text; }
    int32_t GetNumber() const { return m_number; }
    bool GetAppend() const { return m_append != 0; }
    bool GetSubstitutionOption() const { return m_option != 0; }

private:
    int32_t m_command = kOpen;
    PLXStringField m_text;
    uint8_t m_append = 1;
    PLXStringField m_formatText;
    uint8_t m_useFormat = 0;
    int32_t m_number = 0;
    uint8_t m_substitute = 1;
    uint8_t m_option = 0;
    PLXActionHost* m_host = nullptr;
};
