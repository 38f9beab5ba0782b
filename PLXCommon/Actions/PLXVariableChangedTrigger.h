#pragma once
// Runs its event's actions whenever a script variable of its name changes,
// while attached: it listens on the scope of its host's page instance.
// Class code 3/50.
#include "PLXCommon/Actions/PLXTrigger.h"
#include "PLXCommon/Files/PLXStringField.h"
#include "PLXCommon/Script/PLXVariableChangedCallback.h"

class PLXScriptGlobalObject;

class PLXVariableChangedTrigger : public PLXTrigger, public PLXVariableChangedCallback {
public:
    PLXVariableChangedTrigger() : PLXTrigger(PLXObjectCode(3, 50, 0)) {}
    explicit PLXVariableChangedTrigger(const char* name) : PLXTrigger(PLXObjectCode(3, 50, 0)), m_name(name) {}
    // A copy is not attached.
    PLXVariableChangedTrigger(const PLXVariableChangedTrigger& other) : PLXTrigger(other), m_name(other.m_name) {}
    ~PLXVariableChangedTrigger() override;

    void Read(RKFolderFile& file) override;
    bool Equals(PLXTrigger* other) override;
    PLXTrigger* Clone() override { return new PLXVariableChangedTrigger(*this); }
    void Activate(PLXActionList* actions, PLXActionHost* host) override;
    void Deactivate(PLXActionList* actions, PLXActionHost* host) override;
    void VariableChanged(const RKString& name, const RKScriptValue& value) override;

    const PLXStringField& GetName() const { return m_name; }
    // Listens on this scope (the host's page instance's when it is one).
    void ActivateInScope(PLXActionList* actions, PLXScriptGlobalObject* scope);

private:
    PLXStringField m_name;
    PLXActionList* m_actions = nullptr;
    PLXScriptGlobalObject* m_scope = nullptr;
};
