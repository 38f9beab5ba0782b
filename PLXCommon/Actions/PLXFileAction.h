#pragma once
// Reads and writes the reader's text files for an action list: writes a
// variable or a text (overwriting, or appending as lines and comma-separated
// fields, quoted or obfuscated), reads the whole file, a line or a field into
// a variable, skips a line, rewinds or closes. The player's text-file list
// keeps the files open between actions and does the work. Finishes at once.
// Class code 3/102.
#include "PLXCommon/Actions/PLXActionListEntry.h"
#include "PLXCommon/Files/PLXStringField.h"
#include "PLXCommon/Player/PLXTextFileManager.h"

class PLXFileAction : public PLXActionListEntry {
public:
    enum : int32_t {
        kWriteVariable = 1500, kReadAll = 1501, kRewindAndReadLine = 1504, kReadLine = 1505, kReadField = 1506,
        kSkipLine = 1507, kRewind = 1508, kWriteText = 1509, kClose = 1510,
    };
    enum : uint32_t { kAppend = 2 };

    PLXFileAction();
    explicit PLXFileAction(const PLXObjectCode& code);
    // A copy has no host.
    PLXFileAction(const PLXFileAction& other);

    void Read(RKFolderFile& file) override;
    // The text, the password and the obfuscation flag take no part.
    bool Equals(PLXActionListEntry* other) override;
    PLXActionListEntry* Clone() override { return new PLXFileAction(*this); }
    int32_t Attach(PLXActionHost* host) override;
    void Detach(PLXActionHost* host) override;
    int32_t Visit(Visitor visitor, intptr_t user) override { return visitor(this, user); }
    void RemapObjectCodes(PLXObjectCodeRemap&) override {}
    // Always 1; a file that cannot be opened changes nothing.
    int32_t Execute(PLXActionNotifyCallback* callback, int32_t flag) override;

    // The low 20 bits of the stored word.
    int32_t GetOperation() const { return int32_t(m_operation & 0xFFFFF); }
    // What the text-file list is handed, the file name's placeholders
    // replaced from the scope.
    PLXTextFileManager::FileAction MakeRequest(PLXScriptGlobalObject* scope) const;

    void SetOperation(uint32_t operation) { m_operation = operation; }
    void SetVariableName(const char* name) { m_variable = name; }
    void SetWriteMode(uint32_t mode) { m_writeMode = mode; }
    void SetLineFlags(bool newLine, bool comma, bool quote)
    {
        m_newLine = newLine;
        m_comma = comma;
        m_quote = quote;
    }
    void SetFileName(const char* name) { m_fileName = name; }
    void SetScrambled(bool on, const char* password)
    {
        m_scrambled = on;
        m_password = password;
    }
    void SetText(const char* text) { m_text = text; }
    void SetTemporaryFolder(bool on) { m_tempFolder = on; }
    void SetSubstitution(bool on, bool nested)
    {
        m_substitute = on;
        m_nested = nested;
    }
    uint32_t GetWriteMode() const { return m_writeMode; }
    bool GetSubstitute() const { return m_substitute != 0; }
    bool GetNestedSubstitution() const { return m_nested != 0; }
    bool GetNewLine() const { return m_newLine != 0; }

private:
    uint32_t m_operation = 0x010005DC;
    PLXStringField m_variable;
    uint32_t m_writeMode = 1;
    uint8_t m_newLine = 0;
    uint8_t m_comma = 0;
    uint8_t m_quote = 0;
    PLXStringField m_fileName;
    uint8_t m_scrambled = 0;
    PLXStringField m_password;
    PLXStringField m_text;
    uint8_t m_tempFolder = 0;
    uint8_t m_substitute = 1;
    uint8_t m_nested = 1;
    PLXActionHost* m_host = nullptr;
};
