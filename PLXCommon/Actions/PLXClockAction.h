#pragma once
// Starts, removes, pauses or resumes one of the player's named clocks, whose
// elapsed time a publication variable shows in an authored format. The
// clock manager keeps the clocks; the action hands its request over and is
// done at once. Class code 3/114.
#include "PLXCommon/Actions/PLXActionListEntry.h"
#include "PLXCommon/Files/PLXStringField.h"
#include "rklib2/RKUtil2/RKString.h"

class PLXClockManager;
class PLXScriptGlobalObject;

class PLXClockAction : public PLXActionListEntry {
public:
    enum Operation : int32_t { kStart = 2000, kRemove = 2001, kPause = 2002, kResume = 2003 };

    PLXClockAction() : PLXActionListEntry(PLXObjectCode(3, 114, 0)) {}
    explicit PLXClockAction(const PLXObjectCode& code) : PLXActionListEntry(code) {}
    PLXClockAction(const PLXClockAction& other);

    void Read(RKFolderFile& file) override;
    // Any clock action equals any other.
    bool Equals(PLXActionListEntry* other) override;
    PLXActionListEntry* Clone() override { return new PLXClockAction(*this); }
    int32_t Attach(PLXActionHost* host) override;
    void Detach(PLXActionHost* host) override;
    int32_t Visit(Visitor visitor, intptr_t user) override { return visitor(this, user); }
    void RemapObjectCodes(PLXObjectCodeRemap&) override {}
    // Hands the request to the player's clock manager; never notifies; 1.
    int32_t Execute(PLXActionNotifyCallback* callback, int32_t flag) override;
    // The same with the manager and scope given (the script clock object).
    void ExecuteOn(PLXClockManager* manager, PLXScriptGlobalObject* scope) const;

    int32_t GetOperation() const { return m_operation; }
    const RKString& GetClockName() const { return m_clockName; }
    const PLXStringField& GetVariable() const { return m_variable; }
    const RKString& GetFormat() const { return m_format; }
    void SetOperation(int32_t operation) { m_operation = operation; }
    void SetClockName(const char* name) { m_clockName = name ? name : ""; }
    void SetVariable(const char* name) { m_variable = name ? name : ""; }
    void SetFormat(const char* format) { m_format = format ? format : ""; }

private:
    int32_t m_operation = 0;
    RKString m_clockName;
    PLXStringField m_variable;
    RKString m_format;
    PLXActionHost* m_host = nullptr;
};
