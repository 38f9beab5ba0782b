#pragma once
// Runs a piece of script; when the script waits for a prolonged operation
// (a move, a fade, a sound) the list waits with it. Class code 3/48.
#include <memory>

#include "PLXCommon/Actions/PLXActionListEntry.h"
#include "PLXCommon/Actions/PLXActionNotifyCallback.h"
#include "PLXCommon/Actions/PLXPendingWaiter.h"
#include "PLXCommon/Files/PLXStringField.h"

class PLXScriptParser;

class PLXScriptAction : public PLXActionListEntry, public PLXActionNotifyCallback {
public:
    PLXScriptAction();
    explicit PLXScriptAction(const PLXObjectCode& code);
    // A copy keeps the text: not parsed, no host, no callback.
    PLXScriptAction(const PLXScriptAction& other);
    ~PLXScriptAction() override;

    void Read(RKFolderFile& file) override;
    bool Equals(PLXActionListEntry* other) override;
    PLXActionListEntry* Clone() override { return new PLXScriptAction(*this); }
    int32_t Attach(PLXActionHost* host) override;
    void Detach(PLXActionHost* host) override;
    int32_t Visit(Visitor visitor, intptr_t user) override { return visitor(this, user); }
    void RemapObjectCodes(PLXObjectCodeRemap&) override {}
    // 1 when the script finished (or could not run); 0 while its thread waits.
    int32_t Execute(PLXActionNotifyCallback* callback, int32_t flag) override;

    // The suspended thread's end: the caller hears 1.
    void Notify(int32_t result) override;
    RKReferenceClass* AddRef() override { return RKReferenceClass::AddRef(); }
    void Release() override { RKReferenceClass::Release(); }

    const PLXStringField& GetScriptText() const { return m_text; }
    void SetScriptText(const char* text) { m_text = text; }
    bool IsParsed() const { return m_parser != nullptr; }
    bool WasParseTried() const { return m_parseTried; }

private:
    PLXStringField m_text;
    std::unique_ptr<PLXScriptParser> m_parser;
    bool m_parseTried = false;
    PLXPendingWaiter m_pending;
    PLXActionHost* m_host = nullptr;
};
