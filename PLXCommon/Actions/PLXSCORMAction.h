#pragma once
// Talks to a hosting learning-management system through the player's
// learning-management manager: initialise, commit, finish, set an element
// from a value or a variable, or read one into a variable. Answers
// "running" and finishes when the manager reports the request done.
// Class code 3/129.
#include <cstdint>

#include "PLXCommon/Actions/PLXActionListEntry.h"
#include "PLXCommon/Actions/PLXExpressionValue.h"
#include "PLXCommon/Actions/PLXPendingWaiter.h"
#include "PLXCommon/Player/IPLXSCORMManagerCallback.h"
#include "rklib2/RKUtil2/RKString.h"

class PLXSCORMAction : public PLXActionListEntry {
public:
    enum : int32_t { kInitialize = 2901, kFinish = 2902, kCommit = 2903, kSetValue = 2904, kGetValue = 2905 };
    enum : int32_t { kFromVariable = 2 };

    PLXSCORMAction();
    explicit PLXSCORMAction(const PLXObjectCode& code);
    // A copy has no host and no waiting caller.
    PLXSCORMAction(const PLXSCORMAction& other);
    ~PLXSCORMAction() override;

    void Read(RKFolderFile& file) override;
    // Every learning-management action equals every other.
    bool Equals(PLXActionListEntry* other) override;
    PLXActionListEntry* Clone() override { return new PLXSCORMAction(*this); }
    int32_t Attach(PLXActionHost* host) override;
    void Detach(PLXActionHost* host) override;
    int32_t Visit(Visitor visitor, intptr_t user) override { return visitor(this, user); }
    void RemapObjectCodes(PLXObjectCodeRemap&) override {}
    // 0 while the manager carries the request out; 1 without a player or
    // manager, or for an unknown command.
    int32_t Execute(PLXActionNotifyCallback* callback, int32_t flag) override;

    // The manager's report: the waiting caller hears 1.
    void Completed();
    IPLXSCORMManagerCallback* GetCompletion() { return &m_completion; }

    void SetCommand(int32_t command) { m_command = command; }
    void SetElement(const char* element) { m_element = element; }
    void SetVariable(const char* name) { m_variable = name; }
    void SetValue(const RKScriptValue& value, int32_t source)
    {
        m_value = value;
        m_source = source;
    }
    int32_t GetCommand() const { return m_command; }
    int32_t GetSpare() const { return m_spare; }
    const RKString& GetElement() const { return m_element; }
    const RKString& GetVariable() const { return m_variable; }
    const RKScriptValue& GetValue() const { return m_value; }
    int32_t GetValueSource() const { return m_source; }

private:
    // The manager's face of the action; counts on the action's own count.
    class Completion : public IPLXSCORMManagerCallback {
    public:
        explicit Completion(PLXSCORMAction& owner) : m_owner(owner) {}
        void OnComplete(const RKScriptValue&, int32_t) override { m_owner.Completed(); }
        void AddRef() override { m_owner.AddRef(); }
        void Release() override { m_owner.Release(); }

    private:
        PLXSCORMAction& m_owner;
    };

    // What 2904 sends: the stored value, the named variable's or undefined.
    RKScriptValue ValueToSend();

    int32_t m_command = 1400;
    int32_t m_spare = 0;
    RKString m_element{"cmi.core.score"};
    RKString m_variable;
    PLXExpressionValue m_value;
    int32_t m_source = 0;
    PLXActionHost* m_host = nullptr;
    PLXPendingWaiter m_waiter;
    Completion m_completion{*this};
};
