#pragma once
// The reader-facing file operations of an action list: choose a file to
// open, a name to save under or a folder (the answer goes to a variable,
// null when the reader cancels), copy files, delete a file (optionally
// after asking). Dialogs are modal; the other views ignore input meanwhile.
// Class code 3/111.
#include <cstdint>
#include <string>
#include <vector>

#include "PLXCommon/Actions/PLXActionListEntry.h"
#include "PLXCommon/Files/PLXStringField.h"
#include "platform/RKSysWindowDefs.h"

class PLXScriptGlobalObject;
class PLXView;

class PLXFileHandlingAction : public PLXActionListEntry {
public:
    enum : int32_t { kOpenDialog = 1800, kCopy = 1801, kDelete = 1802, kSaveDialog = 1803, kFolderDialog = 1804 };
    static constexpr uint32_t kPathBuffer = 260;

    PLXFileHandlingAction();
    explicit PLXFileHandlingAction(const PLXObjectCode& code);
    // A copy has no host and the views not disabled.
    PLXFileHandlingAction(const PLXFileHandlingAction& other);
    ~PLXFileHandlingAction() override;

    void Read(RKFolderFile& file) override;
    bool Equals(PLXActionListEntry* other) override;
    PLXActionListEntry* Clone() override { return new PLXFileHandlingAction(*this); }
    int32_t Attach(PLXActionHost* host) override;
    void Detach(PLXActionHost* host) override;
    // 0; the kind is finite for copies and deletes, not known in advance
    // for the dialogs.
    int32_t GetDuration(PLXRecursiveObjectContainer* page, int32_t& kind) override;
    int32_t Visit(Visitor visitor, intptr_t user) override { return visitor(this, user); }
    void RemapObjectCodes(PLXObjectCodeRemap&) override {}
    // 2 without a host; otherwise 1.
    int32_t Execute(PLXActionNotifyCallback* callback, int32_t flag) override;

    void SetOperation(int32_t operation) { m_operation = operation; }
    void SetFirstText(const char* text) { m_first = text; }
    void SetVariableName(const char* name) { m_variable = name; }
    void SetDestination(const char* text) { m_destination = text; }
    void SetFlag(bool on) { m_flag = on; }
    int32_t GetOperation() const { return m_operation; }

    // The save dialog's name with the chosen filter's extension added when
    // it has none: the pair's pattern without "*", cut at the first ";".
    static std::string AddFilterExtension(const std::string& name, const std::string& filter, uint32_t index);
    // A translated question with the path for its "%s" (the first; "%%" is
    // one "%"). The text comes from the publication: no other conversion
    // is carried out, so it cannot read or write what it was not given.
    static std::string FormatWithPath(const char* format, const std::string& path);
    // A chosen folder with its trailing separator.
    static std::string FolderAnswer(const std::string& folder);
    // A resource name with its placeholders replaced, as a file path.
    static std::string ResolveName(const RKString& name, PLXScriptGlobalObject* scope);

private:
    void FileDialog(PLXScriptGlobalObject* scope, PLXView* view, bool save);
    void FolderDialog(PLXScriptGlobalObject* scope, PLXView* view);
    void Copy(PLXScriptGlobalObject* scope, PLXView* view);
    void Delete(PLXScriptGlobalObject* scope, PLXView* view);
    // The variable's value as text, "" when there is none.
    std::string StartValue(PLXScriptGlobalObject* scope) const;
    void SetAnswer(PLXScriptGlobalObject* scope, const std::string* answer) const;
    void DisableViews();
    void EnableViews();

    int32_t m_operation = kOpenDialog;
    PLXStringField m_first;
    PLXStringField m_variable;
    PLXStringField m_destination;
    uint8_t m_flag = 0;
    PLXActionHost* m_host = nullptr;
    bool m_viewsDisabled = false;
    std::vector<uint8_t> m_savedFlags;
};
